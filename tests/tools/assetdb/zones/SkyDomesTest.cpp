// Sky dome records and the dome reader: the record and its defaults, ring lists, the background
// and fog rules, and the offsets that lead from the dome data to each variable part.
#include "tools/assetdb/zones/SkyDomes.h"
#include "tools/assetdb/zones/TextureRecords.h"

#include "assetdb/database/Database.h"
#include "assetdb/database/SourceKinds.h"
#include "tools/assetdb/character/Fixtures.h"
#include "tools/assetdb/character/XmlReading.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using CorvAssets::Database;
using tessmor::GetFloat;
using tessmor::GetInt32;

constexpr float kSkyDeg = 0.017453292f;

struct SkyXml
{
    explicit SkyXml(const char* text)
    {
        document.Parse(text);
        EXPECT_FALSE(document.Error()) << text;
    }
    const TiXmlElement* Root() const { return document.RootElement(); }
    TiXmlDocument document;
};

// The dome data followed by what the reader appended, as a record after its header would hold.
struct ReadDome
{
    ReadDome(Database& db, const char* xml) : parsed(xml)
    {
        uint8_t data[tessmor::kSkyDomeDataSize];
        tessmor::ReadSkyDome(db, data, parsed.Root(), tessmor::kSkyDomeDataSize, appended);
        bytes.assign(data, data + sizeof data);
        bytes.insert(bytes.end(), appended.begin(), appended.end());
    }
    const uint8_t* At(uint32_t offset) const { return bytes.data() + offset; }
    int32_t Int(uint32_t offset) const { return GetInt32(At(offset)); }
    float Float(uint32_t offset) const { return GetFloat(At(offset)); }
    int Short(uint32_t offset) const { return bytes[offset] | bytes[offset + 1] << 8; }

    SkyXml parsed;
    std::string appended;
    std::vector<uint8_t> bytes;
};

// The texture record a sky reader made for a file (kind 5, zone 0), or -1.
int32_t SkyTexture(Database& db, const char* file)
{
    return tessmor::GetTextureIndex(&db, file, false, CorvAssets::kKindSkies, 0);
}

TEST(SkyDomeRecords, OneRecordPerDomeSourceWithTheDefaults)
{
    Database db;
    db.SetBaseFolder();
    EXPECT_EQ(tessmor::GetSkyDomeIndex(db, false, "dawn.dome"), -1) << "no such source, none made";
    EXPECT_EQ(db.sources.size(), 0u);
    const int32_t other = db.GetSourceIndex("other", true, CorvAssets::kKindFixtures, 0, "nif");
    const int32_t dawn = tessmor::GetSkyDomeIndex(db, true, "skies\\Dawn.dome");
    const int32_t dusk = tessmor::GetSkyDomeIndex(db, true, "dusk.dome");
    EXPECT_EQ(dawn, 0);
    EXPECT_EQ(dusk, 1);
    EXPECT_EQ(tessmor::GetSkyDomeIndex(db, false, "DAWN.dome"), dawn);
    EXPECT_EQ(tessmor::GetSkyDomeCount(db), 2u);

    const uint8_t* record = db.skyDomes.Get(dusk);
    ASSERT_NE(record, nullptr);
    const int32_t duskSource = db.GetSourceIndex("dusk", false, CorvAssets::kKindSkies, 0, "dome");
    EXPECT_NE(duskSource, other);
    EXPECT_EQ(GetInt32(record), duskSource);
    for (uint32_t offset = 4; offset < 16; offset += 4)
        EXPECT_EQ(GetInt32(record + offset), 0);
    EXPECT_EQ(GetInt32(record + 16), 76);
    EXPECT_EQ(GetInt32(record + 20), 1);

    const uint8_t* dome = tessmor::GetSkyDome(db, dusk);
    ASSERT_EQ(dome, record + 24);
    EXPECT_EQ(GetInt32(dome + tessmor::kDomeIndex), 1);
    EXPECT_EQ(dome[4] | dome[5] << 8, 0) << "no light source";
    EXPECT_EQ(dome[6] | dome[7] << 8, 1) << "the background is drawn";
    EXPECT_EQ(GetInt32(dome + 8), 0);
    EXPECT_EQ(GetInt32(dome + 12), 0);
    EXPECT_EQ(GetFloat(dome + 16), 0.0f);
    EXPECT_EQ(GetFloat(dome + 20), 0.0f);
    EXPECT_EQ(GetFloat(dome + 24), 0.5f);
    EXPECT_EQ(GetFloat(dome + 28), 10000.0f);
    EXPECT_EQ(GetFloat(dome + 32), 0.1f);
    for (uint32_t offset = 36; offset < 52; offset += 4)
        EXPECT_EQ(GetInt32(dome + offset), 0);
    EXPECT_EQ(tessmor::GetSkyDome(db, 2), nullptr);
    EXPECT_EQ(tessmor::GetSkyDome(db, -1), nullptr);
    EXPECT_FALSE(tessmor::SkyDomeNeedsUpdating(db, dawn));
    EXPECT_FALSE(tessmor::RebuildSkyDome(db, dawn));
}

