// The test shard's hotbar notices: the spell icon highlight and the bandage delay byte for byte,
// and --hotbar-notices' delay.
#include "tools/shardlib/HotbarMessageBuilders.h"
#include "tools/shardlib/TestShard.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(HotbarMessageBuildersTest, NoticesAreGeneralCommandsByteForByte)
{
    EXPECT_EQ(BuildHighlightSpellIconMessage(0x0102, 2),
              (MessageBytes{0xBF, 0x00, 0x08, 0x00, 0x25, 0x01, 0x02, 0x02}));
    EXPECT_EQ(BuildHighlightSpellIconMessage(5, 0),
              (MessageBytes{0xBF, 0x00, 0x08, 0x00, 0x25, 0x00, 0x05, 0x00}));
    EXPECT_EQ(BuildBandageDelayMessage(1, kShardBandageGraphic, 300),
              (MessageBytes{0xBF, 0x00, 0x0F, 0x00, 0x31, 0x00, 0x01, 0x00, 0x00, 0x0E, 0x21, 0x00, 0x00,
                            0x01, 0x2C}));
}

TEST(HotbarMessageBuildersTest, TheNoticesComeAfterTheSecondsPicked)
{
    const struct
    {
        const char* value;
        bool accepted;
        uint32_t seconds;
    } cases[] = {
        {"0", true, 0}, {"2", true, 2}, {"3600", true, 3600}, {"3601", false, 0}, {"soon", false, 0}};
    for (const auto& c : cases)
    {
        ShardConfig config;
        const char* arguments[] = {"testshard", "--hotbar-notices", c.value};
        std::string error;
        EXPECT_EQ(ParseShardArguments(3, arguments, config, error), c.accepted) << c.value;
        EXPECT_EQ(config.hotbarNoticeSeconds, c.seconds) << c.value;
    }
    EXPECT_EQ(ShardConfig().hotbarNoticeSeconds, 0u) << "off unless asked for";
}
} // namespace
