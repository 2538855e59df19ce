// The data-build driver: its transcript on stderr (bar, stage lines, banners), the scan pass's
// hand-over of each source to its reader, the figure part decal registration, the crash guard
// and the crash lines of every guarded stage.
#include "tools/assetdb/databuild/DataBuild.h"

#include "assetdb/database/Database.h"
#include "files/fs/FileSystem.h"
#include "tests/support/ManualClock.h"
#include "tools/assetdb/character/ArtSwitches.h"
#include "tools/assetdb/character/CharacterArt.h"
#include "tools/assetdb/character/FigureParts.h"
#include "tools/assetdb/character/Fixtures.h"
#include "tools/assetdb/zones/PatchRecords.h"
#include "tools/datalib/AssetDatabaseWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace CorvAssets;

namespace databuild_test
{
constexpr const char* kFullBar = "0...1...2...3...4...5...6...7...8...9...10";
constexpr const char* kRebuildBanner = "\n\nFAILURE REBUILDING DATA.\nFIX THE PROBLEM AND BUILD AGAIN.\n"
                                       "DO NOT PUSH THIS DATA TO THE PATCHER IN ITS PRESENT STATE.\n\n";

// Takes the driver's output into memory. Only what the driver has flushed is visible, so the
// text read between two calls shows what each call flushed.
class OutputCapture
{
public:
    OutputCapture() : m_stream(open_memstream(&m_buffer, &m_size)) { tessmor::SetDataBuildStream(m_stream); }
    ~OutputCapture()
    {
        tessmor::SetDataBuildStream(nullptr);
        std::fclose(m_stream);
        std::free(m_buffer);
    }
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    std::string Flushed() const
    {
        return m_buffer != nullptr ? std::string(m_buffer, m_size) : std::string();
    }
    // What was flushed since the last call.
    std::string Next()
    {
        const std::string all = Flushed();
        const std::string next = all.substr(m_read);
        m_read = all.size();
        return next;
    }

private:
    char* m_buffer = nullptr;
    size_t m_size = 0;
    FILE* m_stream;
    size_t m_read = 0;
};

// Installs hooks for one test.
class ScopedHooks
{
public:
    explicit ScopedHooks(tessmor::CheckPassHooks hooks) : m_hooks(std::move(hooks))
    {
        tessmor::SetCheckPassHooks(&m_hooks);
    }
    ~ScopedHooks() { tessmor::SetCheckPassHooks(nullptr); }
    ScopedHooks(const ScopedHooks&) = delete;
    ScopedHooks& operator=(const ScopedHooks&) = delete;

private:
    tessmor::CheckPassHooks m_hooks;
};

class DataBuildTest : public testing::Test
{
protected:
    int32_t Source(const char* name, uint8_t kind, const char* extension, uint16_t zone = 0)
    {
        return db.GetSourceIndex(name, true, kind, zone, extension);
    }
    // A fixture record for a new fixture source.
    void AddFixture(const char* name)
    {
        ASSERT_GE(tessmor::GetFixtureIndex(&db, true, kKindFixtures, name), 0);
    }
    // A record of `size` zero bytes with words set, owned by the table from now on.
    static uint8_t* NewRecord(size_t size, const std::vector<std::pair<uint32_t, uint32_t>>& words)
    {
        const std::vector<uint8_t> bytes = MakeAssetRecord(size, words);
        auto* record = new uint8_t[size];
        std::memcpy(record, bytes.data(), size);
        return record;
    }

