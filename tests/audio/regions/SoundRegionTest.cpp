// One region's update with a catalogue on the null output: the shape tests, the time window, the
// debounced indoor state, recurrence, continuous sounds in several shapes, the minimum trigger
// time, fades by sound type, the filters a region switches and those it gives a sample's position.
#include "audio/regions/SoundRegion.h"
#include "audio/catalogue/AudioSystem.h"
#include "audio/filters/Filter.h"
#include "audio/filters/FilterManager.h"
#include "audio/regions/SoundRegionManager.h"
#include "audio/system/Sound.h"
#include "core/text/HashString.h"
#include "tests/audio/system/SoundTestFiles.h"
#include "tests/support/audio/SoundSystemHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <string>

namespace CorvAudio
{
namespace
{

using qm::test::SoundSystemHarness;

std::vector<uint8_t> RegionText(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The mean square of the left channel.
double RegionMeanSquare(const std::vector<float>& mix)
{
    double sum = 0.0;
    for (size_t i = 0; i < mix.size(); i += 2)
    {
        sum += static_cast<double>(mix[i]) * mix[i];
    }
    return sum / static_cast<double>(mix.size() / 2);
}

RegionShape Sphere(float x, float y, float z, float radius, int32_t type = RegionShape::kAmbientSphere)
{
    RegionShape shape;
    shape.type = type;
    shape.x = x;
    shape.y = y;
    shape.z = z;
    shape.radius = radius;
    shape.radiusSq = radius * radius;
    return shape;
}

RegionShape Box(float x, float y, float z, float sizeX, float sizeY, float sizeZ, float angle)
{
    RegionShape shape;
    shape.type = RegionShape::kBox;
    shape.x = x;
    shape.y = y;
    shape.z = z;
    shape.sizeX = sizeX;
    shape.sizeY = sizeY;
    shape.sizeZ = sizeZ;
    shape.angle = angle;
    shape.effectiveAngle = angle;
    return shape;
}

TEST(RegionShapeTest, BoxesTurnWithTheirAngleAndTakeTheHeightWithItsSignTurned)
{
    const RegionShape turned = Box(0, 0, 0, 10, 4, 6, static_cast<float>(M_PI / 2));
    EXPECT_TRUE(turned.Contains(0, 4, 0));
    EXPECT_FALSE(turned.Contains(4, 0, 0));
    EXPECT_TRUE(Box(0, 0, 0, 10, 4, 6, 0).Contains(4, 0, 0));

    const RegionShape raised = Box(0, 0, 10, 2, 2, 6, 0);
    for (const float height : {-13.0f, -10.0f, -7.0f})
    {
        EXPECT_TRUE(raised.Contains(0, 0, height)) << height;
    }
    for (const float height : {7.0f, 10.0f, 13.0f, -13.5f})
    {
        EXPECT_FALSE(raised.Contains(0, 0, height)) << height;
    }
    const RegionShape sphere = Sphere(0, 0, 10, 3);
    EXPECT_TRUE(sphere.Contains(0, 0, 13));
    EXPECT_FALSE(sphere.Contains(0, 0, -10)) << "spheres keep the sign";
    EXPECT_FLOAT_EQ(sphere.TieValue(), 3.0f);
    EXPECT_FLOAT_EQ(turned.TieValue(), std::cos(static_cast<float>(M_PI / 2)));
}

class SoundRegionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_mounted);
        ASSERT_TRUE(m_sound.Started());
        m_sound->SetCategoryVolume(test::kEffects, 1.0f);
        CatalogueSources sources;
        sources.sounds = ",0,s_default,,1,1,C,0,1,100,1,,,2\n"
                         ",0,hum,hum.wav,*,1,*,*,*,*,1,,,*\n"
                         ",0,ping,ping.wav,*,1,*,*,*,*,1,,,*\n"
                         ",0,gust,gust.wav,*,1,*,*,*,*,1,,,*\n"
                         ",0,lull,lull.wav,*,1,*,*,*,*,1,,,*\n";
        // A loop of no start part: "gust" loops at once, "lull" plays once when it ends.
        sources.loops = ",wind,,gust,lull,0\n";
        ASSERT_TRUE(m_catalogue.InitFromSources(sources, ""));
        ClearSoundTypeHistory();
    }
    void TearDown() override
    {
        m_sound->StopAll();
        m_sound->SetListenerPosition(0, 0, 0); // the samples' copy of it is process-wide
        ClearSoundTypeHistory();
    }

