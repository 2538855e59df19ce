// Fuzz target: a GPU program cache file from arbitrary bytes, loaded by the tests' platform cache
// (programs are text behind a class-name string) and by the Direct3D material cache (compiled
// code behind an HLSL program class name) and, when it loads, saved back.
#include "engine/core/NiInit.h"
#include "engine/dx9/shaders/NiD3DGPUProgramCache.h"
#include "tests/support/TestGPUProgramCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
struct Folder
{
    Folder()
    {
        char pattern[] = "/tmp/qm-fuzz-gpucache-XXXXXX";
        if (::mkdtemp(pattern) != nullptr)
        {
            m_path = pattern;
        }
    }
    ~Folder()
    {
        std::remove((m_path + "/programs_vs_test.cache").c_str());
        std::remove((m_path + "/fuzz_vs_2_0_DX9.cache").c_str());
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
    if (folder.m_path.empty())
    {
        return 0;
    }
    for (const char* name : {"/programs_vs_test.cache", "/fuzz_vs_2_0_DX9.cache"})
    {
        const std::string path = folder.m_path + name;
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
    }
    {
        gpucachetest::TestGPUProgramCache cache(folder.m_path);
        if (cache.Load())
        {
            cache.Save();
        }
    }
    // Stamp 3 (the corpus's entries), a vertex cache of profile vs_2_0 for material "fuzz".
    NiGPUProgramCachePtr d3dCache =
        new NiD3DGPUProgramCache(3, folder.m_path.c_str(), NiD3DGPUProgramCache::PROGRAM_VERTEX,
                                 NiFixedString("vs_2_0"), NiFixedString("fuzz"), false, false, false, false);
    if (d3dCache->Load())
    {
        d3dCache->Save();
    }
    return 0;
}
