// Region files read into region records: the section scan with its gaps, the keys and their
// defaults, the sound lines with their pairs, the sound-type and filter lists, the shape lines with
// the pivot rule, and the model bindings of dynamic files.
#include "audio/regions/RegionFile.h"
#include "audio/filters/FilterManager.h"
#include "audio/regions/SoundRegion.h"
#include "core/text/HashString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace CorvAudio
{
namespace
{

std::vector<SoundRegion> Parse(const std::string& text, RegionFileKind kind = RegionFileKind::kZone)
{
    std::vector<SoundRegion> regions;
    ParseRegionText(text.data(), text.size(), kind, regions);
    return regions;
}

TEST(RegionFileTest, SectionsAreFoundByNumberWithOrWithoutALeadingZeroAndGapsDoNotStopTheScan)
{
    const std::vector<SoundRegion> regions = Parse("[soundregion0]\nsound_type=2\n[SoundRegion05]\n["
                                                   "soundregion7]\nzone_wide_sounds=1\n[soundregion9x]\n");
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0].number, 0);
    EXPECT_EQ(regions[1].number, 5);
    EXPECT_EQ(regions[2].number, 7);
    EXPECT_EQ(regions[0].soundType, 2);
    EXPECT_EQ(regions[1].soundType, 1) << "the default";
    EXPECT_EQ(regions[2].zoneWide, 1);
    EXPECT_EQ(regions[1].dynamicNumber, -1);
    EXPECT_EQ(regions[1].maxShapeInstances, 6);
    EXPECT_EQ(regions[1].fadeIn, 3);
    EXPECT_EQ(regions[1].indoorOutdoorFade, -1);
}

TEST(RegionFileTest, KeysFillTheRegion)
{
    const std::vector<SoundRegion> regions =
        Parse("[soundregion1]\nfade_time_default=4\nfade_in_time_default = 2 ; quick\nslide_sounds=1\n"
              "max_shape_instances=2\nrecurrence=3\nallow_multiple_streams=5\nmin_trigger_time=2.5\n"
              "fade_time_indoor_outdoor=8\nforce_indoor_flag=1\nFORCE_OUTDOOR_FLAG=0\n");
    ASSERT_EQ(regions.size(), 1u);
    const SoundRegion& r = regions[0];
    EXPECT_EQ(r.fadeIn, 2);
    EXPECT_EQ(r.fadeOut, 4);
    EXPECT_EQ(r.slideSounds, 1);
    EXPECT_EQ(r.maxShapeInstances, 2);
    EXPECT_EQ(r.recurrence, 3);
    EXPECT_TRUE(r.allowMultipleStreams);
    EXPECT_EQ(r.minTriggerTimeMs, 2500);
    EXPECT_EQ(r.indoorOutdoorFade, 8);
    EXPECT_TRUE(r.forceIndoor);
    EXPECT_FALSE(r.forceOutdoor);
    EXPECT_EQ(r.startCount, 0);
}

TEST(RegionFileTest, SoundLinesEndAtTheFirstMissingNumber)
{
    const std::vector<SoundRegion> regions = Parse("[soundregion0]\nsound0=wind,10-20,0.5,0,0\n"
                                                   "sound2=rain,1,1,0,0\n");
    ASSERT_EQ(regions.size(), 1u);
    ASSERT_EQ(regions[0].sounds.size(), 1u);
    EXPECT_EQ(regions[0].sounds[0].name, "wind");
    EXPECT_EQ(regions[0].sounds[0].handle, 0) << "zone files resolve names when the zone is current";
    EXPECT_TRUE(regions[0].sounds[0].enabled);

    const std::vector<SoundRegion> padded = Parse("[soundregion0]\nsound00=a,1,1,0,0\nsound1=b,1,1,0,"
                                                  "0\nsound02=c,1,1,0,0\nsound3=,1,1,0,0\nsound4=e,x,1,0,0\n"
                                                  "sound5=f,1,1,x,0\nsound6=g h,1,1,0,0\n");
    ASSERT_EQ(padded.size(), 1u);
    std::vector<std::string> names;
    for (const RegionSound& sound : padded[0].sounds)
    {
        names.push_back(sound.name);
        EXPECT_EQ(sound.index, static_cast<int32_t>(names.size()) - 1);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "gh"})) << "failing lines are skipped";
}

