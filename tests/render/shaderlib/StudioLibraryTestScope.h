// Test scope for the Corvel shader library on the recording device: a renderer, the library
// over shader files held in memory, and the registry records the test chooses.
#pragma once

#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaders/CorvelShaderRegistry.h"
#include "tests/engine/dx9/shaders/D3DShaderTestScope.h"
#include "tests/support/render/MemoryShaderFiles.h"

namespace shaderlibtest
{
class StudioLibraryTest : public dx9test::D3DShaderTest
{
protected:
    void SetUp() override
    {
        D3DShaderTest::SetUp();
        CorvelShaderLibrary::SetForceFlag(false);
        RegisterCorvelShaders();
    }
    void TearDown() override
    {
        m_spLibrary = nullptr;
        CorvelShaderLibrary::SetForceFlag(false);
        D3DShaderTest::TearDown();
    }

    // The renderer (when there is none yet) and the library over the in-memory files.
    CorvelShaderLibrary* StartLibrary(const std::vector<std::string>& directories = {})
    {
        if (m_spRenderer == nullptr)
        {
            CreateRenderer();
        }
        m_spLibrary = new CorvelShaderLibrary(directories);
        m_spLibrary->SetShaderFiles(&m_kFiles);
        m_spLibrary->SetRenderer(m_spRenderer);
        return m_spLibrary;
    }

    qm::test::MemoryShaderFiles m_kFiles;
    NiPointer<CorvelShaderLibrary> m_spLibrary;
};
} // namespace shaderlibtest
