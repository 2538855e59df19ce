// Fuzz target: Corvel HLSL sources and their includes, as a data folder hands them over: the
// directive language, include lines (cycles, depth), parameters and targets. The input is cut at
// each line "----" into the source and the files "inc1.hlsl", "inc2.hlsl", ... that it may include.
#include "render/shaderlib/ShaderCompiler.h"
#include "tests/support/render/MemoryShaderFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x10000)
    {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    qm::test::MemoryShaderFiles files;
    size_t start = 0;
    for (int part = 0;; ++part)
    {
        const size_t cut = input.find("\n----\n", start);
        const std::string text =
            input.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
        files.Put(part == 0 ? "Fuzz.vsh" : "inc" + std::to_string(part) + ".hlsl", text);
        if (cut == std::string::npos)
        {
            break;
        }
        start = cut + 6;
    }

    ShaderCompiler compiler("Fuzz.vsh", &files);
    if (compiler.LoadCache())
    {
        // A loaded source has a target and keys that all lie below 2^63.
        if (compiler.GetTargets().empty() || compiler.GetPermutationCount() == 0 ||
            compiler.GetPermutationCount() > (1ull << 63))
        {
            std::abort();
        }
        for (const ShaderParameter& parameter : compiler.GetParameters())
        {
            if (parameter.min >= parameter.max || compiler.FindParameter(parameter.name) == nullptr)
            {
                std::abort();
            }
        }
        compiler.SaveCache();
    }
    compiler.Reset();
    return 0;
}