TEST(RegionFileTest, PairsKeepOnlyDigitsAndFullStops)
{
    const struct
    {
        const char* interval;
        const char* volume;
        float intervalMin;
        float intervalRange;
        float volumeMin;
        float volumeRange;
    } cases[] = {
        {"5", "0.2", 5, 0, 0.2f, 0},
        {"5", "0.2-0.8", 5, 0, 0.2f, 0.6f},
        {"5", "-0.5", 5, 0, 0.5f, 0},
        {"10 20", "1", 1020, 0, 1, 0},
        {"10/20", "0.5 / 0.9", 10, 10, 0.5f, 0.4f},
        {"1-2", "0.5-3", 1, 1, 0.5f, 0.5f}, // volumes are clamped to 0..1
        {"0", "\"0.1,0.3\"", 0, 0, 0.1f, 0.2f},
    };
    for (const auto& c : cases)
    {
        const std::string text =
            std::string("[soundregion0]\nsound0=hum,") + c.interval + "," + c.volume + ",2200,600\n";
        const std::vector<SoundRegion> regions = Parse(text);
        ASSERT_EQ(regions.size(), 1u);
        ASSERT_EQ(regions[0].sounds.size(), 1u) << text;
        const RegionSound& sound = regions[0].sounds[0];
        EXPECT_FLOAT_EQ(sound.intervalMin, c.intervalMin) << text;
        EXPECT_FLOAT_EQ(sound.intervalRange, c.intervalRange) << text;
        EXPECT_FLOAT_EQ(sound.volumeMin, c.volumeMin) << text;
        EXPECT_NEAR(sound.volumeRange, c.volumeRange, 1e-6f) << text;
        RegionSound drawn = sound;
        SoundRegion::DrawSound(drawn);
        EXPECT_GE(drawn.volume, sound.volumeMin);
        EXPECT_LE(drawn.volume, sound.volumeMin + sound.volumeRange);
        EXPECT_GE(drawn.nextInterval, sound.intervalMin);
        EXPECT_LE(drawn.nextInterval, sound.intervalMin + sound.intervalRange);
        EXPECT_EQ(sound.timeFrom, 2200);
        EXPECT_EQ(sound.timeTo, 600);
    }
}

TEST(RegionFileTest, SoundTypeFadesTakeTheFadeOutAsReadForABareType)
{
    const struct
    {
        const char* keys;
        std::map<int32_t, int32_t> fades;
    } cases[] = {
        {"fade_on_sound_types=4\nfade_out_time_default=7\n", {{4, 7}}},
        {"fade_on_sound_types=4\nfade_time_default=10\n", {{4, 3}}},
        {"fade_on_sound_types=4 9,\"5 2\",4 1\n", {{4, 9}, {5, 2}}},
        {"fade_on_sound_types=\n", {}},
    };
    for (const auto& c : cases)
    {
        const std::vector<SoundRegion> regions = Parse(std::string("[soundregion0]\n") + c.keys);
        ASSERT_EQ(regions.size(), 1u);
        EXPECT_EQ(regions[0].fadeOnSoundTypes, c.fades) << c.keys;
    }
}

TEST(RegionFileTest, IndoorAndOutdoorListsHoldDisableNumbersAndKnownFilters)
{
    FilterManager filters;
    const std::string definitions =
        "!,Low-Pass Filter\n,Muffle,800,30,10,1,0\n!,Room Reverb\n,Great Hall,Hall,1,0.5\n";
    filters.LoadFilterText(definitions.data(), definitions.size());
    const std::vector<SoundRegion> regions =
        Parse("[soundregion0]\nindoors=0\n[soundregion1]\nindoors=1,Great Hall,Unknown\noutdoors=Muffle\n"
              "[soundregion2]\noutdoors=0,Muffle,1\n[soundregion3]\nindoors=,\n");
    ASSERT_EQ(regions.size(), 4u);
    EXPECT_TRUE(regions[0].disabledIndoors);
    EXPECT_FALSE(regions[0].disabledOutdoors) << "a missing list changes nothing";
    EXPECT_FALSE(regions[0].hasFilters);

    EXPECT_FALSE(regions[1].disabledIndoors);
    EXPECT_EQ(regions[1].indoorFilters, (std::vector<uint32_t>{HashString("Great Hall")}));
    EXPECT_EQ(regions[1].outdoorFilters, (std::vector<uint32_t>{HashString("Muffle")}));
    EXPECT_TRUE(regions[1].hasFilters);
    EXPECT_TRUE(regions[1].outdoorHasDistanceFilter);

    EXPECT_FALSE(regions[2].disabledOutdoors) << "the last number decides";
    EXPECT_TRUE(regions[3].disabledIndoors) << "empty fields count as 0";
}

