// Runs the fuzz target that the program was started as: fuzz_<name> is a link to the one program
// that holds every target, so that the whole client is linked once rather than once per target.
#include "fuzz/dispatch/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const QmFuzzTarget* g_target = nullptr;

const QmFuzzTarget* FindTarget(const char* programPath)
{
    const char* base = std::strrchr(programPath, '/');
    base = base != nullptr ? base + 1 : programPath;
    constexpr char kPrefix[] = "fuzz_";
    if (std::strncmp(base, kPrefix, sizeof(kPrefix) - 1) != 0)
        return nullptr;
    const char* const name = base + sizeof(kPrefix) - 1;
    for (size_t i = 0; i < kQmFuzzTargetCount; ++i)
    {
        if (std::strcmp(kQmFuzzTargets[i].name, name) == 0)
            return &kQmFuzzTargets[i];
    }
    return nullptr;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_target = *argc > 0 ? FindTarget((*argv)[0]) : nullptr;
    if (g_target == nullptr)
    {
        std::fprintf(stderr, "run this program as fuzz_<name>, a link to it; the names are:\n");
        for (size_t i = 0; i < kQmFuzzTargetCount; ++i)
            std::fprintf(stderr, "  %s\n", kQmFuzzTargets[i].name);
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return g_target->testOneInput(data, size);
}
