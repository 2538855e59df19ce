// The record's operations: cache budgets and the value notations of its files.
#include "app/settings/UserSettings.h"

#include "app/settings/SettingsValueText.h"
#include "files/assets/XmlValues.h"

#include "SettingsFixture.h"

namespace
{
class UserSettingsTest : public SettingsFixture
{
};

constexpr uint32_t kMiB = 1048576;
} // namespace

TEST_F(UserSettingsTest, CacheBudgetsAreComputedInSinglePrecision)
{
    const struct
    {
        uint32_t cacheSize;
        uint32_t assetBytes;
        uint32_t textureBytes;
    } cases[] = {
        {256, 241591904, 25 * kMiB}, // double precision would give 241591910
        {32, 30198988, 3 * kMiB},
        {64, 60397976, 6 * kMiB},
        {1024, 966367616, 102 * kMiB},
        {4095, 3864526848u, 409 * kMiB},
        {4096, 3864526848u, 409 * kMiB}, // clamped: 4096 MiB no longer fits 32 bits
        {0xFFFFFFFF, 3864526848u, 409 * kMiB},
        {0, 15099494, 1 * kMiB}, // clamped to 16: never a budget of 0
    };
    for (const auto& item : cases)
    {
        const CacheBudgets budgets = ComputeCacheBudgets(item.cacheSize);
        EXPECT_EQ(budgets.assetCacheBytes, item.assetBytes) << item.cacheSize;
        EXPECT_EQ(budgets.textureCacheBytes, item.textureBytes) << item.cacheSize;
    }
}

TEST_F(UserSettingsTest, ApplyCacheSizeClampsTheFieldAndSetsTheBudgets)
{
    GetGraphicsSettings().cacheSize = 70000;
    ApplyCacheSize();
    EXPECT_EQ(GetGraphicsSettings().cacheSize, kMaxCacheSize);
    ASSERT_EQ(services.budgets.size(), 1u);
    EXPECT_EQ(services.budgets[0].assetCacheBytes, 3864526848u);

    GetGraphicsSettings().cacheSize = 256;
    ApplyCacheSize();
    ASSERT_EQ(services.budgets.size(), 2u);
    EXPECT_EQ(services.budgets[1].assetCacheBytes, 241591904u);
    EXPECT_EQ(services.budgets[1].textureCacheBytes, 25 * kMiB);
}

TEST_F(UserSettingsTest, FootstepsAreBitZeroOfTheEffectsFilterInverted)
{
    GraphicsSettings& g = GetGraphicsSettings();
    g.effectsFilter = 0xF0;
    g.SetFootstepsEnabled(false);
    EXPECT_EQ(g.effectsFilter, 0xF1u);
    EXPECT_FALSE(g.IsFootstepsEnabled());
    g.SetFootstepsEnabled(true);
    EXPECT_EQ(g.effectsFilter, 0xF0u);
}

TEST(SettingsValueText, BoolNotations)
{
    EXPECT_FALSE(ParseBoolAttribute("FaLsE"));
    EXPECT_FALSE(ParseBoolAttribute("0"));
    EXPECT_TRUE(ParseBoolAttribute("no"));
    EXPECT_TRUE(ParseBoolAttribute("00"));
    EXPECT_TRUE(ParseBoolAttribute(""));

    bool value = false;
    EXPECT_TRUE(ParseBoolText("YES", value));
    EXPECT_TRUE(value);
    EXPECT_TRUE(ParseBoolText("No", value));
    EXPECT_FALSE(value);
    value = true;
    EXPECT_FALSE(ParseBoolText("on", value));
    EXPECT_FALSE(ParseBoolText(nullptr, value));
    EXPECT_TRUE(value);
}

TEST(SettingsValueText, UnsignedLongReadsAsThe32BitRuntime)
{
    const struct
    {
        const char* text;
        int base;
        uint32_t value;
    } cases[] = {
        {"42", 10, 42},
        {"  7 apples", 10, 7},
        {"-1", 10, 0xFFFFFFFF},
        {"+5", 10, 5},
        {"4294967295", 10, 0xFFFFFFFF},
        {"4294967296", 10, 0xFFFFFFFF},
        {"-4294967296", 10, 0xFFFFFFFF},
        {"ff", 16, 255},
        {"0x1F", 16, 31},
        {"0xg", 16, 0},
        {"", 10, 0},
        {"x", 10, 0},
    };
    for (const auto& item : cases)
    {
        EXPECT_EQ(ParseULongText(item.text, item.base), item.value) << item.text;
    }
}

TEST(SettingsValueText, FullNumbersAndIndices)
{
    double number = -1.0;
    EXPECT_TRUE(ParseFullNumber("0.25", number));
    EXPECT_DOUBLE_EQ(number, 0.25);
    EXPECT_FALSE(ParseFullNumber("0.5x", number));
    EXPECT_FALSE(ParseFullNumber("", number));
    EXPECT_FALSE(ParseFullNumber("inf", number));
    EXPECT_FALSE(ParseFullNumber("nan", number));
    EXPECT_DOUBLE_EQ(number, 0.25);

    uint32_t index = 9;
    EXPECT_TRUE(ParseFullIndex("12", 100, index));
    EXPECT_EQ(index, 12u);
    EXPECT_FALSE(ParseFullIndex("101", 100, index));
    EXPECT_FALSE(ParseFullIndex("-1", 100, index));
    EXPECT_FALSE(ParseFullIndex("", 100, index));
    EXPECT_FALSE(ParseFullIndex("99999999999999999999999", 100, index));
    EXPECT_EQ(index, 12u);

    EXPECT_DOUBLE_EQ(ParseFloatText("nan"), 0.0);
    EXPECT_DOUBLE_EQ(ParseFloatText("1.5e"), 1.5);
}
