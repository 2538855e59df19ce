#include "assetdb/util/Md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

std::string Hex(const uint8_t* digest)
{
    std::string text;
    char pair[3];
    for (int i = 0; i < 16; ++i)
    {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        text += pair;
    }
    return text;
}

std::string DigestOf(const std::string& text)
{
    uint8_t digest[16] = {};
    EXPECT_EQ(tessmor::Md5Digest(text.data(), text.size(), digest), 16);
    return Hex(digest);
}

TEST(Md5, MatchesTheRfcTestSuite)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases)
    {
        EXPECT_EQ(DigestOf(text), digest) << text;
    }
}

TEST(Md5, PiecesGiveTheSameDigestAsOneUpdate)
{
    std::string data;
    for (int i = 0; i < 1000; ++i)
    {
        data += static_cast<char>((i * 37 + 11) & 0xFF);
    }
    const std::string whole = DigestOf(data);
    for (const size_t piece : {1u, 63u, 64u, 65u})
    {
        tessmor::Md5Context context;
        tessmor::Md5Init(&context);
        for (size_t at = 0; at < data.size(); at += piece)
        {
            tessmor::Md5Update(&context, data.data() + at, std::min(piece, data.size() - at));
        }
        uint8_t digest[16];
        EXPECT_EQ(tessmor::Md5Final(&context, digest), 16);
        EXPECT_EQ(Hex(digest), whole) << piece;
    }
}

TEST(Md5, MissingPointersComputeNothing)
{
    uint8_t digest[16];
    for (uint8_t& b : digest)
    {
        b = 0xAB;
    }
    EXPECT_EQ(tessmor::Md5Digest(nullptr, 3, digest), 0);
    EXPECT_EQ(digest[0], 0xAB);
    EXPECT_EQ(tessmor::Md5Digest("abc", 3, nullptr), 0);
}

} // namespace
