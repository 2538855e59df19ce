#include "core/text/Lookup3.h"
#include "files/fs/FileSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
const char kFourScore[] = "Four score and seven years ago";

TEST(Lookup3, HashlittleMatchesPublishedValues)
{
    EXPECT_EQ(hashlittle("", 0, 0), 0xdeadbeefu);
    EXPECT_EQ(hashlittle(kFourScore, 30, 0), 0x17770551u);
    EXPECT_EQ(hashlittle(kFourScore, 30, 1), 0xcd628161u);
}

TEST(Lookup3, Hashlittle2MatchesPublishedValues)
{
    struct Case
    {
        const char* key;
        size_t length;
        uint32_t pc, pb, wantC, wantB;
    };
    const Case cases[] = {
        {"", 0, 0, 0, 0xdeadbeef, 0xdeadbeef},
        {"", 0, 0, 0xdeadbeef, 0xbd5b7dde, 0xdeadbeef},
        {"", 0, 0xdeadbeef, 0xdeadbeef, 0x9c093ccd, 0xbd5b7dde},
        {kFourScore, 30, 0, 0, 0x17770551, 0xce7226e6},
        {kFourScore, 30, 0, 1, 0xe3607cae, 0xbd371de4},
        {kFourScore, 30, 1, 0, 0xcd628161, 0x6cbea4b3},
    };
    for (const Case& c : cases)
    {
        uint32_t pc = c.pc;
        uint32_t pb = c.pb;
        hashlittle2(c.key, c.length, &pc, &pb);
        EXPECT_EQ(pc, c.wantC) << c.key << " " << c.pc << "/" << c.pb;
        EXPECT_EQ(pb, c.wantB) << c.key << " " << c.pc << "/" << c.pb;
    }
}

TEST(Lookup3, ResultDoesNotDependOnAlignment)
{
    alignas(8) char buffer[64];
    const uint32_t want = hashlittle(kFourScore, 30, 7);
    for (int shift = 1; shift < 8; ++shift)
    {
        std::memcpy(buffer + shift, kFourScore, 30);
        EXPECT_EQ(hashlittle(buffer + shift, 30, 7), want) << shift;
    }
}

TEST(Lookup3, EveryTailLengthDiffers)
{
    // Each length from 0 to 25 takes a different tail path; neighbouring lengths must differ.
    const std::string text = "abcdefghijklmnopqrstuvwxyz";
    for (size_t n = 1; n <= text.size(); ++n)
        EXPECT_NE(hashlittle(text.data(), n, 0), hashlittle(text.data(), n - 1, 0)) << n;
}

TEST(Lookup3, HashwordTwoResultsAgreeWithHashword)
{
    const uint32_t words[5] = {1, 2, 3, 4, 5};
    uint32_t pc = 9;
    uint32_t pb = 0;
    hashword2(words, 5, &pc, &pb);
    EXPECT_EQ(pc, hashword(words, 5, 9));
}

TEST(Lookup3, HashbigTwoResultsAgreeWithHashbig)
{
    uint32_t pc = 3;
    uint32_t pb = 0;
    hashbig2(kFourScore, 30, &pc, &pb);
    EXPECT_EQ(pc, hashbig(kFourScore, 30, 3));
    EXPECT_NE(hashbig(kFourScore, 30, 0), hashlittle(kFourScore, 30, 0));
}

TEST(Lookup3, ArchiveNameHashesOfKnownNames)
{
    struct Case
    {
        const char* name;
        uint32_t low, high;
    };
    const Case cases[] = {
        {"data/assetmap.xml", 0x8753F504, 0x6B1786D6},
        {"assetloaderconfig.xml", 0x13DAC6BF, 0x0FE790E9},
        {"build/stringdictionary/string_dictionary.bin", 0x9612DC85, 0x00E53AA2},
        {"data/gamedata/abilities.csv", 0x9B89E3F7, 0xA6ECFCDA},
    };
    for (const Case& c : cases)
    {
        const uint64_t hash = HashLittle64(c.name, std::strlen(c.name));
        EXPECT_EQ(static_cast<uint32_t>(hash), c.low) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(hash >> 32), c.high) << c.name;
        EXPECT_EQ(FileSystem::MakeNameHash(c.name), hash);
    }
}
} // namespace