    // A sound of the catalogue: continuous (interval 0) or every `interval` seconds.
    RegionSound Sound(const char* name, float interval = 0.0f, int32_t from = 0, int32_t to = 0)
    {
        RegionSound sound;
        sound.name = name;
        sound.handle = m_catalogue.LookupName(name);
        sound.intervalMin = interval;
        sound.volumeMin = 1.0f;
        sound.timeFrom = from;
        sound.timeTo = to;
        return sound;
    }

    // Mixes the time on the null output, then moves the clock and runs the audio tick.
    void Advance(uint32_t ms)
    {
        m_sound.Render(ms * 48);
        m_sound.Tick(ms);
    }

    static int Held(const RegionSound& sound)
    {
        int held = 0;
        for (const RegionSoundSlot& slot : sound.slots)
        {
            held += slot.sound != nullptr ? 1 : 0;
        }
        return held;
    }

    int32_t Playing(const char* name)
    {
        return m_sound->CountPlayingSamples(
            m_catalogue.GetSound(CatalogueHandleId(m_catalogue.LookupName(name)))->fileId);
    }

    ScopedWorkingFolder m_folder;
    bool m_mounted = test::MountSoundArchive(
        m_folder,
        {{"hum.wav", test::ConstantWav(480000, 8000)},
         {"ping.wav", test::ConstantWav(4800, 8000)},
         {"gust.wav", test::ConstantWav(4800, 8000)},
         {"lull.wav", test::ConstantWav(24000, 8000)},
         {"regions/zone1.ini", RegionText("[soundregion0]\nslide_sounds=1\nfade_time_default=1\n"
                                          "sound0=hum,0,1,0,0\nshape0=1,0,0,0,10\nshape1=1,30,0,0,10\n")}});
    SoundSystemHarness m_sound;
    AudioSystem m_catalogue;
};

TEST_F(SoundRegionTest, ATimeWindowAcrossMidnightAllowsTheNightOnly)
{
    const struct
    {
        int32_t from;
        int32_t to;
        float hours;
        bool starts;
    } cases[] = {
        {2200, 600, 23.0f, true}, {2200, 600, 1.0f, true},   {2200, 600, 12.0f, false},
        {800, 1700, 12.5f, true}, {800, 1700, 18.0f, false}, {0, 600, 12.0f, true},
    };
    for (const auto& c : cases)
    {
        SoundRegion region;
        region.zoneWide = 1;
        region.AddSound(Sound("hum", 0.0f, c.from, c.to));
        region.Update(c.hours * 3600.0f, 0, 0, 0, false);
        EXPECT_EQ(Held(region.sounds[0]) == 1, c.starts) << c.from << ".." << c.to << " at " << c.hours;
        EXPECT_EQ(region.startCount, c.starts ? 1 : 0);
        region.Stop();
    }
}

TEST_F(SoundRegionTest, TheIndoorStateChangesOnlyAfterFiveDifferingUpdates)
{
    SoundRegion region;
    region.AddShape(Sphere(0, 0, 0, 10));
    for (int i = 0; i < 4; ++i)
    {
        region.Update(0, 0, 0, 0, true);
    }
    EXPECT_FALSE(region.indoorState);
    region.Update(0, 0, 0, 0, false);
    EXPECT_EQ(region.indoorChangeCount, 0) << "agreeing again starts the count anew";
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FALSE(region.indoorState) << i;
        region.Update(0, 0, 0, 0, true);
    }
    EXPECT_TRUE(region.indoorState);

    // A forced state takes over at once.
    SoundRegionManager::GetInstance()->SetForceOutdoors(true);
    region.Update(0, 0, 0, 0, true);
    EXPECT_FALSE(region.indoorState);
    SoundRegionManager::GetInstance()->SetForceOutdoors(false);
}

TEST_F(SoundRegionTest, RecurrenceLimitsTheStartsOfARegion)
{
    for (const int32_t recurrence : {2, 0, -1})
    {
        SoundRegion region;
        region.zoneWide = 1;
        region.recurrence = recurrence;
        region.AddSound(Sound("ping", 1.0f));
        for (int second = 0; second < 5; ++second)
        {
            Advance(1100);
            region.Update(0, 0, 0, 0, false);
        }
        EXPECT_EQ(region.startCount, recurrence == 2 ? 2 : 5) << recurrence;
        region.Stop();
    }
}

