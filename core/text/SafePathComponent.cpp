// Outside names made into one safe path component: control and separator characters replaced, the length
// bounded.
#include "core/text/SafePathComponent.h"

#include <algorithm>
#include <cstring>

std::string MakeSafePathComponent(std::string_view name)
{
    std::string safe;
    safe.reserve(name.size());
    for (const char c : name)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool bad = u < 0x20 || u == 0x7f || std::strchr("/\\:*?\"<>|", c) != nullptr;
        safe.push_back(bad ? '_' : c);
    }
    constexpr size_t kMaxBytes = 200;
    if (safe.size() > kMaxBytes)
    {
        size_t cut = kMaxBytes;
        while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xc0) == 0x80)
            --cut;
        safe.resize(cut);
    }
    if (safe.find_first_not_of('.') == std::string::npos)
        safe.assign(std::max<size_t>(safe.size(), 1), '_');
    return safe;
}
