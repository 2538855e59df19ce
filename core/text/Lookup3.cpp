// lookup3 (Bob Jenkins, public domain), restated over bytes so that results do not depend on
// the key's alignment or the machine's byte order.
#include "core/text/Lookup3.h"

namespace
{
constexpr uint32_t Rot(uint32_t x, int k)
{
    return (x << k) | (x >> (32 - k));
}

inline void Lookup3Mix(uint32_t& a, uint32_t& b, uint32_t& c)
{
    a -= c;
    a ^= Rot(c, 4);
    c += b;
    b -= a;
    b ^= Rot(a, 6);
    a += c;
    c -= b;
    c ^= Rot(b, 8);
    b += a;
    a -= c;
    a ^= Rot(c, 16);
    c += b;
    b -= a;
    b ^= Rot(a, 19);
    a += c;
    c -= b;
    c ^= Rot(b, 4);
    b += a;
}

inline void Final(uint32_t& a, uint32_t& b, uint32_t& c)
{
    c ^= b;
    c -= Rot(b, 14);
    a ^= c;
    a -= Rot(c, 11);
    b ^= a;
    b -= Rot(a, 25);
    c ^= b;
    c -= Rot(b, 16);
    a ^= c;
    a -= Rot(c, 4);
    b ^= a;
    b -= Rot(a, 14);
    c ^= b;
    c -= Rot(b, 24);
}

inline uint32_t Le32(const uint8_t* k)
{
    return uint32_t{k[0]} | (uint32_t{k[1]} << 8) | (uint32_t{k[2]} << 16) | (uint32_t{k[3]} << 24);
}

inline uint32_t Be32(const uint8_t* k)
{
    return (uint32_t{k[0]} << 24) | (uint32_t{k[1]} << 16) | (uint32_t{k[2]} << 8) | uint32_t{k[3]};
}

// Adds the last partial group (0..12 bytes) into a, b, c; false when there was nothing left.
bool AddTailLittle(const uint8_t* k, size_t length, uint32_t& a, uint32_t& b, uint32_t& c)
{
    if (length == 0)
        return false;
    uint32_t w[3] = {0, 0, 0};
    for (size_t i = 0; i < length; ++i)
        w[i / 4] += uint32_t{k[i]} << (8 * (i % 4));
    a += w[0];
    b += w[1];
    c += w[2];
    return true;
}

bool AddTailBig(const uint8_t* k, size_t length, uint32_t& a, uint32_t& b, uint32_t& c)
{
    if (length == 0)
        return false;
    uint32_t w[3] = {0, 0, 0};
    for (size_t i = 0; i < length; ++i)
        w[i / 4] += uint32_t{k[i]} << (8 * (3 - i % 4));
    a += w[0];
    b += w[1];
    c += w[2];
    return true;
}

template <bool BigEndian>
void HashBytes(const void* key, size_t length, uint32_t& a, uint32_t& b, uint32_t& c)
{
    const uint8_t* k = static_cast<const uint8_t*>(key);
    while (length > 12)
    {
        if constexpr (BigEndian)
        {
            a += Be32(k);
            b += Be32(k + 4);
            c += Be32(k + 8);
        }
        else
        {
            a += Le32(k);
            b += Le32(k + 4);
            c += Le32(k + 8);
        }
        Lookup3Mix(a, b, c);
        length -= 12;
        k += 12;
    }
    const bool any = BigEndian ? AddTailBig(k, length, a, b, c) : AddTailLittle(k, length, a, b, c);
    if (any)
        Final(a, b, c);
}
} // namespace

uint32_t hashword(const uint32_t* k, size_t length, uint32_t initval)
{
    uint32_t a = 0xdeadbeef + (static_cast<uint32_t>(length) << 2) + initval;
    uint32_t b = a;
    uint32_t c = a;
    while (length > 3)
    {
        a += k[0];
        b += k[1];
        c += k[2];
        Lookup3Mix(a, b, c);
        length -= 3;
        k += 3;
    }
    if (length > 0)
    {
        if (length == 3)
            c += k[2];
        if (length >= 2)
            b += k[1];
        a += k[0];
        Final(a, b, c);
    }
    return c;
}

void hashword2(const uint32_t* k, size_t length, uint32_t* pc, uint32_t* pb)
{
    uint32_t a = 0xdeadbeef + static_cast<uint32_t>(length << 2) + *pc;
    uint32_t b = a;
    uint32_t c = a + *pb;
    while (length > 3)
    {
        a += k[0];
        b += k[1];
        c += k[2];
        Lookup3Mix(a, b, c);
        length -= 3;
        k += 3;
    }
    if (length > 0)
    {
        if (length == 3)
            c += k[2];
        if (length >= 2)
            b += k[1];
        a += k[0];
        Final(a, b, c);
    }
    *pc = c;
    *pb = b;
}

uint32_t hashlittle(const void* key, size_t length, uint32_t initval)
{
    uint32_t a = 0xdeadbeef + static_cast<uint32_t>(length) + initval;
    uint32_t b = a;
    uint32_t c = a;
    HashBytes<false>(key, length, a, b, c);
    return c;
}

void hashlittle2(const void* key, size_t length, uint32_t* pc, uint32_t* pb)
{
    uint32_t a = 0xdeadbeef + static_cast<uint32_t>(length) + *pc;
    uint32_t b = a;
    uint32_t c = a + *pb;
    HashBytes<false>(key, length, a, b, c);
    *pc = c;
    *pb = b;
}

uint32_t hashbig(const void* key, size_t length, uint32_t initval)
{
    uint32_t a = 0xdeadbeef + static_cast<uint32_t>(length) + initval;
    uint32_t b = a;
    uint32_t c = a;
    HashBytes<true>(key, length, a, b, c);
    return c;
}

void hashbig2(const void* key, size_t length, uint32_t* pc, uint32_t* pb)
{
    uint32_t a = 0xdeadbeef + static_cast<uint32_t>(length) + *pc;
    uint32_t b = a;
    uint32_t c = a + *pb;
    HashBytes<true>(key, length, a, b, c);
    *pc = c;
    *pb = b;
}

uint64_t HashLittle64(const void* key, size_t length)
{
    uint32_t primary = 0;
    uint32_t secondary = 0;
    hashlittle2(key, length, &primary, &secondary);
    return (uint64_t{secondary} << 32) | primary;
}
