// Sky lights, posts and schedules: the records, the light targets' fill-in, colour fallbacks,
// times of day and the schedule's sorted entries.
#include "tools/assetdb/zones/SkyLights.h"

#include "assetdb/database/Database.h"
#include "assetdb/database/SourceKinds.h"
#include "tools/assetdb/character/XmlReading.h"
#include "tools/assetdb/zones/SkyDomes.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using CorvAssets::Database;
using tessmor::GetFloat;
using tessmor::GetInt32;

struct LightXml
{
    explicit LightXml(const std::string& text)
    {
        document.Parse(text.c_str());
        EXPECT_FALSE(document.Error()) << text;
    }
    const TiXmlElement* Root() const { return document.RootElement(); }
    TiXmlDocument document;
};

const uint8_t* SkyLightSet(const uint8_t* light, int target)
{
    return light + tessmor::kLightSets + target * tessmor::kLightSetSize;
}

std::vector<float> LightColour(const uint8_t* at)
{
    return {GetFloat(at), GetFloat(at + 4), GetFloat(at + 8)};
}

TEST(SkyLightRecords, EachKindHasItsOwnRecordsAndDefaults)
{
    Database db;
    db.SetBaseFolder();
    EXPECT_EQ(tessmor::GetSkyLightIndex(db, false, "noon.light"), -1);
    EXPECT_EQ(tessmor::GetSkyPostIndex(db, false, "noon.post"), -1);
    const int32_t noon = tessmor::GetSkyLightIndex(db, true, "noon.light");
    const int32_t night = tessmor::GetSkyLightIndex(db, true, "night.light");
    const int32_t haze = tessmor::GetSkyPostIndex(db, true, "noon.post");
    EXPECT_EQ(noon, 0);
    EXPECT_EQ(night, 1);
    EXPECT_EQ(haze, 0) << "posts count on their own";
    EXPECT_EQ(tessmor::GetSkyLightIndex(db, false, "NOON.light"), noon);
    EXPECT_EQ(tessmor::GetSkyLightCount(db), 2u);
    EXPECT_EQ(tessmor::GetSkyPostCount(db), 1u);

    EXPECT_EQ(tessmor::GetSkyScheduleIndex(db, "summer.day"), -1) << "a schedule's source is never made";
    EXPECT_EQ(tessmor::GetSkyScheduleCount(db), 0u);
    ASSERT_GE(db.GetSourceIndex("summer", true, CorvAssets::kKindSkies, 0, "day"), 0);
    EXPECT_EQ(tessmor::GetSkyScheduleIndex(db, "summer.day"), 0);
    EXPECT_EQ(tessmor::GetSkyScheduleIndex(db, "Summer.day"), 0);
    EXPECT_EQ(tessmor::GetSkyScheduleCount(db), 1u);

    struct Sizes
    {
        const uint8_t* record;
        int32_t size;
    };
    for (const Sizes& s : {Sizes{db.skyLights.Get(night), 308}, Sizes{db.skyPosts.Get(haze), 28},
                           Sizes{db.skySchedules.Get(0), 48}})
    {
        ASSERT_NE(s.record, nullptr);
        EXPECT_EQ(GetInt32(s.record + 16), s.size);
        EXPECT_EQ(GetInt32(s.record + 20), 1);
        EXPECT_EQ(GetInt32(s.record + 4) | GetInt32(s.record + 8) | GetInt32(s.record + 12), 0);
        EXPECT_GE(GetInt32(s.record), 0);
        EXPECT_EQ(GetInt32(s.record + 24), s.size == 308 ? 1 : 0) << "the record's own index";
    }

    const uint8_t* light = tessmor::GetSkyLight(db, night);
    ASSERT_EQ(light, db.skyLights.Get(night) + 24);
    EXPECT_EQ(GetInt32(light + tessmor::kLightSource), 1) << "the sun";
    const int32_t pooled = db.InternString("default");
    for (int target = 0; target < 3; ++target)
    {
        const uint8_t* set = SkyLightSet(light, target);
        EXPECT_EQ(LightColour(set + tessmor::kSetAmbientBase), (std::vector<float>{0, 0, 1}));
        EXPECT_EQ(LightColour(set + tessmor::kSetAmbientSky), (std::vector<float>{0, 0, 0}));
        EXPECT_EQ(GetFloat(set + tessmor::kSetRimAngle), 0.0f);
        EXPECT_EQ(GetInt32(set + tessmor::kSetPointName), pooled);
        EXPECT_EQ(LightColour(set + tessmor::kSetPointSpecular), (std::vector<float>{0, 0, 1}));
    }
    EXPECT_STREQ(db.GetString(pooled), "default");

    const uint8_t* schedule = tessmor::GetSkySchedule(db, 0);
    ASSERT_NE(schedule, nullptr);
    EXPECT_EQ(GetFloat(schedule + tessmor::kScheduleDayBias), 0.25f);
    EXPECT_EQ(GetInt32(tessmor::GetSkyPost(db, haze)), 0);
    EXPECT_EQ(tessmor::GetSkyPost(db, 1), nullptr);
    EXPECT_EQ(tessmor::GetSkyLight(db, -1), nullptr);
    EXPECT_FALSE(tessmor::RebuildSkyLight(db, noon));
    EXPECT_FALSE(tessmor::RebuildSkySchedule(db, 0));
    EXPECT_FALSE(tessmor::SkyPostNeedsUpdating(db, haze));
}