TEST(SkyDomeRecords, NamesAndPlaceholders)
{
    Database db;
    db.SetBaseFolder();
    const int32_t dawn = tessmor::GetSkyDomeIndex(db, true, "dawn.dome");
    db.skyDomes.Append(nullptr);
    EXPECT_STREQ(tessmor::GetSkyDomeName(db, dawn), db.GetSourceName(0));
    EXPECT_NE(std::string(tessmor::GetSkyDomeName(db, dawn)).find("dawn"), std::string::npos);
    EXPECT_STREQ(tessmor::GetSkyDomeName(db, 1), "(NULL SKY DOME REFERENCE)");
    EXPECT_STREQ(tessmor::GetSkyDomeName(db, 2), "(INVALID SKY DOME INDEX)");
    EXPECT_STREQ(tessmor::GetSkyDomeName(db, -1), "(INVALID SKY DOME INDEX)");
}

TEST(ColourRings, EqualElevationsKeepOneRingAndTheListIsSorted)
{
    SkyXml xml("<rings>"
               "<ring elevation='10'><near h='0.1' s='0.2' l='0.3' a='0.4'/></ring>"
               "<ring elevation='10'><near h='0.9' s='0.9' l='0.9' a='0.9'/></ring>"
               "<ring elevation='5'><far r='0' g='0' b='0'/></ring>"
               "<other elevation='1'/>"
               "</rings>");
    uint8_t pair[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::string out = "xy";
    tessmor::ReadColourRings(xml.Root(), pair, 1234, out);
    EXPECT_EQ(GetInt32(pair), 2);
    EXPECT_EQ(GetInt32(pair + 4), 1234);
    ASSERT_EQ(out.size(), 2u + 2 * tessmor::kColourRingSize) << "appended after what was there";
    const auto* first = reinterpret_cast<const uint8_t*>(out.data() + 2);
    const uint8_t* second = first + tessmor::kColourRingSize;
    EXPECT_FLOAT_EQ(GetFloat(first), 5 * kSkyDeg);
    EXPECT_FLOAT_EQ(GetFloat(second), 10 * kSkyDeg);
    // The 5-degree ring: no near child gives the reader's default; far is black.
    EXPECT_EQ(GetFloat(first + 4), 0.0f);
    EXPECT_EQ(GetFloat(first + 12), 1.0f);
    EXPECT_EQ(GetFloat(first + 16), 1.0f);
    EXPECT_EQ(GetFloat(first + 28), 0.0f) << "far luminance";
    // The kept 10-degree ring is the first of the two.
    EXPECT_FLOAT_EQ(GetFloat(second + 4), 0.1f);
    EXPECT_FLOAT_EQ(GetFloat(second + 16), 0.4f);
}

TEST(ColourRings, ARingWithoutElevationIsAllZeroAndNoElementGivesNoList)
{
    SkyXml xml("<rings><ring><near h='0.5' s='0.5' l='0.5'/></ring></rings>");
    uint8_t pair[8] = {};
    std::string out;
    tessmor::ReadColourRings(xml.Root(), pair, 9, out);
    EXPECT_EQ(GetInt32(pair), 1);
    ASSERT_EQ(out.size(), tessmor::kColourRingSize);
    EXPECT_EQ(out, std::string(tessmor::kColourRingSize, '\0'));

    uint8_t none[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    std::string untouched = "keep";
    tessmor::ReadColourRings(nullptr, none, 9, untouched);
    EXPECT_EQ(GetInt32(none), 0);
    EXPECT_EQ(GetInt32(none + 4), 0);
    SkyXml empty("<rings/>");
    tessmor::ReadColourRings(empty.Root(), none, 9, untouched);
    EXPECT_EQ(GetInt32(none + 4), 0) << "no ring, no offset";
    EXPECT_EQ(untouched, "keep");
}

TEST(ColourRings, NanElevationsSortLastAsOneRing)
{
    SkyXml xml("<rings><ring elevation='nan'/><ring elevation='3'/><ring elevation='NAN'/>"
               "<ring elevation='-2'/></rings>");
    uint8_t pair[8] = {};
    std::string out;
    tessmor::ReadColourRings(xml.Root(), pair, 0, out);
    ASSERT_EQ(GetInt32(pair), 3);
    const auto* rings = reinterpret_cast<const uint8_t*>(out.data());
    EXPECT_FLOAT_EQ(GetFloat(rings), -2 * kSkyDeg);
    EXPECT_FLOAT_EQ(GetFloat(rings + 36), 3 * kSkyDeg);
    EXPECT_TRUE(std::isnan(GetFloat(rings + 72)));
}

TEST(SkyDomeReader, TheBackgroundIsDrawnOnlyWithRingsUnlessDrawIsZero)
{
    struct Case
    {
        const char* xml;
        int rings;
        int draw;
    };
    const Case cases[] = {
        {"<dome><background draw='0'><ring elevation='1'/></background></dome>", 1, 0},
        {"<dome><background draw='2'><ring elevation='1'/></background></dome>", 1, 1},
        {"<dome><background><ring elevation='1'/><ring elevation='2'/></background></dome>", 2, 1},
        {"<dome><background draw='1'/></dome>", 0, 0},
        {"<dome/>", 0, 0},
    };
    for (const Case& c : cases)
    {
        Database scratch;
        ReadDome dome(scratch, c.xml);
        EXPECT_EQ(dome.Int(tessmor::kDomeRingPair), c.rings) << c.xml;
        EXPECT_EQ(dome.Short(tessmor::kDomeDrawBackground), c.draw) << c.xml;
        if (c.rings > 0)
        {
            EXPECT_EQ(dome.Int(tessmor::kDomeRingPair + 4), 52 - 8) << "rings right after the dome data";
            EXPECT_FLOAT_EQ(dome.Float(8 + dome.Int(12)), 1 * kSkyDeg);
        }
    }
}

TEST(SkyDomeReader, FogRangeAndDepthAreClamped)
{
    struct Case
    {
        const char* range;
        float far;
        float depth;
    };
    const Case cases[] = {
        {"<range far='5' depth='0'/>", 10.0f, 0.001f},
        {"<range far='200000' depth='-3'/>", 100000.0f, 0.001f},
        {"<range far='2500' depth='0.25'/>", 2500.0f, 0.25f},
        {"<range far='nan' depth='nan'/>", 10.0f, 0.001f},
        {"<range/>", 10000.0f, 0.1f},
        {"", 10000.0f, 0.1f},
    };
    for (const Case& c : cases)
    {
        const std::string xml =
            std::string("<dome><fog><color h='0.2' s='0.3' l='0.4'/>") + c.range + "</fog></dome>";
        Database scratch;
        ReadDome dome(scratch, xml.c_str());
        EXPECT_EQ(dome.Float(tessmor::kDomeFogRange), c.far) << xml;
        EXPECT_EQ(dome.Float(tessmor::kDomeFogDepth), c.depth) << xml;
        EXPECT_FLOAT_EQ(dome.Float(tessmor::kDomeFogColour + 8), 0.4f);
    }
    Database scratch;
    ReadDome noColour(scratch, "<dome><fog/></dome>");
    EXPECT_EQ(noColour.Float(tessmor::kDomeFogColour + 8), 1.0f) << "a fog without colour is white";
    ReadDome noFog(scratch, "<dome/>");
    EXPECT_EQ(noFog.Float(tessmor::kDomeFogColour + 8), 0.5f);
}

TEST(SkyDomeReader, EachLayersRingsAreFoundFromItsRingPair)
{
    Database db;
    db.SetBaseFolder();
    ReadDome dome(db, "<dome lightsource='Moon'>"
                      "<background><ring elevation='2'/></background>"
                      "<cloudlayer><texture file='high.dds'/><altitude height='900'/>"
                      "<velocity x='1.5' y='-2' rotation='90'/><tiling width='300'/>"
                      "<colors><ring elevation='20'/><ring elevation='10'/></colors></cloudlayer>"
                      "<cloudlayer><texture file=''/><colors><ring elevation='30'/></colors></cloudlayer>"
                      "</dome>");
    EXPECT_EQ(dome.Short(tessmor::kDomeLightSource), 2);
    EXPECT_EQ(dome.Int(tessmor::kDomeLayerCount), 2);
    const int32_t layers = dome.Int(tessmor::kDomeLayerOffset);
    EXPECT_EQ(layers, 52 + 36) << "after the background ring";
    const uint32_t layer0 = static_cast<uint32_t>(layers);
    const uint32_t layer1 = layer0 + tessmor::kCloudLayerSize;
    EXPECT_EQ(dome.Int(layer0 + 24), 2);
    EXPECT_EQ(dome.Int(layer0 + 28), 40);
    EXPECT_EQ(dome.Int(layer1 + 24), 1);
    EXPECT_EQ(dome.Int(layer1 + 28), 80);
    EXPECT_FLOAT_EQ(dome.Float(layer0 + 24 + 40), 10 * kSkyDeg);
    EXPECT_FLOAT_EQ(dome.Float(layer0 + 24 + 40 + 36), 20 * kSkyDeg);
    EXPECT_FLOAT_EQ(dome.Float(layer1 + 24 + 80), 30 * kSkyDeg);

    EXPECT_EQ(dome.Int(layer0), SkyTexture(db, "high.dds"));
    EXPECT_GE(dome.Int(layer0), 0) << "the layer's texture record is made";
    EXPECT_EQ(tessmor::GetTextureCount(&db), 1u) << "an empty file is not looked up";
    EXPECT_EQ(dome.Float(layer0 + 4), 900.0f);
    EXPECT_EQ(dome.Float(layer0 + 8), 300.0f);
    EXPECT_EQ(dome.Float(layer0 + 12), 1.5f);
    EXPECT_EQ(dome.Float(layer0 + 16), -2.0f);
    EXPECT_FLOAT_EQ(dome.Float(layer0 + 20), 90 * kSkyDeg);
    EXPECT_EQ(dome.Int(layer1), -1);
    EXPECT_EQ(dome.Float(layer1 + 4), 1000.0f);
    EXPECT_EQ(dome.Float(layer1 + 8), 1000.0f);

    EXPECT_EQ(dome.Int(tessmor::kDomeObjectCount), 0);
    EXPECT_EQ(dome.Int(tessmor::kDomeObjectOffset), static_cast<int32_t>(dome.bytes.size()));
}

TEST(SkyDomeReader, ObjectsTrackSpritesAndModels)
{
    Database db;
    db.SetBaseFolder();
    ReadDome dome(
        db,
        "<dome><cloudlayer/>"
        "<object track='SUN' afterclouds='1'><sprite file='sun.dds'/><color h='0.1' s='0.2' l='0.3' a='0.4'/>"
        "<size degrees='2'/><offset x='10' y='-5'/></object>"
        "<object track='comet' afterclouds='0'><model file='Comet.nif'/></object>"
        "<object track='moon'><sprite/></object>"
        "</dome>");
    EXPECT_EQ(dome.Int(tessmor::kDomeObjectCount), 3);
    const auto first = static_cast<uint32_t>(dome.Int(tessmor::kDomeObjectOffset));
    EXPECT_EQ(first, 52u + 32u);
    ASSERT_EQ(dome.bytes.size(), first + 3 * tessmor::kSkyObjectSize);

    const uint8_t* sun = dome.At(first);
    EXPECT_EQ(sun[0], 1) << "track compared without case";
    EXPECT_EQ(sun[1], 0) << "sprite";
    EXPECT_EQ(sun[2], 1);
    EXPECT_EQ(GetInt32(sun + 4), SkyTexture(db, "sun.dds"));
    EXPECT_GE(GetInt32(sun + 4), 0) << "the sprite's texture record is made";
    EXPECT_FLOAT_EQ(GetFloat(sun + 8), 0.1f);
    EXPECT_FLOAT_EQ(GetFloat(sun + 20), 0.4f);
    EXPECT_FLOAT_EQ(GetFloat(sun + 24), 2 * kSkyDeg);
    EXPECT_FLOAT_EQ(GetFloat(sun + 28), 10 * kSkyDeg);
    EXPECT_FLOAT_EQ(GetFloat(sun + 32), -5 * kSkyDeg);

    const uint8_t* comet = sun + tessmor::kSkyObjectSize;
    EXPECT_EQ(comet[0], 0) << "an unknown track is none";
    EXPECT_EQ(comet[1], 1) << "model";
    EXPECT_EQ(comet[2], 0);
    EXPECT_EQ(GetInt32(comet + 4), tessmor::GetFixtureIndex(&db, false, CorvAssets::kKindSkies, "comet.nif"));
    EXPECT_GE(GetInt32(comet + 4), 0) << "the model's fixture record is made";
    EXPECT_EQ(GetFloat(comet + 16), 1.0f) << "default colour";
    EXPECT_EQ(GetFloat(comet + 20), 1.0f);
    EXPECT_FLOAT_EQ(GetFloat(comet + 24), 0.1f);

    const uint8_t* moon = comet + tessmor::kSkyObjectSize;
    EXPECT_EQ(moon[0], 2);
    EXPECT_EQ(GetInt32(moon + 4), -1) << "a sprite without a file";
    EXPECT_EQ(tessmor::GetTextureCount(&db), 1u);
}

TEST(SkyDomeReader, NoElementLeavesTheDefaults)
{
    uint8_t data[tessmor::kSkyDomeDataSize];
    std::memset(data, 0xAB, sizeof data);
    std::string out;
    Database db;
    tessmor::ReadSkyDome(db, data, nullptr, 52, out);
    uint8_t expected[tessmor::kSkyDomeDataSize];
    tessmor::ClearSkyDome(expected, -1);
    EXPECT_EQ(std::memcmp(data, expected, sizeof data), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(GetInt32(data), -1);
}
} // namespace