    ScopedManualClock clock;
    OutputCapture output;
    Database db;
};

std::string Stage(const char* checkLine, int count, const char* upToDate)
{
    char text[256];
    std::snprintf(text, sizeof(text), checkLine, count);
    std::string stage = text;
    stage += count > 0 ? std::string(kFullBar) + " [0s]\n" : "0";
    return stage + upToDate;
}

TEST_F(DataBuildTest, AnEmptyDatabaseBuildsWithEveryStageEmpty)
{
    EXPECT_TRUE(tessmor::BuildData(&db));
    EXPECT_EQ(
        output.Flushed(),
        "\nScanning 0 sources: 0Checking 0 sky schedules: 0Sky schedules up to date\nChecking 0 sky domes: "
        "0Sky domes up to date\nChecking 0 sky lights: 0Sky lights up to date\nChecking 0 fixtures: "
        "0Fixtures up to date\nChecking 0 patches: 0Patches up to date\nChecking 0 regions: 0Checking 0 "
        "textures: 0Textures up to date\nChecking 0 lightmaps: 0Lightmaps up to date\nUpdating 0 "
        "characters: 0Updating 0 figureparts: 0Checking 0 decals: 0Decals up to date\nChecking 0 art "
        "switches: 0Checking 0 character meshes: 0Character meshes up to date\n");
}

TEST_F(DataBuildTest, AThreeRecordStageFillsTheBarInThreeStepsEachFlushed)
{
    tessmor::BarStart();
    EXPECT_EQ(output.Next(), "0");
    tessmor::BarUpdate(1, 3);
    EXPECT_EQ(output.Next(), "...1...2...3.");
    tessmor::BarUpdate(2, 3);
    EXPECT_EQ(output.Next(), "..4...5...6..");
    tessmor::BarUpdate(3, 3);
    EXPECT_EQ(output.Next(), ".7...8...9...10 [0s]\n");

    AddFixture("rock.nif");
    AddFixture("well.nif");
    AddFixture("crate.nif");
    std::vector<int32_t> rebuild;
    ASSERT_TRUE(tessmor::CheckPass(&db, rebuild));
    const std::string text = output.Next();
    EXPECT_NE(text.find(Stage("Checking %d fixtures: ", 3, "Fixtures up to date\n") + "Checking 0 patches: "),
              std::string::npos)
        << text;
    EXPECT_TRUE(rebuild.empty());
}

TEST_F(DataBuildTest, TheElapsedTimeIsRoundedUpToWholeSecondsAndPrintedOnce)
{
    struct Case
    {
        uint64_t elapsedMs;
        const char* text;
    };
    const Case cases[] = {
        {90061000, "1d 1h 1m 1s]\n"},
        {59000, "59s]\n"},
        {0, "0s]\n"},
        {58001, "59s]\n"},
        {3600000, "1h 0s]\n"},
        {86400000 + 120000, "1d 2m 0s]\n"},
    };
    for (const Case& c : cases)
    {
        tessmor::BarStart();
        clock->AdvanceMs(c.elapsedMs);
        tessmor::BarUpdate(7, 7);
        EXPECT_EQ(output.Next(), std::string(kFullBar) + " [" + c.text) << c.elapsedMs;
        tessmor::BarUpdate(7, 7);
        tessmor::BarUpdate(9, 7);
        EXPECT_EQ(output.Next(), "") << "the time is printed once";
    }
}

TEST_F(DataBuildTest, TheBarNeverGoesBackAndStopsAtFortyColumns)
{
    tessmor::BarStart();
    tessmor::BarUpdate(0, 10);
    tessmor::BarUpdate(5, 0); // no total: nothing to measure against
    EXPECT_EQ(output.Next(), "0");
    tessmor::BarUpdate(5, 10);
    EXPECT_EQ(output.Next(), "...1...2...3...4...5");
    tessmor::BarUpdate(4, 10);
    EXPECT_EQ(output.Next(), "");
    tessmor::BarUpdate(25, 10);
    EXPECT_EQ(output.Next(), "...6...7...8...9...10 [0s]\n");
}

// ---- Scan pass ------------------------------------------------------------------------------

// Every call a reader receives, as text.
std::vector<std::string>* s_calls = nullptr;

void Note(const std::string& call)
{
    s_calls->push_back(call);
}

tessmor::ScanReaders RecordingReaders()
{
    tessmor::ScanReaders readers{};
    readers.figurePart = [](Database& db, const char* name, bool create)
    {
        Note(std::string("figurePart ") + name + (create ? " create" : ""));
        // A reader that registers a further source: the pass visits it too.
        db.GetSourceIndex("added.nif", true, kKindFigures, 0, "nif");
        return -1;
    };
    readers.artSwitch = [](Database&, const char* name, bool create, const char* extension)
    {
        Note(std::string("artSwitch ") + name + " " + extension + (create ? " create" : ""));
        return -1;
    };
    readers.geometry = [](Database&, const char* name, bool create)
    {
        Note(std::string("geometry ") + name + (create ? " create" : ""));
        return -1;
    };
    readers.characterArt = [](Database&, const char* name, bool create)
    {
        Note(std::string("characterArt ") + name + (create ? " create" : ""));
        return -1;
    };
    readers.texture = [](Database*, const char* name, bool create, uint8_t kind, uint16_t zone)
    {
        Note(std::string("texture ") + name + " kind " + std::to_string(kind) + " zone " +
             std::to_string(zone) + (create ? " create" : ""));
        return -1;
    };
    readers.fixture = [](Database*, bool create, uint8_t kind, const char* name)
    {
        Note(std::string("fixture ") + name + " kind " + std::to_string(kind) + (create ? " create" : ""));
        return -1;
    };
    readers.skyDome = [](Database&, bool create, const char* name)
    {
        Note(std::string("skyDome ") + name + (create ? " create" : ""));
        return -1;
    };
    readers.skyLight = [](Database&, bool create, const char* name)
    {
        Note(std::string("skyLight ") + name + (create ? " create" : ""));
        return -1;
    };
    readers.skyPost = [](Database&, bool create, const char* name)
    {
        Note(std::string("skyPost ") + name + (create ? " create" : ""));
        return -1;
    };
    readers.skySchedule = [](Database&, const char* name)
    {
        Note(std::string("skySchedule ") + name);
        return -1;
    };
    readers.region = [](Database&, int32_t number) { Note("region " + std::to_string(number)); };
    return readers;
}

class ScanPassTest : public DataBuildTest
{
protected:
    ScanPassTest() : m_readers(RecordingReaders())
    {
        s_calls = &calls;
        tessmor::SetScanReaders(&m_readers);
    }
    ~ScanPassTest() override
    {
        tessmor::SetScanReaders(nullptr);
        s_calls = nullptr;
    }

