// lookup2, bit for bit: 12-byte blocks read little-endian, the nine-step mix, and the final
// switch that leaves c's lowest byte to the length.
#include "core/text/HashString.h"

#include <cstring>

namespace
{
inline uint32_t Word(const unsigned char* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
} // namespace

uint32_t Lookup2Hash(const void* key, size_t length, uint32_t initval)
{
    const auto* k = static_cast<const unsigned char*>(key);
    uint32_t a = 0x9e3779b9, b = 0x9e3779b9, c = initval;
    size_t len = length;
    while (len >= 12)
    {
        a += Word(k);
        b += Word(k + 4);
        c += Word(k + 8);
        Lookup2Mix(a, b, c);
        k += 12;
        len -= 12;
    }
    c += static_cast<uint32_t>(length);
    switch (len)
    {
    case 11:
        c += uint32_t{k[10]} << 24;
        [[fallthrough]];
    case 10:
        c += uint32_t{k[9]} << 16;
        [[fallthrough]];
    case 9:
        c += uint32_t{k[8]} << 8;
        [[fallthrough]];
    case 8:
        b += uint32_t{k[7]} << 24;
        [[fallthrough]];
    case 7:
        b += uint32_t{k[6]} << 16;
        [[fallthrough]];
    case 6:
        b += uint32_t{k[5]} << 8;
        [[fallthrough]];
    case 5:
        b += k[4];
        [[fallthrough]];
    case 4:
        a += uint32_t{k[3]} << 24;
        [[fallthrough]];
    case 3:
        a += uint32_t{k[2]} << 16;
        [[fallthrough]];
    case 2:
        a += uint32_t{k[1]} << 8;
        [[fallthrough]];
    case 1:
        a += k[0];
        [[fallthrough]];
    default:
        break;
    }
    Lookup2Mix(a, b, c);
    return c;
}

uint32_t HashString(const char* text)
{
    static const char kEmpty[] = "";
    if (!text)
        text = kEmpty;
    return Lookup2Hash(text, std::strlen(text), kHashStringSeed);
}
