// lookup2 against published and independently computed values.
#include "core/text/HashString.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct HashCase
{
    const char* text;
    uint32_t seed;
    uint32_t expected;
};

// "hello world" with seed 0 is the value published beside a JavaScript lookup2 port; the others
// were computed with that independent implementation, covering every tail length class and
// whole 12-byte blocks.
constexpr HashCase kVectors[] = {
    {"hello world", 0, 447289830u},
    {"a", 0, 703514648u},
    {"abc", 0, 622741395u},
    {"Four score and seven years ago", 0, 1358053963u},
    {"123456789012", 0, 4158938720u},
    {"1234567890123456789012345", 0, 252370886u},
    {"SystemData.Settings", 0, 1399374001u},
    {"hello world", kHashStringSeed, 0x342da81eu},
    {"a", kHashStringSeed, 0x0db84ad1u},
    {"abc", kHashStringSeed, 0xe135cf0au},
    {"Four score and seven years ago", kHashStringSeed, 0xe2a3dbe0u},
    {"123456789012", kHashStringSeed, 0xfe83ba78u},
    {"1234567890123456789012345", kHashStringSeed, 0x8d85e2c1u},
    {"SystemData.Settings", kHashStringSeed, 0xdd7a7e34u},
};

TEST(HashString, MatchesReferenceLookup2)
{
    for (const HashCase& c : kVectors)
        EXPECT_EQ(Lookup2Hash(c.text, std::strlen(c.text), c.seed), c.expected)
            << c.text << " seed " << c.seed;
}

TEST(HashString, UsesTheNameSeed)
{
    for (const HashCase& c : kVectors)
    {
        if (c.seed == kHashStringSeed)
        {
            EXPECT_EQ(HashString(c.text), c.expected) << c.text;
        }
    }
    EXPECT_EQ(HashString(""), Lookup2Hash("", 0, 0x67520592));
    EXPECT_EQ(HashString(nullptr), HashString(""));
}

TEST(HashString, ThreeWordsHashAsTheirTwelveLittleEndianBytes)
{
    // "123456789012" as three little-endian words, against the reference vectors of both seeds.
    const uint32_t w0 = 0x34333231u, w1 = 0x38373635u, w2 = 0x32313039u;
    EXPECT_EQ(Lookup2HashWords(w0, w1, w2, 0), 4158938720u);
    EXPECT_EQ(Lookup2HashWords(w0, w1, w2, kHashStringSeed), 0xfe83ba78u);
    const uint8_t bytes[12] = {0xFF, 0x00, 0x10, 0x80, 1, 2, 3, 4, 0xAA, 0xBB, 0xCC, 0xDD};
    EXPECT_EQ(Lookup2HashWords(0x801000FFu, 0x04030201u, 0xDDCCBBAAu, 7), Lookup2Hash(bytes, 12, 7));
}

TEST(HashString, KeysInVectorLanesHashAsEachAlone)
{
    // Four keys side by side, one per lane, including words with the top bit set (the mix's
    // shifts must be logical) and the reference key of the test above.
    using Lanes = uint32_t __attribute__((vector_size(16)));
    const uint32_t words[3][4] = {{0x34333231u, 0xFFFFFFFFu, 0, 0x80000001u},
                                  {0x38373635u, 7, 0, 0xDEADBEEFu},
                                  {0x32313039u, 0x9e3779b9u, 0, 0xF0F0F0F0u}};
    Lanes key0, key1, key2;
    std::memcpy(&key0, words[0], sizeof(Lanes));
    std::memcpy(&key1, words[1], sizeof(Lanes));
    std::memcpy(&key2, words[2], sizeof(Lanes));
    for (const uint32_t seed : {0u, kHashStringSeed})
    {
        const Lanes hashes = Lookup2HashWordLanes(key0, key1, key2, seed);
        uint32_t lanes[4];
        std::memcpy(lanes, &hashes, sizeof(lanes));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lanes[i], Lookup2HashWords(words[0][i], words[1][i], words[2][i], seed)) << i;
        EXPECT_EQ(lanes[0], seed == 0 ? 4158938720u : 0xfe83ba78u);
    }
}

TEST(HashString, EveryByteCounts)
{
    // Flipping any byte of a 27-byte key changes the hash: the tail switch covers all offsets.
    char key[28] = "abcdefghijklmnopqrstuvwxyz0";
    const uint32_t base = HashString(key);
    for (size_t i = 0; i < 27; ++i)
    {
        key[i] ^= 0x20;
        EXPECT_NE(HashString(key), base) << "byte " << i;
        key[i] ^= 0x20;
    }
}
} // namespace