TEST(SkyLightRecords, NamesAndPlaceholdersOfEachKind)
{
    Database db;
    db.SetBaseFolder();
    tessmor::GetSkyLightIndex(db, true, "noon.light");
    tessmor::GetSkyPostIndex(db, true, "haze.post");
    db.GetSourceIndex("summer", true, CorvAssets::kKindSkies, 0, "day");
    tessmor::GetSkyScheduleIndex(db, "summer.day");
    db.skyLights.Append(nullptr);
    db.skyPosts.Append(nullptr);
    db.skySchedules.Append(nullptr);

    struct Kind
    {
        const char* (*name)(Database&, int32_t);
        const char* source;
        const char* word;
    };
    const Kind kinds[] = {{&tessmor::GetSkyLightName, "noon", "LIGHT"},
                          {&tessmor::GetSkyPostName, "haze", "POST"},
                          {&tessmor::GetSkyScheduleName, "summer", "SCHEDULE"}};
    for (const Kind& kind : kinds)
    {
        EXPECT_NE(std::string(kind.name(db, 0)).find(kind.source), std::string::npos) << kind.word;
        EXPECT_EQ(std::string(kind.name(db, 1)), std::string("(NULL SKY ") + kind.word + " REFERENCE)");
        EXPECT_EQ(std::string(kind.name(db, 2)), std::string("(INVALID SKY ") + kind.word + " INDEX)");
        EXPECT_EQ(std::string(kind.name(db, -5)), std::string("(INVALID SKY ") + kind.word + " INDEX)");
    }
}

// Each light child is told apart by its ambient base hue.
std::string TargetLight(const char* target, float hue)
{
    std::string attribute = target != nullptr ? std::string(" target='") + target + "'" : "";
    return "<light" + attribute + "><ambient><base h='" + std::to_string(hue) +
           "' s='0' l='1'/></ambient></light>";
}

TEST(SkyLightReader, MissingTargetsBorrowFromTheOthers)
{
    struct Case
    {
        std::string lights;
        float terrain;
        float fixtures;
        float objects;
    };
    const Case cases[] = {
        {TargetLight("terrain", 0.1f), 0.1f, 0.1f, 0.1f},
        {TargetLight("terrain", 0.1f) + TargetLight("objects", 0.3f), 0.1f, 0.1f, 0.3f},
        {TargetLight("OBJECTS", 0.3f), 0.3f, 0.3f, 0.3f},
        {TargetLight("Fixtures", 0.2f), 0.2f, 0.2f, 0.2f},
        {TargetLight("sky", 0.5f) + TargetLight(nullptr, 0.6f), 0.6f, 0.6f, 0.6f},
        {TargetLight("terrain", 0.1f) + TargetLight("terrain", 0.4f) + TargetLight("fixtures", 0.2f), 0.4f,
         0.2f, 0.2f},
        {TargetLight("objects", 0.3f) + TargetLight("terrain", 0.1f) + TargetLight(nullptr, 0.9f), 0.1f, 0.1f,
         0.3f},
    };
    Database db;
    for (const Case& c : cases)
    {
        LightXml xml("<sky lightsource='moon'>" + c.lights + "</sky>");
        uint8_t light[tessmor::kSkyLightDataSize];
        tessmor::ReadSkyLight(db, light, xml.Root());
        EXPECT_EQ(GetInt32(light), -1);
        EXPECT_EQ(GetInt32(light + tessmor::kLightSource), 2);
        EXPECT_FLOAT_EQ(GetFloat(SkyLightSet(light, tessmor::kLightTerrain)), c.terrain) << c.lights;
        EXPECT_FLOAT_EQ(GetFloat(SkyLightSet(light, tessmor::kLightFixtures)), c.fixtures) << c.lights;
        EXPECT_FLOAT_EQ(GetFloat(SkyLightSet(light, tessmor::kLightObjects)), c.objects) << c.lights;
    }
}