TEST_F(SoundRegionTest, AContinuousSoundStartsInEachContainingShapeUntilTheNearestHasOne)
{
    SoundRegion region;
    region.AddSound(Sound("hum"));
    region.AddShape(Sphere(0, 0, 0, 20));
    region.AddShape(Sphere(3, 0, 0, 20));
    region.AddShape(Sphere(1, 0, 0, 20));
    region.AddShape(Sphere(90, 0, 0, 5)); // does not hold the listener
    region.Update(0, 0, 0, 0, false);
    ASSERT_EQ(region.containingShapes.size(), 3u);
    EXPECT_EQ(region.containingShapes[0].shape, 0);
    EXPECT_EQ(region.containingShapes[1].shape, 2) << "nearest first";
    EXPECT_EQ(Held(region.sounds[0]), 3);
    EXPECT_EQ(region.instancesPerShape, (std::map<int32_t, int32_t>{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(region.startCount, 3);
    EXPECT_TRUE(region.active);
    EXPECT_EQ(ActiveSoundTypes().at(0), 1);

    Advance(100);
    region.Update(0, 0, 0, 0, false);
    EXPECT_EQ(Held(region.sounds[0]), 3) << "the nearest shape has one: nothing more";

    region.maxShapeInstances = 1;
    region.Update(0, 0, 0, 0, false);
    EXPECT_EQ(region.containingShapes.size(), 1u);
}

TEST_F(SoundRegionTest, NothingStartsBeforeTheMinimumTriggerTimeInside)
{
    Advance(100); // a clock of 0 would read as "not inside"
    SoundRegion region;
    region.minTriggerTimeMs = 5000;
    region.AddSound(Sound("hum"));
    region.AddShape(Sphere(0, 0, 0, 10));
    region.Update(0, 50, 0, 0, false); // outside
    EXPECT_EQ(region.insideSince, 0u);
    region.Update(0, 0, 0, 0, false);
    EXPECT_NE(region.insideSince, 0u);
    for (int i = 0; i < 4; ++i)
    {
        Advance(1200);
        region.Update(0, 0, 0, 0, false);
        EXPECT_EQ(Held(region.sounds[0]), 0) << i;
    }
    Advance(200);
    region.Update(0, 0, 0, 0, false);
    EXPECT_EQ(Held(region.sounds[0]), 1);
}

TEST_F(SoundRegionTest, ARegionFadesWhileARegionOfAListedTypeIsActiveAndFadesInAfter)
{
    SoundRegion first;
    first.soundType = 4;
    first.AddSound(Sound("hum"));
    first.AddShape(Sphere(0, 0, 0, 10));
    SoundRegion second = first;
    SoundRegion quiet;
    quiet.zoneWide = 1;
    quiet.fadeOnSoundTypes = {{4, 2}};
    quiet.AddSound(Sound("ping")); // short: it starts again each time it ended
    LongestTypeFade() = 2;

    quiet.Update(0, 50, 0, 0, false);
    ASSERT_EQ(Held(quiet.sounds[0]), 1);
    CorvAudio::Sound* const playing = quiet.sounds[0].slots[0].sound;

    first.Update(0, 0, 0, 0, false);
    second.Update(0, 0, 0, 0, false);
    EXPECT_EQ(ActiveSoundTypes().at(4), 2);
    quiet.Update(0, 0, 0, 0, false);
    EXPECT_TRUE(playing->IsFadingOut());
    EXPECT_EQ(playing->GetRamp().to, 0.0f);
    EXPECT_EQ(playing->GetRamp().endMs - playing->GetRamp().startMs, 2000u) << "the listed time";

    for (int i = 0; i < 4; ++i)
    {
        Advance(600);
        first.Update(0, 50, 0, 0, false); // the listener left both
        second.Update(0, 50, 0, 0, false);
        quiet.Update(0, 50, 0, 0, false);
    }
    EXPECT_EQ(ActiveSoundTypes().count(4), 0u);
    ASSERT_EQ(StoppedSoundTypes().count(4), 1u);
    ASSERT_EQ(Held(quiet.sounds[0]), 1) << "a new instance started";
    CorvAudio::Sound* const again = quiet.sounds[0].slots[0].sound;
    EXPECT_TRUE(again->IsFadingIn());
    EXPECT_EQ(again->GetRamp().endMs - again->GetRamp().startMs, 2000u) << "faded in with the listed time";

    Advance(2100);
    quiet.Update(0, 50, 0, 0, false);
    EXPECT_EQ(StoppedSoundTypes().count(4), 0u) << "the entry outlived the longest fade";
}

TEST_F(SoundRegionTest, ADrivenRegionStartsItsSoundOnEntrySlidesItAlongAndFadesItOutOnLeaving)
{
    SoundRegionManager& regions = *SoundRegionManager::GetInstance();
    Advance(100);
    regions.SetListener(60, 0, 0, false);
    regions.RequestZone(1, "regions/zone1.ini");
    regions.Update(0.0f);
    regions.Update(0.0f);
    ASSERT_EQ(regions.GetCurrentZone(), 1);
    ASSERT_NE(regions.FindRegion(0), nullptr);
    EXPECT_NE(regions.FindRegion(0)->sounds[0].handle, 0)
        << "the name was resolved when the zone became current";

    const auto listenAt = [&](float x)
    {
        regions.SetListener(x, 0, 0, false);
        m_sound->SetListenerPosition(x, 0, 0);
    };
    // Runs the regions for the time in steps of 100 ms; the mean square of the last step's mix.
    const auto run = [&](int steps)
    {
        double last = 0.0;
        for (int i = 0; i < steps; ++i)
        {
            regions.Update(0.0f);
            last = RegionMeanSquare(m_sound.Render(4800));
            m_sound.Tick(100);
        }
        return last;
    };
    listenAt(60);
    EXPECT_EQ(run(3), 0.0) << "outside, nothing plays";
    listenAt(0);
    const double entered = run(15);
    EXPECT_GT(entered, 1e-3) << "faded in at the first sphere";
    const SoundRegion& region = *regions.FindRegion(0);
    ASSERT_EQ(region.instancesPerShape, (std::map<int32_t, int32_t>{{0, 1}}));

    listenAt(30);
    const double slid = run(5);
    EXPECT_EQ(region.instancesPerShape, (std::map<int32_t, int32_t>{{1, 1}})) << "the instance slid along";
    EXPECT_EQ(region.startCount, 1);
    EXPECT_NEAR(slid, entered, entered * 0.1) << "and moved with the listener";

    listenAt(60);
    const double leaving = run(3);
    const double left = run(12);
    EXPECT_GT(leaving, left);
    EXPECT_LT(left, 1e-7) << "faded out after the listener left";
    EXPECT_FALSE(region.active);
}

// Without a fade-out time an instance whose shape the listener left plays to its end; a loop has
// none, so it is ended as a loop ends: its end part plays once and it falls silent.
TEST_F(SoundRegionTest, WithoutAFadeOutALoopLeftBehindEndsAndOtherSoundsPlayOn)
{
    SoundRegion region;
    region.fadeIn = 0;
    region.fadeOut = -1;
    region.AddSound(Sound("wind"));
    region.AddSound(Sound("hum"));
    region.AddShape(Sphere(0, 0, 0, 10));
    const auto run = [&](float x, int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            region.Update(0, x, 0, 0, false);
            Advance(100);
            m_catalogue.Service();
        }
    };
    run(0, 5);
    ASSERT_EQ(Held(region.sounds[0]), 1);
    ASSERT_EQ(Held(region.sounds[1]), 1);
    EXPECT_EQ(Playing("gust"), 1) << "the loop part loops past its 100 ms";
    EXPECT_EQ(Playing("lull"), 0);
    EXPECT_EQ(Playing("hum"), 1);

    run(50, 1);
    EXPECT_EQ(Playing("gust"), 0) << "the listener left: the loop ended";
    EXPECT_EQ(Playing("lull"), 1) << "with its end part";
    EXPECT_EQ(Playing("hum"), 1) << "a sound that ends by itself plays on";

    run(50, 8);
    EXPECT_EQ(Playing("lull"), 0) << "the end part played once";
    EXPECT_EQ(Playing("gust"), 0);
    EXPECT_EQ(Playing("hum"), 1);
    EXPECT_EQ(Held(region.sounds[0]), 0) << "the ended loop's slot is free";
    EXPECT_GT(RegionMeanSquare(m_sound.Render(4800)), 0.0) << "the hum is heard still";
    EXPECT_TRUE(region.active) << "it plays outside a fade";
}

class SoundRegionFilterTest : public SoundRegionTest
{
protected:
    void SetUp() override
    {
        SoundRegionTest::SetUp();
        const std::string text =
            "!,Room Reverb\n,Great Hall,Hall,1,0.5\n!,Low-Pass Filter\n,Muffle,800,30,0,1,1\n"
            "!,Parametric Filter\n,Bright,3000,1,6,1\n";
        m_sound.Filters().LoadFilterText(text.data(), text.size());
    }
    SoundRegion FilteredRegion()
    {
        SoundRegion region;
        region.indoorFilters = {HashString("Great Hall"), HashString("Bright")};
        region.outdoorFilters = {HashString("Muffle")};
        region.hasFilters = true;
        region.AddSound(Sound("hum"));
        region.AddShape(Box(0, 0, 0, 10, 10, 10, 0));
        region.AddShape(Sphere(100, 0, 0, 5));
        return region;
    }
};

TEST_F(SoundRegionFilterTest, InsideTheListsFollowTheIndoorStateAndLeavingSwitchesThemOff)
{
    SoundRegion region = FilteredRegion();
    FilterManager& filters = m_sound.Filters();
    region.indoorState = true;
    region.Update(0, 0, 0, 0, true);
    EXPECT_TRUE(region.indoorFiltersOn);
    ASSERT_NE(filters.CurrentRoomFilter(), nullptr);
    EXPECT_EQ(filters.CurrentRoomFilter()->GetId(), HashString("Great Hall"));
    ASSERT_EQ(Held(region.sounds[0]), 1);
    CorvAudio::Sound* playing = region.sounds[0].slots[0].sound;
    EXPECT_TRUE(playing->IsStartedByRegion());
    std::map<uint32_t, int> enabled;
    for (const FilterEntry& entry : playing->GetFilters())
    {
        enabled[entry.filter->GetId()] = entry.enabled;
    }
    EXPECT_EQ(enabled, (std::map<uint32_t, int>{{HashString("Bright"), 1}, {HashString("Muffle"), 0}}))
        << "room filters are not set on a sound";

    region.Update(0, 50, 0, 0, true); // left the region
    EXPECT_FALSE(region.indoorFiltersOn);
    EXPECT_EQ(filters.CurrentRoomFilter(), nullptr);
    for (const FilterEntry& entry : playing->GetFilters())
    {
        EXPECT_EQ(entry.enabled, 0);
    }
}

TEST_F(SoundRegionFilterTest, APositionGetsTheFiltersOfTheShapesThatHoldIt)
{
    const Filter* bright = m_sound.Filters().FindFilter(HashString("Bright"));
    const Filter* muffle = m_sound.Filters().FindFilter(HashString("Muffle"));
    const auto collect = [](const SoundRegion& region, float x, bool regionFlag)
    {
        std::list<FilterEntry> out;
        region.CollectFilters(x, 0, 0, regionFlag, out);
        return out;
    };
    SoundRegion region = FilteredRegion();
    region.inside = true;
    // Inside: the box turns the indoor list on; the room filter is never handed out.
    std::list<FilterEntry> out = collect(region, 0, false);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.front().filter, bright);
    EXPECT_EQ(out.front().enabled, 1);
    EXPECT_EQ(out.back().filter, muffle);
    EXPECT_EQ(out.back().enabled, 1) << "not inside with the region flag: outdoor on";
    // A sphere keeps the flags as they are.
    out = collect(region, 100, true);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.front().enabled, 1);
    EXPECT_EQ(out.back().enabled, 0);
    EXPECT_TRUE(collect(region, 50, true).empty()) << "no shape holds the point";

    region.zoneWide = 1;
    region.indoorState = false;
    out = collect(region, 50, false);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.front().enabled, 0);
    EXPECT_EQ(out.back().enabled, 1);
    EXPECT_EQ(collect(region, 50, true).back().enabled, 0);

    region.hasFilters = false;
    EXPECT_TRUE(collect(region, 0, false).empty());
}

} // namespace
} // namespace CorvAudio
