// The seasons' terrain and art: snow outside the exempt regions in season 3, season 5's own
// terrain types, the art tables of each season (the extended ones only with the account's seasonal
// flag), season 4's swap west of the line only, and the exempt regions' bounds.
#include "GameEffectsTestKit.h"

#include "effects/game/SeasonalArt.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

namespace seasonalart
{
constexpr uint32_t kPlayer = 5;

class SeasonalArtTest : public effectkit::GameEffectsTest
{
protected:
    void SetUp() override
    {
        GameEffectsTest::SetUp();
        m_player = std::make_shared<QMObject>();
        m_player->SetPosition({1000, 1000, 0});
        world.objects[kPlayer] = m_player;
        world.playerId = kPlayer;
    }
    void In(uint8_t season, bool enabled)
    {
        world.season = season;
        world.seasonalArt = enabled;
    }
    // The objects' cells need the world viewer it stands in for.
    ScopedFakeObjectWorld m_objectWorld;
    std::shared_ptr<QMObject> m_player;
};

TEST_F(SeasonalArtTest, WinterTurnsBareGroundToSnowOutsideTheExemptRegions)
{
    In(3, true);
    EXPECT_EQ(SeasonalTerrainType(2, 100, 100), 63u);
    EXPECT_EQ(SeasonalTerrainValue(2, 9, 100, 100), 0u);
    // Region 1.
    EXPECT_EQ(SeasonalTerrainType(2, 3500, 1100), 2u);
    EXPECT_EQ(SeasonalTerrainValue(2, 9, 3500, 1100), 9u);
    const struct
    {
        uint32_t type;
        uint32_t shown;
    } types[] = {{1, 63},  {3, 3},   {4, 63},    {20, 63},  {58, 63},  {60, 63},
                 {61, 61}, {69, 63}, {128, 128}, {129, 63}, {144, 63}, {145, 145}};
    for (const auto& t : types)
        EXPECT_EQ(SeasonalTerrainType(t.type, 100, 100), t.shown) << t.type;

    // Without the seasonal flag nothing changes.
    In(3, false);
    EXPECT_EQ(SeasonalTerrainType(2, 100, 100), 2u);
    EXPECT_EQ(SeasonalTerrainValue(2, 9, 100, 100), 9u);
    EXPECT_EQ(SeasonalArt(3141, 100, 100), 3141u);
}

TEST_F(SeasonalArtTest, SeasonFiveGivesTheListedTypesTheirOwnAndKeepsType8sValue)
{
    In(5, true);
    const struct
    {
        uint32_t type;
        uint32_t shown;
        uint32_t value;
    } types[] = {{8, 2008, 7},  {1, 2001, 0}, {5, 5, 7},      {13, 2013, 0}, {57, 2057, 0},
                 {67, 2067, 0}, {68, 68, 7},  {190, 2190, 0}, {191, 191, 7}};
    for (const auto& t : types)
    {
        // No region is exempt in season 5.
        EXPECT_EQ(SeasonalTerrainType(t.type, 3500, 1100), t.shown) << t.type;
        EXPECT_EQ(SeasonalTerrainValue(t.type, 7, 3500, 1100), t.value) << t.type;
    }
    // Other seasons leave terrain alone.
    for (const uint8_t season : {0, 1, 2, 4, 6})
    {
        In(season, true);
        EXPECT_EQ(SeasonalTerrainType(2, 100, 100), 2u) << int{season};
    }
}

TEST_F(SeasonalArtTest, EachSeasonsTablesReplaceTheirArt)
{
    const struct
    {
        uint8_t season;
        bool enabled;
        uint32_t art;
        uint32_t shown;
    } cases[] = {
        // Spring: the extended table first, then the plain one (which needs no flag).
        {0, true, 3204, 42625},
        {0, true, 3279, 42615},
        {0, true, 3239, 3204},
        {0, false, 3204, 3204},
        {0, false, 3239, 3204},
        {0, false, 3347, 3375},
        // Autumn.
        {2, true, 3214, 42597},
        {2, true, 3304, 42596},
        {2, false, 3213, 3270},
        {2, false, 3481, 3483},
        {2, true, 3247, 3341},
        // Winter: only with the flag; many plants vanish (art 1).
        {3, true, 3146, 1},
        {3, true, 3211, 6011},
        {3, true, 3256, 7070},
        {3, true, 4797, 42747},
        {3, true, 3375, 1},
        {3, true, 3374, 3374},
        {3, false, 3146, 3146},
        // Season 5: table A's rows with its own 3230, and its own additions.
        {5, true, 3230, 42762},
        {5, true, 3128, 7086},
        {5, true, 3329, 42774},
        {5, false, 3329, 3329},
        // Other seasons and unlisted art keep their ids.
        {1, true, 3204, 3204},
        {0, true, 9999, 9999},
    };
    for (const auto& c : cases)
    {
        In(c.season, c.enabled);
        EXPECT_EQ(SeasonalArt(c.art, 100, 100), c.shown)
            << "season " << int{c.season} << " art " << c.art << " enabled " << c.enabled;
    }
    // Exempt cells keep their art (with the flag, which makes them exempt).
    In(0, true);
    EXPECT_EQ(SeasonalArt(3239, 3500, 1100), 3239u);
    In(0, false);
    EXPECT_EQ(SeasonalArt(3239, 3500, 1100), 3204u);
}

TEST_F(SeasonalArtTest, SeasonFourSwapsArtOnlyWhileThePlayerIsWestOfTheLine)
{
    for (const bool enabled : {false, true})
    {
        In(4, enabled);
        m_player->SetPosition({6100, 100, 0});
        EXPECT_EQ(SeasonalArt(3127, 100, 100), 7086u);
        EXPECT_EQ(SeasonalArt(3230, 100, 100), 4482u);
        // Even on an exempt cell.
        EXPECT_EQ(SeasonalArt(7038, 3500, 1100), 7732u);
        m_player->SetPosition({6200, 100, 0});
        EXPECT_EQ(SeasonalArt(3127, 100, 100), 3127u);
    }
    world.playerId = 0;
    EXPECT_EQ(SeasonalArt(3127, 100, 100), 3127u);
}

TEST_F(SeasonalArtTest, TheExemptRegionsBoundsAreInclusiveAndNeedTheFlag)
{
    const struct
    {
        int32_t x, y;
        bool exempt;
    } cells[] = {
        {3460, 1020, true}, {3840, 1440, true}, {3459, 1020, false}, {3840, 1441, false},
        {2570, 2368, true}, {3826, 1990, true}, {1026, 4062, true},  {1310, 2736, true},
        {7170, 0, true},    {7171, 0, false},   {900, 2560, true},   {4817, 1632, true},
        {4223, 795, false}, {100, 100, false},  {5120, 4092, true},  {5119, 100, false},
    };
    world.seasonalArt = true;
    for (const auto& c : cells)
        EXPECT_EQ(IsSeasonExempt(c.x, c.y), c.exempt) << c.x << "," << c.y;
    world.seasonalArt = false;
    EXPECT_FALSE(IsSeasonExempt(3500, 1100));
}
} // namespace seasonalart
