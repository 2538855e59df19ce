// Fuzz target for the script-drawn gumps' layout parser: the input is the inflated layout text.
// The page index lists stay in step, and the token readers run over the input as one command.
#include "game/handlers/GGCoreLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> layout(data, data + size);
    GGCoreLayout parsed;
    ParseGGCoreLayout(layout, parsed,
                      [](uint32_t, const std::vector<std::u16string>& arguments)
                      {
                          for (const std::u16string& argument : arguments)
                          {
                              if (argument.empty() || argument.size() > kMaxTokenArgument)
                              {
                                  __builtin_trap();
                              }
                          }
                          return std::u16string(u"text");
                      });
    const size_t pages = parsed.pageIndexes[0].size();
    for (const std::vector<int32_t>& list : parsed.pageIndexes)
    {
        if (list.size() != pages || pages == 0)
        {
            __builtin_trap();
        }
    }
    const std::string command(reinterpret_cast<const char*>(data), size);
    for (int n = 1; n <= 12; ++n)
    {
        if (GetLayoutToken(command, n).size() > kMaxLayoutCommand)
        {
            __builtin_trap();
        }
    }
    std::vector<std::u16string> arguments;
    SplitTokenArguments(command, arguments);
    return 0;
}
