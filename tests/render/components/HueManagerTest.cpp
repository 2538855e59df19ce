// Hue tables: hue ids to tables, the list and bitmap formats, colours, the nearest hue and the
// hue texture coordinates.
#include "render/components/HueManager.h"
#include "tests/support/world/ArtArchive.h"

#include <gtest/gtest.h>

namespace
{
using qm::test::ArtArchive;

HueBitmap SolidTestHue(uint32_t number, uint32_t representative)
{
    HueBitmap hue;
    hue.number = number;
    hue.representative = representative;
    for (uint32_t i = 0; i < 256; ++i)
        hue.ramp[i] = 0xFF000000u | i << 16 | (255 - i) << 8 | (i / 2);
    return hue;
}

void PutHueField32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

class HueManagerTest : public ::testing::Test
{
protected:
    void TearDown() override { HueManager::Clear(); }

    void AddHue(const HueBitmap& hue)
    {
        m_archive.Add(qm::test::HueImageName(hue.number), WriteHueBitmap(hue));
    }
    bool Load(const std::string& list, bool names = false)
    {
        m_archive.AddText("data/definitions/hues/huenames.csv", list);
        EXPECT_TRUE(m_archive.Mount());
        return HueManager::Load(names);
    }

    ArtArchive m_archive;
};

TEST(HueKeyTest, HueIdsMapToTableKeys)
{
    struct Case
    {
        uint32_t id;
        uint32_t key;
    };
    for (const Case c :
         {Case{1, 0}, Case{0x8001, 0}, Case{0xC001, 0}, Case{0x4001, 2499}, Case{0x4005, 0x4005}, Case{0, 0},
          Case{0x8000, 0x8000}, Case{2500, 2499}, Case{0x8000 | 2500, 2499}})
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(HueManager::HueToTableKey(c.id), c.key);
    }
}

