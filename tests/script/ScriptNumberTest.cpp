// Script numbers as integers: every number a script can pass (NaN, the infinities, far beyond any
// integer) gets one defined answer from each conversion, and the wide-string library's integer
// arguments go through the same check.
#include "LuaHostFixture.h"

#include "script/ScriptNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");
constexpr double k2p31 = 2147483648.0;
constexpr double k2p32 = 4294967296.0;
constexpr double k2p53 = 9007199254740992.0;
constexpr double k2p63 = 9223372036854775808.0;

struct NumberCase
{
    double given;
    std::optional<int32_t> toInt32;
    int32_t clampedInt32;
    std::optional<uint8_t> toByte;
    uint16_t clampedUnsigned16;
    std::optional<uint32_t> bits;
    int64_t clampedInt64;
};

TEST(ScriptNumber, EveryNumberHasOneAnswerForEachIntegerType)
{
    constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
    const NumberCase cases[] = {
        {0.0, 0, 0, 0, 0, 0u, 0},
        {-0.0, 0, 0, 0, 0, 0u, 0},
        {1.9, 1, 1, 1, 1, 1u, 1},
        {-1.9, -1, -1, std::nullopt, 0, 0xFFFFFFFFu, -1},
        {255.5, 255, 255, 255, 255, 255u, 255},
        {256.0, 256, 256, std::nullopt, 256, 256u, 256},
        {65536.0, 65536, 65536, std::nullopt, 65535, 65536u, 65536},
        {k2p31 - 1, kMax32, kMax32, std::nullopt, 65535, 0x7FFFFFFFu, 2147483647},
        {k2p31, std::nullopt, kMax32, std::nullopt, 65535, 0x80000000u, 2147483648LL},
        {-k2p31, kMin32, kMin32, std::nullopt, 0, 0x80000000u, -2147483648LL},
        {-k2p31 - 1, std::nullopt, kMin32, std::nullopt, 0, std::nullopt, -2147483649LL},
        {k2p32 - 1, std::nullopt, kMax32, std::nullopt, 65535, 0xFFFFFFFFu, 4294967295LL},
        {k2p32, std::nullopt, kMax32, std::nullopt, 65535, std::nullopt, 4294967296LL},
        {k2p53, std::nullopt, kMax32, std::nullopt, 65535, std::nullopt, 9007199254740992LL},
        {-k2p53, std::nullopt, kMin32, std::nullopt, 0, std::nullopt, -9007199254740992LL},
        {k2p63, std::nullopt, kMax32, std::nullopt, 65535, std::nullopt, kMax64},
        {-k2p63, std::nullopt, kMin32, std::nullopt, 0, std::nullopt, kMin64},
        {1e30, std::nullopt, kMax32, std::nullopt, 65535, std::nullopt, kMax64},
        {-1e30, std::nullopt, kMin32, std::nullopt, 0, std::nullopt, kMin64},
        {kInf, std::nullopt, kMax32, std::nullopt, 65535, std::nullopt, kMax64},
        {-kInf, std::nullopt, kMin32, std::nullopt, 0, std::nullopt, kMin64},
        {kNaN, std::nullopt, 0, std::nullopt, 0, std::nullopt, 0},
    };
    for (const NumberCase& c : cases)
    {
        EXPECT_EQ(ScriptNumberTo<int32_t>(c.given), c.toInt32) << c.given;
        EXPECT_EQ(ScriptNumberClamped<int32_t>(c.given), c.clampedInt32) << c.given;
        EXPECT_EQ(ScriptNumberTo<uint8_t>(c.given), c.toByte) << c.given;
        EXPECT_EQ(ScriptNumberClamped<uint16_t>(c.given), c.clampedUnsigned16) << c.given;
        EXPECT_EQ(ScriptNumberBits(c.given), c.bits) << c.given;
        EXPECT_EQ(ScriptNumberClamped<int64_t>(c.given), c.clampedInt64) << c.given;
    }
    // The largest double below 2^63 still fits 64 bits; the largest below 2^64 fits unsigned ones.
    EXPECT_EQ(ScriptNumberTo<int64_t>(std::nextafter(k2p63, 0.0)), int64_t{0x7FFFFFFFFFFFFC00});
    EXPECT_EQ(ScriptNumberTo<int64_t>(k2p63), std::nullopt);
    EXPECT_EQ(ScriptNumberTo<uint64_t>(k2p63), uint64_t{1} << 63);
    EXPECT_EQ(ScriptNumberTo<uint64_t>(k2p63 * 2), std::nullopt);
    EXPECT_EQ(ScriptNumberClamped<uint64_t>(-1.0), 0u);
    // Low bits of any whole part within 64 bits.
    EXPECT_EQ(ScriptNumberLowBits<uint32_t>(k2p32 + 2), 2u);
    EXPECT_EQ(ScriptNumberLowBits<uint32_t>(-1.5), 0xFFFFFFFFu);
    EXPECT_EQ(ScriptNumberLowBits<uint16_t>(70000.0), 4464u);
    EXPECT_EQ(ScriptNumberLowBits<uint32_t>(1e30), std::nullopt);
    EXPECT_EQ(ScriptNumberLowBits<uint32_t>(kNaN), std::nullopt);
}

class ScriptIntegerArguments : public LuaHostFixture
{
};

// The wide-string library takes positions and counts as integers: numbers beyond 64 bits are
// held to them instead of reaching Lua's plain cast.
TEST_F(ScriptIntegerArguments, WideStringPositionsAndCountsBeyondSixtyFourBitsAreHeld)
{
    EXPECT_EQ(Eval("wstring.sub(towstring('abc'), 2, 1e30)"), "w\"bc\"");
    EXPECT_EQ(Eval("wstring.sub(towstring('abc'), -1e30, 0/0)"), "w\"\"");
    EXPECT_EQ(Eval("wstring.sub(towstring('abc'), -1e30, 1e300)"), "w\"abc\"");
    EXPECT_EQ(Eval("wstring.rep(towstring('ab'), -1e30)"), "w\"\"");
    EXPECT_EQ(Eval("select(2, pcall(wstring.rep, towstring('ab'), 1/0)):match('too large')"), "too large");
    EXPECT_EQ(Eval("wstring.find(towstring('abc'), towstring('c'), -1e30)"), "3");
    EXPECT_EQ(Eval("string.find('abc', 'b', -1/0)"), "2");
    EXPECT_EQ(Eval("select(2, pcall(wstring.char, 1e30)):match('invalid value')"), "invalid value");
}
} // namespace
