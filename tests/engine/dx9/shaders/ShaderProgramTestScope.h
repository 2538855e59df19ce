// Test scope for programs and constant maps: a renderer over the recording device, a shader
// factory whose error callback keeps every report, a folder of program files, and a look at the
// staged constant registers.
#pragma once

#include "engine/dx9/shaders/NiD3DProgramFactory.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/dx9/shaders/NiDX9ShaderConstantCache.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"
#include "tests/support/TestShaderFactory.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace dx9test
{

inline std::vector<std::string>& Reports()
{
    static std::vector<std::string> reports;
    return reports;
}

inline uint32_t RecordReport(const char* text, uint32_t, bool)
{
    Reports().emplace_back(text);
    return 0;
}

class ShaderProgramTest : public DX9RendererTest
{
protected:
    void SetUp() override
    {
        DX9RendererTest::SetUp();
        Reports().clear();
        m_spFactory = new TestShaderFactory;
        NiShaderFactory::SetInstance(m_spFactory);
        NiShaderFactory::SetErrorCallback(&RecordReport);
        m_folder = std::filesystem::temp_directory_path() /
                   ("qm_programs_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        NiD3DProgramFactory::GetInstance()->RemoveAllProgramDirectories();
        NiShaderFactory::Shutdown();
        m_spFactory = nullptr;
        std::filesystem::remove_all(m_folder);
        DX9RendererTest::TearDown();
    }

    // Writes a file below the test's folder and answers its full path.
    std::string WriteFile(const std::string& relative, const std::string& text)
    {
        const std::filesystem::path path = m_folder / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::string Folder(const std::string& relative = {}) const { return (m_folder / relative).string(); }
    // A folder as the program factory keeps it: backslashes.
    std::string EngineFolder(const std::string& relative) const
    {
        std::string path = Folder(relative);
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }

    // The staged registers of a bank, read back as floats.
    std::vector<float> Registers(NiDX9ShaderConstantCache::Bank bank, uint32_t first, uint32_t count)
    {
        NiDX9ShaderConstantCache* cache = m_spRenderer->GetRenderState()->GetShaderConstantCache();
        const float* staged = static_cast<const float*>(cache->GetStagingBuffer(bank));
        return std::vector<float>(staged + size_t{first} * 4, staged + size_t{first + count} * 4);
    }
    std::vector<float> VertexRegisters(uint32_t first, uint32_t count)
    {
        return Registers(NiDX9ShaderConstantCache::VERTEX_FLOAT, first, count);
    }
    std::vector<float> PixelRegisters(uint32_t first, uint32_t count)
    {
        return Registers(NiDX9ShaderConstantCache::PIXEL_FLOAT, first, count);
    }
    void ClearRegisters()
    {
        NiDX9ShaderConstantCache* cache = m_spRenderer->GetRenderState()->GetShaderConstantCache();
        for (auto bank : {NiDX9ShaderConstantCache::VERTEX_FLOAT, NiDX9ShaderConstantCache::PIXEL_FLOAT})
        {
            std::memset(cache->GetStagingBuffer(bank), 0, size_t{cache->GetRegisterCount(bank)} * 16);
        }
    }

    NiShaderFactoryPtr m_spFactory;
    std::filesystem::path m_folder;
};

} // namespace dx9test
