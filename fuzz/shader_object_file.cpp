// Fuzz target: a compiled program file ("vso", "pso") from arbitrary bytes, read by the object-code
// creator's loader (whole file, size checked, code shape checked) and, when it loads, its constant
// table read within the code's size.
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/dx9/shaders/NiD3DShaderProgramCreator.h"
#include "platform/d3dx/D3DXShader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
struct Folder
{
    Folder()
    {
        char pattern[] = "/tmp/qm-fuzz-shaderobj-XXXXXX";
        if (::mkdtemp(pattern) != nullptr)
        {
            m_path = pattern;
        }
    }
    ~Folder()
    {
        std::remove((m_path + "/program.vso").c_str());
        ::rmdir(m_path.c_str());
    }
    std::string m_path;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        NiInit(nullptr);
        return true;
    }();
    (void)started;
    static Folder folder;
    if (folder.m_path.empty() || size > 0x10000)
    {
        return 0;
    }
    const std::string path = folder.m_path + "/program.vso";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return 0;
    }
    const bool written = std::fwrite(data, 1, size, file) == size;
    std::fclose(file);
    if (!written)
    {
        return 0;
    }
    NiD3DShaderProgramCreatorObj creator;
    void* code = nullptr;
    uint32_t codeSize = 0;
    if (creator.LoadShaderCodeFromFile(path.c_str(), code, codeSize, true))
    {
        plat::d3dx::ConstantTable* table = nullptr;
        if (plat::d3dx::D3DXGetShaderConstantTable(code, codeSize, &table) == plat::d3dx::kOk)
        {
            table->Release();
        }
        NiFree(code);
    }
    return 0;
}