TEST_F(HueManagerTest, IdsWithAndWithoutFlagsFindTheirTables)
{
    AddHue(SolidTestHue(1, 0xFF102030u));
    AddHue(SolidTestHue(2500, 0xFF405060u));
    ASSERT_TRUE(Load("1\n2500\n"));
    const HueManager::HueTable* one = HueManager::GetHueTable(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(HueManager::GetHueTable(0x8001), one);
    EXPECT_EQ(one->representativeColour, 0xFF102030u);
    ASSERT_NE(HueManager::GetHueTable(0x4001), nullptr);
    EXPECT_EQ(HueManager::GetHueTable(0x4001)->representativeColour, 0xFF405060u);
    EXPECT_EQ(HueManager::GetHueTable(2500), HueManager::GetHueTable(0x4001));
    EXPECT_EQ(HueManager::GetHueTable(0x4005), nullptr);
    EXPECT_EQ(HueManager::GetHueTable(2), nullptr);

    HueManager::Clear();
    EXPECT_EQ(HueManager::GetHueTable(1), nullptr);
    EXPECT_EQ(HueManager::GetTableCount(), 0u);
}

TEST_F(HueManagerTest, ColourOfHueZeroIsWhiteAndAHueWithoutTableLeavesTheOutputs)
{
    uint8_t r = 1, g = 2, b = 3, a = 4;
    HueManager::GetHueColor(0, r, g, b, a);
    EXPECT_EQ((std::array<uint8_t, 4>{r, g, b, a}), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    r = 1, g = 2, b = 3, a = 4;
    HueManager::GetHueColor(7, r, g, b, a);
    EXPECT_EQ((std::array<uint8_t, 4>{r, g, b, a}), (std::array<uint8_t, 4>{1, 2, 3, 4}));

    AddHue(SolidTestHue(7, 0x80C0B0A0u));
    ASSERT_TRUE(Load("7\n"));
    HueManager::GetHueColor(7, r, g, b, a);
    EXPECT_EQ((std::array<uint8_t, 4>{r, g, b, a}), (std::array<uint8_t, 4>{0xA0, 0xB0, 0xC0, 0x80}));
}

TEST_F(HueManagerTest, RepresentativeColourFromTheBottomRowAndRampFromTheTopRow)
{
    const HueBitmap hue = SolidTestHue(3, 0xFF0000FFu);
    AddHue(hue);
    // The same hue with its rows swapped, as number 4.
    HueBitmap swapped = hue;
    swapped.number = 4;
    std::vector<uint8_t> bytes = WriteHueBitmap(swapped);
    std::vector<uint8_t> rows(bytes.begin() + 54, bytes.end());
    std::copy(rows.begin() + 1024, rows.end(), bytes.begin() + 54);
    std::copy(rows.begin(), rows.begin() + 1024, bytes.begin() + 54 + 1024);
    m_archive.Add(qm::test::HueImageName(4), bytes);
    ASSERT_TRUE(Load("3\n4\n"));

    const HueManager::HueTable* table = HueManager::GetHueTable(3);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->representativeColour, 0xFF0000FFu);
    for (size_t i : {0u, 1u, 128u, 255u})
        EXPECT_EQ(table->colours[i], hue.ramp[i]) << i;
    EXPECT_TRUE(table->name.empty());
    ASSERT_NE(HueManager::GetHueTable(4), nullptr);
    EXPECT_NE(HueManager::GetHueTable(4)->representativeColour, 0xFF0000FFu);
    EXPECT_EQ(HueManager::GetHueTable(4)->representativeColour, hue.ramp[0]);
}

TEST(HueImageTest, OnlyA32BitBottomUpImageOf256By2WithBothRowsLoads)
{
    const std::vector<uint8_t> good = WriteHueBitmap(SolidTestHue(1, 0xFF112233u), 70);
    struct Case
    {
        const char* what;
        size_t at;
        uint32_t value;
        size_t size;
        bool loads;
    };
    for (const Case c :
         {Case{"32 bpp 256 x 2", 0, 0, good.size(), true}, Case{"24 bpp", 28, 24, good.size(), false},
          Case{"256 x 1", 22, 1, good.size(), false}, Case{"255 x 2", 18, 255, good.size(), false},
          Case{"top-down", 22, 0xFFFFFFFEu, good.size(), false},
          Case{"one byte short", 0, 0, good.size() - 1, false},
          Case{"offset past the end", 10, 0xFFFFFFF0u, good.size(), false},
          Case{"header only", 0, 0, 30, false}, Case{"shorter than the header", 0, 0, 29, false}})
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        if (c.at == 28)
        {
            bytes[28] = static_cast<uint8_t>(c.value);
            bytes[29] = 0;
        }
        else if (c.at != 0)
        {
            PutHueField32(bytes, c.at, c.value);
        }
        bytes.resize(c.size);
        HueManager::HueTable table;
        EXPECT_EQ(HueManager::ReadHueImage(bytes.data(), bytes.size(), table), c.loads);
        EXPECT_EQ(table.representativeColour, c.loads ? 0xFF112233u : 0xFFFFFFFFu);
    }
}

TEST_F(HueManagerTest, ABadImageIsSkippedAndLoadAnswersFalse)
{
    AddHue(SolidTestHue(1, 0xFF010101u));
    std::vector<uint8_t> bad = WriteHueBitmap(SolidTestHue(2, 0xFF020202u));
    bad[28] = 24;
    m_archive.Add(qm::test::HueImageName(2), bad);
    AddHue(SolidTestHue(3, 0xFF030303u));
    // Number 4 has no image at all.
    EXPECT_FALSE(Load("1\n2\n4\n3\n"));
    EXPECT_NE(HueManager::GetHueTable(1), nullptr);
    EXPECT_EQ(HueManager::GetHueTable(2), nullptr);
    EXPECT_EQ(HueManager::GetHueTable(4), nullptr);
    EXPECT_NE(HueManager::GetHueTable(3), nullptr);
    EXPECT_EQ(HueManager::GetTableCount(), 2u);
}