TEST(SkyLightReader, ColoursAndTheirFallbacks)
{
    Database db;
    LightXml xml(
        "<sky><light target='terrain'>"
        "<ambient><base h='0.1' s='0.2' l='0.3'/><rim degrees='30' h='0.4' s='0.5' l='0.6'/></ambient>"
        "<directional><diffuse h='0.7' s='0.8' l='0.9'/><specular r='1' g='0.5'/></directional>"
        "<point><diffuse r='1' g='0' b='0'/><specular h='0.25' s='0.5' l='0.75'/></point>"
        "</light><light target='fixtures'><ambient><rim degrees='0' h='0.4' s='0.5' l='0.6'/></ambient>"
        "<point/></light></sky>");
    uint8_t light[tessmor::kSkyLightDataSize];
    tessmor::ReadSkyLight(db, light, xml.Root());
    EXPECT_EQ(GetInt32(light + tessmor::kLightSource), 0) << "no light source attribute";

    const uint8_t* terrain = SkyLightSet(light, tessmor::kLightTerrain);
    EXPECT_FLOAT_EQ(GetFloat(terrain + tessmor::kSetAmbientBase + 8), 0.3f);
    EXPECT_EQ(LightColour(terrain + tessmor::kSetAmbientSky), (std::vector<float>{0, 0, 1}))
        << "an ambient without sky reads the reader's default";
    EXPECT_FLOAT_EQ(GetFloat(terrain + tessmor::kSetAmbientRim + 4), 0.5f);
    EXPECT_FLOAT_EQ(GetFloat(terrain + tessmor::kSetRimAngle), 30 * tessmor::kSkyDegreesToRadians);
    EXPECT_EQ(LightColour(terrain + tessmor::kSetDirectionalSpecular),
              LightColour(terrain + tessmor::kSetDirectionalDiffuse))
        << "a specular of red and green only is the diffuse";
    EXPECT_FLOAT_EQ(GetFloat(terrain + tessmor::kSetDirectionalDiffuse), 0.7f);
    EXPECT_FLOAT_EQ(GetFloat(terrain + tessmor::kSetPointDiffuse + 4), 1.0f) << "red is saturated";
    EXPECT_FLOAT_EQ(GetFloat(terrain + tessmor::kSetPointSpecular + 8), 0.75f);
    EXPECT_EQ(GetInt32(terrain + tessmor::kSetPointName), db.InternString("default"));

    const uint8_t* fixtures = SkyLightSet(light, tessmor::kLightFixtures);
    EXPECT_EQ(LightColour(fixtures + tessmor::kSetAmbientRim), (std::vector<float>{0, 0, 0}))
        << "a rim of 0 degrees";
    EXPECT_EQ(GetFloat(fixtures + tessmor::kSetRimAngle), 0.0f);
    EXPECT_EQ(LightColour(fixtures + tessmor::kSetDirectionalDiffuse), (std::vector<float>{0, 0, 0}))
        << "no directional child: all zero";
    EXPECT_EQ(LightColour(fixtures + tessmor::kSetPointSpecular), (std::vector<float>{0, 0, 1}));
}

TEST(SkyLightReader, NoElementLeavesTheDefaults)
{
    Database db;
    uint8_t light[tessmor::kSkyLightDataSize];
    tessmor::ReadSkyLight(db, light, nullptr);
    uint8_t expected[tessmor::kSkyLightDataSize];
    tessmor::ClearSkyLight(db, expected, -1);
    EXPECT_EQ(std::memcmp(light, expected, sizeof light), 0);
    EXPECT_EQ(GetInt32(light + tessmor::kLightSource), 1);
}

TEST(ScheduleTimes, HoursAndMinutesBecomeAFractionOfTheDay)
{
    // Worked in single precision, step by step, as the reader works them.
    struct Case
    {
        double hhmm;
        float day;
    };
    const Case cases[] = {{1830, 0.77083337f}, {615, 0.26041669f}, {2400, 0.0f}, {-30, 0.97916669f},
                          {0, 0.0f},           {1200, 0.5f},       {3000, 0.25f}};
    for (const Case& c : cases)
        EXPECT_EQ(tessmor::ScheduleTimeOfDay(c.hhmm), c.day) << c.hhmm;
    for (double t : {-0.0000001, -2400.5, 1e30, -1e30, std::nan(""), HUGE_VAL})
    {
        const float day = tessmor::ScheduleTimeOfDay(t);
        EXPECT_GE(day, 0.0f) << t;
        EXPECT_LT(day, 1.0f) << t;
    }
    EXPECT_EQ(tessmor::ScheduleTimeOfDay(std::nan("")), 0.0f) << "not a time: the start of the day";
    EXPECT_EQ(tessmor::ScheduleTimeOfDay(-0.00001), 0.0f) << "a day a hair short of midnight rounds up to it";
}

