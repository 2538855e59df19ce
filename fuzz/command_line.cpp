// Fuzz target for the command-line splitter: any text, with and without switch stripping,
// must split without reading or writing outside the copy it makes.
#include "app/shell/CommandLineArgs.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const bool strip : {true, false})
    {
        const CommandLineArgs arguments(text.c_str(), strip);
        size_t total = 0;
        for (size_t i = 0; i < arguments.GetCount(); ++i)
        {
            total += std::strlen(arguments.Get(i));
        }
        if (total > text.size())
        {
            __builtin_trap();
        }
        arguments.Contains("gointernal");
    }
    return 0;
}