TEST(RegionFileTest, ShapeLinesReadBoxesSpheresAndPivotsAndAFailingLineEndsTheShapes)
{
    const std::vector<SoundRegion> regions = Parse(
        "[soundregion0]\nshape0=1,10,20,30,5\nshape1=9,1,2\nshape2=0,1,2,3,4,5,6,0.5\nshape3=2,0,0,0,2\n"
        "shape4=0,1,2,3,4,5,6\nshape5=1,0,0,0,1\n");
    ASSERT_EQ(regions.size(), 1u);
    const std::vector<RegionShape>& shapes = regions[0].shapes;
    ASSERT_EQ(shapes.size(), 3u) << "type 9 is skipped, the six-number box ends the list";
    EXPECT_EQ(shapes[0].type, RegionShape::kPositionalSphere);
    EXPECT_FLOAT_EQ(shapes[0].radiusSq, 25.0f);
    EXPECT_EQ(shapes[1].type, RegionShape::kBox);
    EXPECT_FLOAT_EQ(shapes[1].sizeY, 5.0f);
    EXPECT_FLOAT_EQ(shapes[1].effectiveAngle, 0.5f);
    EXPECT_EQ(shapes[2].type, RegionShape::kAmbientSphere);
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        EXPECT_EQ(shapes[i].index, static_cast<int32_t>(i));
    }
    EXPECT_EQ(regions[0].shapeCount, 3);
}

TEST(RegionFileTest, APivotMovesTheLaterBoxesOfItsRegion)
{
    const float angle = 0.3f;
    const float pivotAngle = 0.2f;
    const std::vector<SoundRegion> regions =
        Parse("[soundregion0]\nshape0=0,10,20,5,2,2,2,0.3\nshape1=3,4,6,1,0.2\nshape2=0,10,20,5,2,2,2,0.3\n"
              "[soundregion1]\nshape0=0,10,20,5,2,2,2,0.3\n");
    ASSERT_EQ(regions.size(), 2u);
    ASSERT_EQ(regions[0].shapes.size(), 2u);
    const RegionShape& before = regions[0].shapes[0];
    EXPECT_FLOAT_EQ(before.x, 10.0f);
    EXPECT_FLOAT_EQ(before.effectiveAngle, angle);
    const RegionShape& moved = regions[0].shapes[1];
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    EXPECT_FLOAT_EQ(moved.x, 10.0f + 4.0f - (c * 4.0f + s * 6.0f));
    EXPECT_FLOAT_EQ(moved.y, 20.0f + 6.0f - (-s * 4.0f + c * 6.0f));
    EXPECT_FLOAT_EQ(moved.z, 5.0f);
    EXPECT_FLOAT_EQ(moved.angle, angle);
    EXPECT_FLOAT_EQ(moved.effectiveAngle, angle + pivotAngle);
    EXPECT_FLOAT_EQ(regions[1].shapes[0].x, 10.0f) << "each region starts without a pivot";
}

TEST(RegionFileTest, DynamicFilesBindModelsAndDropSoundsTheCatalogueDoesNotKnow)
{
    const std::vector<SoundRegion> regions =
        Parse("[Dynamic SoundRegion3]\nnif0=torch.nif,7,4.5\nnif1=x,8,2\nnif2=x,bad,2\nnif3=x,9,1\n"
              "sound0=crackle,1,1,0,0\nshape0=1,0,0,0,1\n[soundregion4]\n",
              RegionFileKind::kDynamic);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].dynamicNumber, 3);
    EXPECT_EQ(regions[0].number, -1);
    EXPECT_EQ(regions[0].modelBindings, (std::map<int32_t, float>{{7, 4.5f}, {8, 2.0f}}));
    EXPECT_TRUE(regions[0].sounds.empty()) << "no catalogue knows the name";
    EXPECT_TRUE(regions[0].shapes.empty()) << "dynamic files have no shape lines";
}

TEST(RegionFileTest, AnAbsentFileGivesNoRegion)
{
    std::vector<SoundRegion> regions;
    ParseRegionFile("regions/missing.ini", RegionFileKind::kZone, regions);
    EXPECT_TRUE(regions.empty());
}

} // namespace
} // namespace CorvAudio
