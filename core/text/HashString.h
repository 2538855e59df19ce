// The one string hash of the client's name tables: Bob Jenkins' published lookup2 function.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kHashStringSeed = 0x67520592;

// One round of the mix: each word takes the other two away and the third shifted in, right,
// left, right by the round's amounts.
template <class Words>
inline void Lookup2MixRound(Words& a, Words& b, Words& c, int right0, int left, int right1)
{
    a -= b;
    a -= c;
    a ^= (c >> right0);
    b -= c;
    b -= a;
    b ^= (a << left);
    c -= a;
    c -= b;
    c ^= (b >> right1);
}

// The nine-step mix of three words, in three rounds. Written for any type with unsigned 32-bit
// arithmetic, so that lanes of a vector of words mix side by side, each as the scalar mix would.
template <class Words> inline void Lookup2Mix(Words& a, Words& b, Words& c)
{
    Lookup2MixRound(a, b, c, 13, 8, 13);
    Lookup2MixRound(a, b, c, 12, 16, 5);
    Lookup2MixRound(a, b, c, 3, 10, 15);
}

uint32_t Lookup2Hash(const void* key, size_t length, uint32_t initval);

// Lookup2Hash of the 12 bytes of three words stored little-endian, without the byte copy: one
// whole block, then the length into c with nothing left over. Inline, as hash tables of
// three-word keys call it once per key. `Words` may be a vector of words, one key per lane.
template <class Words>
inline Words Lookup2HashWordLanes(Words word0, Words word1, Words word2, uint32_t initval)
{
    Words a = word0 + 0x9e3779b9u;
    Words b = word1 + 0x9e3779b9u;
    Words c = word2 + initval;
    Lookup2Mix(a, b, c);
    c += 12u;
    Lookup2Mix(a, b, c);
    return c;
}

inline uint32_t Lookup2HashWords(uint32_t word0, uint32_t word1, uint32_t word2, uint32_t initval)
{
    return Lookup2HashWordLanes<uint32_t>(word0, word1, word2, initval);
}
// Lookup2Hash of the text's bytes without the terminator, seeded with kHashStringSeed.
uint32_t HashString(const char* text);