    std::vector<std::string> calls;

private:
    tessmor::ScanReaders m_readers;
};

TEST_F(ScanPassTest, EachSourceGoesToTheReaderOfItsKindAndExtension)
{
    Source("body", kKindFigures, "figpart");
    Source("helm", kKindFigures, "modelswitch");
    Source("skin", kKindFigures, "imageswitch");
    Source("head", kKindFigures, "nif");
    Source("knight", kKindFigures, "characterart");
    Source("skin", kKindFigures, "png");
    Source("rock", kKindFixtures, "dds", 7);
    Source("rock", kKindFixtures, "nif");
    Source("sword", kKindItems, "dds");
    Source("sword", kKindItems, "nif");
    Source("clouds", kKindSkies, "dds", 3);
    Source("moon", kKindSkies, "nif");
    Source("clear", kKindSkies, "dome");
    Source("noon", kKindSkies, "light");
    Source("haze", kKindSkies, "post");
    Source("summer", kKindSkies, "day");
    Source("region012", kKindZones, "layout");
    Source("region", kKindZones, "layout");
    Source("Region5", kKindZones, "LAYOUT");
    Source("region0", kKindZones, "layout");
    Source("sector", kKindZones, "DAT");
    Source("grass", kKindZones, "csv");
    Source("cave", kKindLightmaps, "lmin");
    Source("rock", kKindFixtures, "NIF"); // the comparison is exact
    Source("odd", 9, "nif");

    EXPECT_TRUE(tessmor::ScanPass(&db));
    const std::vector<std::string> expected = {
        "figurePart body.figpart",
        "artSwitch helm.modelswitch modelswitch",
        "artSwitch skin.imageswitch imageswitch",
        "geometry head.nif",
        "characterArt knight.characterart",
        "texture rock.dds kind 2 zone 7",
        "fixture rock.nif kind 2",
        "texture sword.dds kind 4 zone 0",
        "fixture sword.nif kind 4",
        "texture clouds.dds kind 5 zone 3",
        "fixture moon.nif kind 5",
        "skyDome clear.dome",
        "skyLight noon.light",
        "skyPost haze.post",
        "skySchedule summer.day",
        "region 12",
        "region 5",
        "geometry added.nif",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(output.Flushed(), std::string("\nScanning 25 sources: ") + kFullBar + " [0s]\n")
        << "the source added during the pass counts too";
}

TEST_F(ScanPassTest, ANameWithoutAnExtensionIsSkippedWithoutMovingTheBar)
{
    struct Case
    {
        const char* name;
        bool hasKey;
        const char* text;
    };
    const Case cases[] = {
        {"notes", true, "\nScanning 1 sources: 0"},
        {"", false, "\nScanning 1 sources: 0"},
        {"notes.txt", true, "\nScanning 1 sources: 0...1...2...3...4...5...6...7...8...9...10 [0s]\n"},
    };
    for (const Case& c : cases)
    {
        Database names;
        AssetDatabaseWriter writer;
        if (c.hasKey)
            writer.AddSource(kKindFigures, 0, c.name);
        const std::vector<uint8_t> bytes = writer.Build();
        auto* buffer = static_cast<uint8_t*>(FileSystem::AllocateBuffer(bytes.size(), "test"));
        std::memcpy(buffer, bytes.data(), bytes.size());
        ASSERT_TRUE(names.LoadFromMemory(buffer, static_cast<uint32_t>(bytes.size()), false, true));
        if (!c.hasKey)
            names.sources.push_back(SourceEntry{});
        ASSERT_EQ(names.sources.size(), 1u);
        EXPECT_TRUE(tessmor::ScanPass(&names));
        EXPECT_EQ(output.Next(), c.text) << c.name;
    }
    EXPECT_TRUE(calls.empty());
}

// ---- Figure parts ---------------------------------------------------------------------------

// A figure part record of one component whose channel pairs are given (mask, diffuse,
// specular, first tint, second tint, glow, normal), with the variant at bytes 2-3.
std::vector<uint8_t> FigurePartBytes(const std::vector<std::pair<int32_t, int32_t>>& pairs, int16_t variant,
                                     uint32_t componentOffset = tessmor::kFigurePartHeaderSize)
{
    std::vector<uint8_t> bytes(tessmor::kFigurePartHeaderSize + tessmor::kFigurePartDecalSize, 0);
    WriteRecordWord(bytes.data(), 0, 0xFFFFFFFFu);
    WriteRecordWord(bytes.data(), 6, 1);
    WriteRecordWord(bytes.data(), 7, componentOffset);
    uint8_t* component = bytes.data() + tessmor::kFigurePartHeaderSize;
    component[2] = static_cast<uint8_t>(variant);
    component[3] = static_cast<uint8_t>(static_cast<uint16_t>(variant) >> 8);
    for (size_t channel = 0; channel < 7; ++channel)
    {
        const auto pair = channel < pairs.size() ? pairs[channel] : std::pair<int32_t, int32_t>(-1, -1);
        WriteRecordWord(component, 1 + 2 * static_cast<uint32_t>(channel), static_cast<uint32_t>(pair.first));
        WriteRecordWord(component, 2 + 2 * static_cast<uint32_t>(channel),
                        static_cast<uint32_t>(pair.second));
    }
    return bytes;
}

// Switch records 0 to 4; switch 4 is of the given kind with every cell `cell`.
void AddSwitches(Database& db, int32_t kind, int32_t cell)
{
    for (int i = 0; i < 5; ++i)
    {
        auto* record = new uint8_t[tessmor::kArtSwitchRecordSize]();
        WriteRecordWord(record, 0, static_cast<uint32_t>(i == 4 ? kind : tessmor::kImageSwitch));
        for (int race = 0; race < tessmor::kSwitchRaces; ++race)
        {
            for (int gender = 0; gender < tessmor::kSwitchGenders; ++gender)
                WriteRecordWord(record + tessmor::SwitchCellOffset(race, gender), 0,
                                static_cast<uint32_t>(i == 4 ? cell : -1));
        }
        tessmor::AppendArtSwitch(db, record);
    }
}

struct DecalCount
{
    int mask = 0;
    int diffuse = 0;
    int other = 0;
    std::vector<uint8_t> diffuseVariants;
};

DecalCount CountDecals(const Database& db)
{
    DecalCount count;
    for (uint32_t i = 0; i < db.decals.Count(); ++i)
    {
        const uint8_t* record = db.decals.Get(static_cast<int32_t>(i));
        const uint32_t code = ReadRecordWord(record, 0);
        if (code == kDecalMask)
            ++count.mask;
        else if (code == kDecalDiffuse)
        {
            ++count.diffuse;
            count.diffuseVariants.push_back(record[8]);
        }
        else
            ++count.other;
    }
    return count;
}

TEST_F(DataBuildTest, ADiffusePairOnAModelSwitchRegistersNoDiffuseDecal)
{
    struct Case
    {
        const char* name;
        int32_t switchKind;
        int expectedDiffuse;
    };
    const Case cases[] = {
        {"switch 4 is a model switch: every diffuse cell is -1", tessmor::kModelSwitch, 0},
        {"switch 4 is an image switch: its cell is the diffuse image", tessmor::kImageSwitch, 2},
    };
    for (const Case& c : cases)
    {
        Database parts;
        const int32_t maskNone = parts.GetSourceIndex("mask.png", true, kKindFigures, 0, "png");
        const int32_t maskFemale = parts.GetSourceIndex("maskf.png", true, kKindFigures, 0, "png");
        const int32_t diffuse = parts.GetSourceIndex("cloth.png", true, kKindFigures, 0, "png");
        AddSwitches(parts, c.switchKind, diffuse);
        const std::vector<uint8_t> bytes = FigurePartBytes({{maskNone, maskFemale}, {-1, 4}}, 1);
        auto* record = new uint8_t[bytes.size()];
        std::memcpy(record, bytes.data(), bytes.size());
        tessmor::AppendFigurePart(parts, record);

        std::vector<int32_t> rebuild;
        ASSERT_TRUE(tessmor::CheckPass(&parts, rebuild)) << c.name;
        const DecalCount count = CountDecals(parts);
        EXPECT_EQ(count.mask, 2) << c.name << ": one per mask image (none and male, female)";
        EXPECT_EQ(count.diffuse, c.expectedDiffuse) << c.name;
        for (uint8_t variant : count.diffuseVariants)
            EXPECT_EQ(variant, 1) << c.name;
        EXPECT_EQ(count.other, 0) << c.name << ": the other channels name no image";
        EXPECT_NE(output.Next().find("Updating 1 figureparts: " + std::string(kFullBar)), std::string::npos);
    }
}

TEST_F(DataBuildTest, AFigurePartFromTheFileRegistersOnlyComponentsInsideTheImage)
{
    struct Case
    {
        const char* name;
        uint32_t componentOffset;
        uint32_t count;
        int expectedMasks;
    };
    const Case cases[] = {
        {"component right after the header", tessmor::kFigurePartHeaderSize, 1, 1},
        {"component past the end of the file", 4000, 1, 0},
        {"count reaching past the end", tessmor::kFigurePartHeaderSize, 0x7FFFFFFF, 0},
        {"negative offset", 0xFFFFFF00u, 1, 0},
    };
    for (const Case& c : cases)
    {
        AssetDatabaseWriter writer;
        const int32_t mask = writer.AddSource(kKindFigures, 0, "mask.png");
        writer.AddSource(kKindFigures, 0, "body.figpart");
        std::vector<uint8_t> part = FigurePartBytes({{mask, mask}}, 0, c.componentOffset);
        WriteRecordWord(part.data(), 0, 1);
        WriteRecordWord(part.data(), 6, c.count);
        writer.AddRecord(kDescFigureParts, part);
        const std::vector<uint8_t> bytes = writer.Build();
        auto* buffer = static_cast<uint8_t*>(FileSystem::AllocateBuffer(bytes.size(), "test"));
        std::memcpy(buffer, bytes.data(), bytes.size());
        Database loaded;
        ASSERT_TRUE(loaded.LoadFromMemory(buffer, static_cast<uint32_t>(bytes.size()), false, true))
            << c.name;
        ASSERT_EQ(loaded.figureParts.Count(), 1u) << c.name;

        std::vector<int32_t> rebuild;
        EXPECT_TRUE(tessmor::CheckPass(&loaded, rebuild)) << c.name;
        EXPECT_EQ(CountDecals(loaded).mask, c.expectedMasks) << c.name;
        output.Next();
    }
}

// ---- Rebuilds and the crash guard -----------------------------------------------------------

TEST_F(DataBuildTest, SelectedRecordsAreRebuiltWithTheirOwnBarAndNoUpToDateLine)
{
    AddFixture("rock.nif");
    AddFixture("well.nif");
    AddFixture("crate.nif");
    std::vector<std::pair<tessmor::BuildStage, int32_t>> rebuilt;
    ScopedHooks hooks({[](tessmor::BuildStage stage, int32_t index)
                       { return stage == tessmor::BuildStage::Fixtures && index != 1; },
                       [&rebuilt](tessmor::BuildStage stage, int32_t index)
                       { rebuilt.emplace_back(stage, index); }});
    std::vector<int32_t> rebuild;
    EXPECT_TRUE(tessmor::CheckPass(&db, rebuild));
    const std::string text = output.Flushed();
    const std::string expected = "Checking 3 fixtures: " + std::string(kFullBar) +
                                 " [0s]\nRebuilding 2 fixtures: " + kFullBar + " [0s]\nChecking 0 patches: ";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_EQ(text.find("Fixtures up to date"), std::string::npos);
    const std::vector<std::pair<tessmor::BuildStage, int32_t>> expectedSteps = {
        {tessmor::BuildStage::Fixtures, 0}, {tessmor::BuildStage::Fixtures, 2}};
    EXPECT_EQ(rebuilt, expectedSteps);
}

TEST_F(DataBuildTest, AThrowingRebuildPrintsItsCrashLineAndTheRebuildingBanner)
{
    AddFixture("rock.nif");
    AddFixture("well.nif");
    ScopedHooks hooks({[](tessmor::BuildStage stage, int32_t)
                       { return stage == tessmor::BuildStage::Fixtures; },
                       [](tessmor::BuildStage, int32_t index)
                       {
                           if (index == 1)
                               throw 42; // not even a std::exception
                       }});
    EXPECT_FALSE(tessmor::BuildData(&db));
    const std::string text = output.Flushed();
    const std::string ending =
        "Rebuilding 2 fixtures: 0...1...2...3...4...5\ncrash rebuilding fixture 1 (well.nif)\n" +
        std::string(kRebuildBanner);
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending) << text;
    EXPECT_EQ(text.find("Checking 0 patches"), std::string::npos) << "the remaining stages do not run";
}

// Each guarded stage names the record that crashed in its own words.
TEST_F(DataBuildTest, EveryGuardedStageNamesTheCrashedRecord)
{
    struct Case
    {
        tessmor::BuildStage stage;
        std::function<void(Database&)> add; // makes record 1 of the stage's table (record 0 before it)
        const char* line;
    };
    const auto sky = [](RecordTable Database::*table, const char* name, const char* extension)
    {
        return [table, name, extension](Database& d)
        {
            for (int i = 0; i < 2; ++i)
            {
                const std::string file = std::string(i == 0 ? "first" : name);
                const int32_t source = d.GetSourceIndex(file.c_str(), true, kKindSkies, 0, extension);
                (d.*table).Append(
                    NewRecord(kMinSkyDomeSize, {{0, static_cast<uint32_t>(source)}, {4, kMinSkyDomeSize}}));
            }
        };
    };
    const Case cases[] = {
        {tessmor::BuildStage::SkySchedules, sky(&Database::skySchedules, "summer", "day"),
         "\ncrash rebuilding sky schedule 1 (summer.day)\n"},
        {tessmor::BuildStage::SkyDomes, sky(&Database::skyDomes, "clear", "dome"),
         "\ncrash rebuilding sky dome 1 (clear.dome)\n"},
        {tessmor::BuildStage::SkyLights, sky(&Database::skyLights, "noon", "light"),
         "\ncrash rebuilding sky light 1 (noon.light)\n"},
        {tessmor::BuildStage::Patches,
         [](Database& d)
         {
             tessmor::GetPatchIndex(d, 2, 0, 0);
             tessmor::GetPatchIndex(d, 3, 4, 5);
         },
         "\ncrash rebuilding patch 1 (zone=3 x=4 y=5)\n"},
        {tessmor::BuildStage::Regions,
         [](Database& d)
         {
             d.regions.Append(NewRecord(48, {{3, 2}}));
             d.regions.Append(NewRecord(48, {{3, 12}}));
         },
         "\ncrash rebuilding region 1 (number=12)\n"},
        {tessmor::BuildStage::Textures,
         [](Database& d)
         {
             for (const char* name : {"bark", "stone"})
                 d.textures.Append(NewRecord(
                     60,
                     {{0, static_cast<uint32_t>(d.GetSourceIndex(name, true, kKindFixtures, 0, "dds"))}}));
         },
         "\ncrash rebuilding texture 1 (stone.dds)\n"},
        {tessmor::BuildStage::Lightmaps,
         [](Database& d)
         {
             for (const char* name : {"hall", "cave"})
                 d.lightmaps.Append(NewRecord(
                     40,
                     {{5, static_cast<uint32_t>(d.GetSourceIndex(name, true, kKindLightmaps, 9, "lmin"))}}));
         },
         "\ncrash rebuilding lightmap 1 (zone 9 file cave.lmin)\n"},
        {tessmor::BuildStage::CharacterArts,
         [](Database& d)
         {
             for (const char* name : {"mage", "knight"})
                 d.characterArts.Append(
                     NewRecord(72, {{0, static_cast<uint32_t>(d.GetSourceIndex(name, true, kKindFigures, 0,
                                                                               "characterart"))}}));
         },
         "\ncrash updating character 1 (knight.characterart)\n"},
        {tessmor::BuildStage::FigureParts,
         [](Database& d)
         {
             for (const char* name : {"legs", "body"})
                 d.figureParts.Append(NewRecord(
                     48,
                     {{0, static_cast<uint32_t>(d.GetSourceIndex(name, true, kKindFigures, 0, "figpart"))}}));
         },
         "\ncrash updating figure part 1 (body.figpart)\n"},
        {tessmor::BuildStage::Decals,
         [](Database& d)
         {
             const int32_t mask = d.GetSourceIndex("mask", true, kKindFigures, 0, "png");
             const int32_t tint = d.GetSourceIndex("tint", true, kKindFigures, 0, "png");
             d.GetMaskDecalIndex(mask);
             d.GetTintDecalIndex(mask, tint);
         },
         // 'TStn' as a signed number, then the mask, no second slot and the tint.
         "\ncrash rebuilding decal 1 (1414755438:mask.png:INVALID_SOURCE_INDEX:tint.png)\n"},
        {tessmor::BuildStage::CharacterMeshes,
         [](Database& d)
         {
             for (const char* name : {"arm", "helm"})
                 d.characterMeshes.Append(NewRecord(
                     20, {{0, static_cast<uint32_t>(d.GetSourceIndex(name, true, kKindFigures, 0, "nif"))}}));
         },
         "\ncrash rebuilding character messh 1 (helm.nif)\n"},
    };
    for (const Case& c : cases)
    {
        Database crashed;
        c.add(crashed);
        const tessmor::BuildStage stage = c.stage;
        ScopedHooks hooks({[stage](tessmor::BuildStage s, int32_t) { return s == stage; },
                           [stage](tessmor::BuildStage s, int32_t index)
                           {
                               if (s == stage && index == 1)
                                   throw std::runtime_error("rebuild failed");
                           }});
        std::vector<int32_t> rebuild;
        EXPECT_FALSE(tessmor::CheckPass(&crashed, rebuild)) << static_cast<int>(stage);
        const std::string text = output.Next();
        const std::string line = c.line;
        ASSERT_GE(text.size(), line.size()) << text;
        EXPECT_EQ(text.substr(text.size() - line.size()), line) << static_cast<int>(stage);
    }
}

// A memory fault is not an exception: the process ends, telling the operator not to publish.
__attribute__((noinline)) void WriteThrough(volatile int* target)
{
    *target = 1;
}

// The compiler must not see that the pointer is null, or it may drop the store.
void WriteNowhere()
{
    volatile int* volatile nowhere = nullptr;
    WriteThrough(nowhere);
}

void FaultDuringTheBuild(bool whileScanning)
{
    tessmor::InstallDataBuildCrashHandler();
    Database faulting;
    tessmor::GetFixtureIndex(&faulting, true, kKindFixtures, "rock.nif");
    tessmor::ScanReaders readers = tessmor::GetDefaultScanReaders();
    readers.fixture = [](Database*, bool, uint8_t, const char*)
    {
        WriteNowhere();
        return -1;
    };
    if (whileScanning)
        tessmor::SetScanReaders(&readers);
    tessmor::CheckPassHooks hooks;
    hooks.selects = [](tessmor::BuildStage, int32_t) { return true; };
    hooks.guardedStep = [](tessmor::BuildStage, int32_t) { WriteNowhere(); };
    tessmor::SetCheckPassHooks(&hooks);
    tessmor::BuildData(&faulting);
    std::fputs("the build went on\n", stderr);
    std::exit(0);
}

TEST(DataBuildFaultTest, AMemoryFaultEndsTheProcessWithTheBannerOfItsPass)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FaultDuringTheBuild(false), testing::ExitedWithCode(255),
                "fatal fault during the data build\n\n\nFAILURE REBUILDING DATA\\.\nFIX THE PROBLEM AND "
                "BUILD AGAIN\\.");
    EXPECT_EXIT(FaultDuringTheBuild(true), testing::ExitedWithCode(255),
                "fatal fault during the data build\n\n\nFAILURE SCANNING DATA\\.\nFIX THE PROBLEM AND "
                "BUILD AGAIN\\.");
}
} // namespace databuild_test