TEST_F(HueManagerTest, WithoutAListThereAreNoTablesAndLoadSucceeds)
{
    ASSERT_TRUE(m_archive.Mount());
    EXPECT_TRUE(HueManager::Load(false));
    EXPECT_EQ(HueManager::GetTableCount(), 0u);
}

TEST_F(HueManagerTest, ListLinesEndInAnyWayAndNamesAreReadOnlyWhenAskedFor)
{
    for (uint32_t n : {1u, 2u, 3u, 12u})
        AddHue(SolidTestHue(n, 0xFF000000u | n));
    // A heading line reads as number 0, whose image does not exist: the result is false.
    const std::string list =
        "Hue,Name\r\n1,\"Red, deep\"\r2,A name far longer than nineteen\n3\n12,Late,x\r\n";
    EXPECT_FALSE(Load(list, true));
    EXPECT_EQ(HueManager::GetTableCount(), 4u);
    EXPECT_EQ(HueManager::GetHueTable(1)->name, "Red, deep");
    EXPECT_EQ(HueManager::GetHueTable(2)->name, std::string("A name far longer than nineteen").substr(0, 19));
    EXPECT_EQ(HueManager::GetHueTable(3)->name, "");
    EXPECT_EQ(HueManager::GetHueTable(12)->name, "Late");
    EXPECT_EQ(HueManager::GetHueTable(12)->representativeColour, 0xFF00000Cu);

    HueManager::Clear();
    EXPECT_FALSE(HueManager::Load(false));
    EXPECT_EQ(HueManager::GetHueTable(1)->name, "");
}

TEST_F(HueManagerTest, ANumberListedTwiceKeepsItsLastEntry)
{
    AddHue(SolidTestHue(5, 0xFF050505u));
    ASSERT_TRUE(Load("5,first\n5,second\n", true));
    EXPECT_EQ(HueManager::GetTableCount(), 1u);
    EXPECT_EQ(HueManager::GetHueTable(5)->name, "second");
}

TEST_F(HueManagerTest, NearestHueTakesTheLowestIdOnTiesAndSkipsZeroColours)
{
    EXPECT_EQ(HueManager::FindNearestHue(10, 20, 30), 0u);
    // Hues 4 and 9 are both at distance 1 from (10, 20, 30); hue 2's colour word is zero;
    // hue 1001 is past the search.
    AddHue(SolidTestHue(2, 0x00000000u));
    AddHue(SolidTestHue(4, 0xFF1E140Bu));    // (11, 20, 30)
    AddHue(SolidTestHue(9, 0xFF1E1409u));    // (9, 20, 30)
    AddHue(SolidTestHue(6, 0xFF000000u));    // black
    AddHue(SolidTestHue(1001, 0xFF1E140Au)); // exact, but not searched
    ASSERT_TRUE(Load("2\n9\n4\n6\n1001\n"));
    EXPECT_EQ(HueManager::FindNearestHue(10, 20, 30), 4u);
    EXPECT_EQ(HueManager::FindNearestHue(0, 0, 0), 6u);
    EXPECT_EQ(HueManager::FindNearestHue(255, 255, 255), 4u);
}

TEST(HueTextureCoordinatesTest, RampsSitByBlockAndRow)
{
    struct Case
    {
        uint32_t hue;
        float u;
        float v;
    };
    for (const Case c :
         {Case{0, 0.0f, 0.0f}, Case{1500, 0.25f, 0.46484375f}, Case{1023, 0.0f, 1023.0f / 1024.0f},
          Case{1024, 0.25f, 0.0f}, Case{2500, 0.5f, 452.0f / 1024.0f}, Case{0x8001, 8.0f, 1.0f / 1024.0f}})
    {
        SCOPED_TRACE(c.hue);
        float u = -1.0f;
        float v = -1.0f;
        GetHueTextureCoordinates(c.hue, u, v);
        EXPECT_FLOAT_EQ(u, c.u);
        EXPECT_FLOAT_EQ(v, c.v);
    }
}
} // namespace
