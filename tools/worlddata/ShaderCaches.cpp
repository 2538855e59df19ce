// Walks the folder and drives one shader compiler per source over the disk search of that folder.
#include "tools/worlddata/ShaderCaches.h"

#include "render/shaderlib/ShaderDirectorySearch.h"
#include "render/shaderlib/TargetedShaderCompiler.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

bool EndsWithNoCase(const std::string& name, const char* suffix)
{
    const size_t n = std::char_traits<char>::length(suffix);
    return name.size() > n && ::strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
}

} // namespace

int WriteShaderCaches(const std::string& folder)
{
    std::vector<std::string> sources;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (const dirent* entry = ::readdir(dir))
        {
            const std::string name = entry->d_name;
            if (EndsWithNoCase(name, ".vsh") || EndsWithNoCase(name, ".psh"))
            {
                sources.push_back(name);
            }
        }
        ::closedir(dir);
    }
    std::sort(sources.begin(), sources.end());

    ShaderDirectorySearch search({folder});
    int written = 0;
    for (const std::string& source : sources)
    {
        std::unique_ptr<ShaderCompiler> compiler;
        if (EndsWithNoCase(source, ".psh"))
        {
            compiler = std::make_unique<PixelShaderCompiler>(source, &search);
        }
        else
        {
            compiler = std::make_unique<VertexShaderCompiler>(source, &search);
        }
        if (!compiler->LoadCache())
        {
            std::fprintf(stderr,
                         "worlddata: shader source %s does not load (a file, include or directive is bad)\n",
                         source.c_str());
            continue;
        }
        const uint64_t permutations = compiler->GetPermutationCount();
        if (permutations > kMaxCachedPermutations)
        {
            std::printf("worlddata: %s has %llu permutations: compiled on use, not cached\n", source.c_str(),
                        static_cast<unsigned long long>(permutations));
            continue;
        }
        uint64_t refused = 0;
        for (uint64_t key = 0; key < permutations; ++key)
        {
            refused += compiler->GetProgram(key) < 0 ? 1 : 0;
        }
        if (compiler->IsDirty() && !compiler->SaveCache())
        {
            std::fprintf(stderr, "worlddata: cannot write %s.cache\n", source.c_str());
            continue;
        }
        std::printf("worlddata: %s: %llu permutations, %u programs, %llu refused\n", source.c_str(),
                    static_cast<unsigned long long>(permutations), compiler->GetProgramCount(),
                    static_cast<unsigned long long>(refused));
        ++written;
    }
    return written;
}