TEST(SkyScheduleReader, EntriesOfKnownKindsSortedByTime)
{
    Database db;
    db.SetBaseFolder();
    LightXml xml("<day>"
                 "<ecliptic inclination='23.5' elevation='-10' daybias='0.4'/>"
                 "<DOME file='storm.dome' time='1830'/>"
                 "<light file='noon.light' time='1200'/>"
                 "<Post file='haze.post' time='615'/>"
                 "<sky file='dawn.dome' time='-30'/>"
                 "<dome time='100'/>"
                 "<cloud file='x.dome' time='300'/>"
                 "<light file='late.light' time='soon'/>"
                 "</day>");
    uint8_t schedule[tessmor::kSkyScheduleDataSize];
    std::string out = "ab";
    tessmor::ReadSkySchedule(db, schedule, xml.Root(), 777, out);
    EXPECT_EQ(GetInt32(schedule), -1);
    EXPECT_FLOAT_EQ(GetFloat(schedule + tessmor::kScheduleInclination), 23.5f * 0.017453292f);
    EXPECT_FLOAT_EQ(GetFloat(schedule + tessmor::kScheduleElevation), -10.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(GetFloat(schedule + tessmor::kScheduleDayBias), 0.4f);
    EXPECT_EQ(GetInt32(schedule + tessmor::kScheduleEntryCount), 5);
    EXPECT_EQ(GetInt32(schedule + tessmor::kScheduleEntryOffset), 777);
    ASSERT_EQ(out.size(), 2u + 5 * tessmor::kScheduleEntrySize);

    struct Entry
    {
        int32_t kind;
        int32_t index;
        float time;
    };
    const Entry expected[] = {
        {tessmor::kScheduleLight, tessmor::GetSkyLightIndex(db, false, "late.light"), 0.0f},
        {tessmor::kSchedulePost, tessmor::GetSkyPostIndex(db, false, "haze.post"), 0.260417f},
        {tessmor::kScheduleLight, tessmor::GetSkyLightIndex(db, false, "noon.light"), 0.5f},
        {tessmor::kScheduleDome, tessmor::GetSkyDomeIndex(db, false, "storm.dome"), 0.770833f},
        {tessmor::kScheduleDome, tessmor::GetSkyDomeIndex(db, false, "dawn.dome"), 0.979167f},
    };
    const auto* entries = reinterpret_cast<const uint8_t*>(out.data() + 2);
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const uint8_t* entry = entries + i * tessmor::kScheduleEntrySize;
        EXPECT_EQ(GetInt32(entry), expected[i].kind) << i;
        EXPECT_GE(expected[i].index, 0) << "the entry's record is made";
        EXPECT_EQ(GetInt32(entry + 4), expected[i].index) << i;
        EXPECT_NEAR(GetFloat(entry + 8), expected[i].time, 1e-6) << i;
    }
    EXPECT_EQ(tessmor::GetSkyDomeIndex(db, false, "x.dome"), -1) << "an unknown element names no source";
    EXPECT_EQ(tessmor::GetSkyDomeCount(db), 2u);
}

TEST(SkyScheduleReader, NoElementOrNoEntriesLeaveTheDefaults)
{
    Database db;
    uint8_t schedule[tessmor::kSkyScheduleDataSize];
    std::string out;
    tessmor::ReadSkySchedule(db, schedule, nullptr, 5, out);
    EXPECT_EQ(GetInt32(schedule + tessmor::kScheduleEntryOffset), 0);
    EXPECT_EQ(GetFloat(schedule + tessmor::kScheduleDayBias), 0.25f);
    LightXml xml("<day><ecliptic inclination='high' daybias='0.5x'/><dome/></day>");
    tessmor::ReadSkySchedule(db, schedule, xml.Root(), 5, out);
    EXPECT_EQ(GetFloat(schedule + tessmor::kScheduleInclination), 0.0f) << "not a number";
    EXPECT_EQ(GetFloat(schedule + tessmor::kScheduleDayBias), 0.5f) << "a number followed by text";
    EXPECT_EQ(GetInt32(schedule + tessmor::kScheduleEntryCount), 0);
    EXPECT_EQ(GetInt32(schedule + tessmor::kScheduleEntryOffset), 5);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(db.sources.size(), 0u);
}
} // namespace
