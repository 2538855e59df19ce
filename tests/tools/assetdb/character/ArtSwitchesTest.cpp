// Art switches (the reader, its fill-in of open cells, lookups) and character meshes (records,
// derived files, the skinned geometry block accessors).
#include "tools/assetdb/character/ArtSwitches.h"
#include "tools/assetdb/character/CharacterMeshes.h"

#include "assetdb/database/Database.h"
#include "files/assets/FileLoadJobRequest.h"
#include "tests/tools/assetdb/character/CharacterArchive.h"
#include "tools/assetdb/character/XmlReading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tessmor;
using CorvAssets::Database;

namespace art_switches_test
{
std::unique_ptr<uint8_t[]> Parse(Database& db, const std::string& text)
{
    return ParseArtSwitchFile(db, text.data(), text.size());
}

int32_t CellOf(const uint8_t* record, int race, int gender)
{
    return GetInt32(record + SwitchCellOffset(race, gender));
}

// Every cell of the record holds `value`.
::testing::AssertionResult AllCellsAre(const uint8_t* record, int32_t value)
{
    for (int race = 0; race < kSwitchRaces; ++race)
    {
        for (int gender = 0; gender < kSwitchGenders; ++gender)
        {
            if (CellOf(record, race, gender) != value)
                return ::testing::AssertionFailure()
                       << "cell (" << race << ", " << gender << ") is " << CellOf(record, race, gender);
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(ArtSwitchTest, OneFileFillsEveryCellAndMakesOneMeshRecord)
{
    Database db;
    const auto record = Parse(db, "<modelswitch><art file=\"Models\\Body.nif\"/></modelswitch>");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GetInt32(&record[0]), kModelSwitch);
    EXPECT_EQ(GetInt32(&record[4]), -1);
    for (uint32_t offset = 8; offset < 20; offset += 4)
        EXPECT_EQ(GetInt32(&record[offset]), 0);
    EXPECT_TRUE(AllCellsAre(record.get(), 0));
    ASSERT_EQ(db.characterMeshes.Count(), 1u);
    EXPECT_STREQ(db.GetSourceName(GetCharacterMeshSource(db, 0)), "body.nif");
}

TEST(ArtSwitchTest, OpenCellsAreFilledFromTheRaceThenFromRelatedRacesThenFromAnyRace)
{
    struct Case
    {
        const char* what;
        const char* arts;
    };
    const Case cases[] = {
        {"one race and gender", "<art race=\"highlander\" gender=\"female\" file=\"a.nif\"/>"},
        {"one race", "<art race=\"lowlander\" file=\"a.nif\"/>"},
        {"a race without genders", "<art race=\"tidecaller\" gender=\"none\" file=\"a.nif\"/>"},
    };
    for (const Case& c : cases)
    {
        Database db;
        const auto record = Parse(db, std::string("<modelswitch>") + c.arts + "</modelswitch>");
        ASSERT_NE(record, nullptr) << c.what;
        EXPECT_TRUE(AllCellsAre(record.get(), 0)) << c.what;
    }
}

TEST(ArtSwitchTest, ARaceWhoseFallbacksAreOpenIsFilledOnTheSecondPass)
{
    int32_t cells[kSwitchCells];
    for (int32_t& cell : cells)
        cell = -1;
    for (int gender = 0; gender < kSwitchGenders; ++gender)
        cells[3 * 2 + gender] = 5; // race 2 only

    EXPECT_TRUE(FillSwitchCellsPass(cells));
    for (int race = 0; race < kSwitchRaces; ++race)
    {
        for (int gender = 0; gender < kSwitchGenders; ++gender)
            EXPECT_EQ(cells[3 * race + gender], race == 6 ? -1 : 5) << race << ", " << gender;
    }
    EXPECT_TRUE(FillSwitchCellsPass(cells));
    EXPECT_EQ(cells[3 * 6 + 1], 5) << "race 6 from its fallback race 9";
    EXPECT_FALSE(FillSwitchCellsPass(cells));
}

TEST(ArtSwitchTest, WithinARaceTheLastFilledGenderWins)
{
    int32_t cells[kSwitchCells];
    for (int32_t& cell : cells)
        cell = -1;
    cells[3 * 4 + 1] = 10;
    cells[3 * 4 + 2] = 20;
    FillSwitchCells(cells);
    EXPECT_EQ(cells[3 * 4 + 0], 20);
    EXPECT_EQ(cells[3 * 0 + 1], 10) << "race 0 is reached through the chains of fallback races";
}

TEST(ArtSwitchTest, LaterElementsOverwriteAndUnusableOnesAreSkipped)
{
    Database db;
    const auto record = Parse(db, "<modelswitch>"
                                  "<art file=\"a.nif\"/>"
                                  "<art race=\"sylvan\" file=\"b.nif\"/>"
                                  "<art race=\"sylvan\" gender=\"male\" file=\"c.nif\"/>"
                                  "<art race=\"nobody\" file=\"d.nif\"/>"
                                  "<art race=\"stoneborn\" gender=\"neuter\" file=\"d.nif\"/>"
                                  "<art race=\"marshkin\"/>"
                                  "<Art file=\"d.nif\"/>"
                                  "</modelswitch>");
    ASSERT_NE(record, nullptr);
    const int32_t a = GetGeometryIndexByName(db, "a.nif", false);
    const int32_t b = GetGeometryIndexByName(db, "b.nif", false);
    const int32_t c = GetGeometryIndexByName(db, "c.nif", false);
    EXPECT_EQ(GetGeometryIndexByName(db, "d.nif", false), -1) << "skipped elements register nothing";
    EXPECT_EQ(CellOf(record.get(), 3, 0), b);
    EXPECT_EQ(CellOf(record.get(), 3, 1), c);
    EXPECT_EQ(CellOf(record.get(), 3, 2), b);
    EXPECT_EQ(CellOf(record.get(), 4, 1), a);
    EXPECT_EQ(CellOf(record.get(), 0, 0), a);
    EXPECT_EQ(db.characterMeshes.Count(), 3u);
}

TEST(ArtSwitchTest, ImageSwitchesHoldImageSources)
{
    Database db;
    const auto record =
        Parse(db, "<imageswitch><art gender=\"female\" file=\"Skins/Pale.PNG\"/></imageswitch>");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GetInt32(&record[0]), kImageSwitch);
    const int source = db.GetSourceIndex("pale.png", false, CorvAssets::kKindFigures, 0, "png");
    ASSERT_GE(source, 0);
    EXPECT_TRUE(AllCellsAre(record.get(), source)) << "within each race gender 2 fills the others";
    EXPECT_EQ(db.characterMeshes.Count(), 0u);
}

TEST(ArtSwitchTest, BadSourcesGiveNoRecord)
{
    Database db;
    const char* const texts[] = {"<ModelSwitch><art file=\"a.nif\"/></ModelSwitch>", "<modelswitch><art",
                                 "<!-- no element -->", "<other/>"};
    for (const char* text : texts)
        EXPECT_EQ(Parse(db, text), nullptr) << text;
    EXPECT_EQ(ParseArtSwitchFile(db, "<a/>", 4), nullptr) << "four bytes are not parsed";
    EXPECT_EQ(ParseArtSwitchFile(db, nullptr, 100), nullptr);
    const auto nested = [](int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<modelswitch>";
        for (int i = 0; i < depth; ++i)
            text += "</modelswitch>";
        return text;
    };
    EXPECT_NE(Parse(db, nested(kMaxXmlNesting)), nullptr);
    EXPECT_EQ(Parse(db, nested(kMaxXmlNesting + 1)), nullptr) << "nesting beyond the limit is refused";
}

TEST(ArtSwitchTest, LookupsFindAppendedSwitchesOfTheirKindOnly)
{
    Database db;
    auto record = Parse(db, "<modelswitch><art file=\"a.nif\"/></modelswitch>");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GetModelSwitchIndex(db, "Capes.modelswitch", false), -1) << "no source";
    EXPECT_EQ(GetModelSwitchIndex(db, "Capes.modelswitch", true), -1) << "a source without a record";
    const int source =
        db.GetSourceIndex("capes.modelswitch", false, CorvAssets::kKindFigures, 0, "modelswitch");
    ASSERT_GE(source, 0);
    uint8_t* appended = record.release();
    const int32_t index = AppendArtSwitch(db, appended);
    db.sources[static_cast<size_t>(source)].record = index;

    EXPECT_EQ(GetModelSwitchIndex(db, "Capes.modelswitch", false), index);
    EXPECT_EQ(FindModelSwitch(db, "capes"), appended);
    EXPECT_EQ(GetModelSwitch(db, index), appended);
    EXPECT_EQ(GetImageSwitch(db, index), nullptr) << "the kind must match";
    EXPECT_EQ(FindImageSwitch(db, "capes"), nullptr);
    EXPECT_EQ(GetSwitch(db, index + 1, kModelSwitch), nullptr);
}

TEST(ArtSwitchTest, SwappingReversesEveryWordAndTwiceRestores)
{
    Database db;
    auto record = Parse(db, "<modelswitch><art race=\"sylvan\" file=\"a.nif\"/></modelswitch>");
    ASSERT_NE(record, nullptr);
    std::vector<uint8_t> unswapped(record.get(), record.get() + kArtSwitchRecordSize);
    SwapArtSwitchRecord(record.get());
    EXPECT_EQ(record[3], unswapped[0]);
    EXPECT_EQ(record[4], unswapped[7]);
    EXPECT_EQ(record[163], unswapped[160]);
    SwapArtSwitchRecord(record.get());
    EXPECT_TRUE(std::equal(unswapped.begin(), unswapped.end(), record.get()));
}

TEST(CharacterMeshTest, ASourceHasOneMeshAndACachedIndexOfAnotherSourceFindsNone)
{
    Database db;
    const int body = db.GetSourceIndex("body.nif", true, CorvAssets::kKindFigures, 0, "nif");
    const int cape = db.GetSourceIndex("cape.nif", true, CorvAssets::kKindFigures, 0, "nif");
    EXPECT_EQ(GetGeometryIndex(db, body), 0);
    EXPECT_EQ(GetGeometryIndex(db, body), 0);
    const uint8_t* mesh = GetCharacterMesh(db, 0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(GetInt32(mesh), body);
    EXPECT_EQ(GetInt32(mesh + 4) | GetInt32(mesh + 8) | GetInt32(mesh + 12), 0);
    EXPECT_EQ(GetInt32(mesh + 16), -1);

    db.sources[static_cast<size_t>(cape)].record = 0;
    EXPECT_EQ(GetGeometryIndex(db, cape), -1);
    EXPECT_EQ(db.characterMeshes.Count(), 1u) << "nothing made";
    EXPECT_EQ(GetGeometryIndex(db, -1), -1);
    EXPECT_EQ(GetGeometryIndex(db, 2), -1);
    EXPECT_EQ(GetGeometryIndexByName(db, "hat.nif", false), -1);
    EXPECT_EQ(GetCharacterMeshSource(db, 1), -1);
    EXPECT_EQ(GetCharacterMesh(db, 1), nullptr);
    EXPECT_FALSE(CharacterMeshNeedsUpdating(db, 0));
    EXPECT_FALSE(RebuildCharacterMesh(db, 0));
}

TEST(CharacterMeshTest, DerivedFilesAreNamedAndLoadedFromTheArchives)
{
    character_test::DerivedFileArchive archive("assetdb/charmesh/fg.0.0.body.geom", "geometry");
    ASSERT_TRUE(archive.Mounted());
    Database db;
    db.SetBaseFolder();
    const int32_t body = GetGeometryIndexByName(db, "Art\\Body.NIF", true);
    const int32_t cape = GetGeometryIndexByName(db, "cape.nif", true);
    char name[kDerivedNameSize];
    ASSERT_TRUE(GetCharacterMeshFileName(db, body, name));
    EXPECT_STREQ(name, "assetdb\\charmesh/fg.0.0.body.geom");
    EXPECT_FALSE(GetCharacterMeshFileName(db, 5, name));
    EXPECT_STREQ(name, "");

    std::unique_ptr<CorvInputFile> file = OpenCharacterMeshFile(db, body);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(character_test::Contents(file.get()), "geometry");
    EXPECT_FALSE(DiscardCharacterMeshFile(db, body, std::move(file), 0, 0, 0));
    FileLoadJobRequest request(1, 5);
    RequestCharacterMeshFile(db, &request, body);
    EXPECT_EQ(request.GetJobType(), 7);
    EXPECT_EQ(request.GetPriority(), 0x7fff);
    Database::WaitForFileRequest(&request);
    EXPECT_TRUE(request.IsLoaded());
    EXPECT_EQ(OpenCharacterMeshFile(db, cape), nullptr);
    EXPECT_EQ(OpenCharacterMeshFile(db, 9), nullptr) << "an empty path finds nothing";
}

TEST(CharacterMeshTest, SwappingReversesTheFiveWords)
{
    Database db;
    GetGeometryIndex(db, db.GetSourceIndex("a.nif", true, CorvAssets::kKindFigures, 0, "nif"));
    uint8_t* mesh = GetCharacterMesh(db, 0);
    SwapCharacterMeshRecord(mesh);
    EXPECT_EQ(GetInt32(mesh), 0);
    EXPECT_EQ(GetInt32(mesh + 16), -1);
    PutInt32(mesh, 0x01020304);
    SwapCharacterMeshRecord(mesh);
    EXPECT_EQ(GetInt32(mesh), 0x04030201);
}

TEST(CharacterMeshTest, SkinnedGeometryAccessorsFollowTheBlockOffsets)
{
    // Two bones, one mesh, one weight list; every offset relative to its own record.
    std::vector<uint8_t> block(400, 0);
    uint8_t* b = block.data();
    PutInt32(b + 16, 2);
    PutInt32(b + 20, 32);
    PutInt32(b + 24, 1);
    PutInt32(b + 28, 32 + 2 * 108);
    uint8_t* mesh = b + 248;
    PutInt32(mesh + 4, 48);  // vertices at 296
    PutInt32(mesh + 12, 80); // indices at 328
    uint8_t* list = b + 280;
    PutInt32(list + 4, 100); // entries at 380

    EXPECT_EQ(GetSkinnedGeometryBones(b), b + 32);
    EXPECT_EQ(GetSkinnedGeometryBone(b, 1), b + 140);
    EXPECT_EQ(GetSkinnedGeometryMeshes(b), mesh);
    EXPECT_EQ(GetSkinnedGeometryMesh(b, 0), mesh);
    EXPECT_EQ(GetMeshVertices(mesh), b + 296);
    EXPECT_EQ(GetMeshIndices(mesh), b + 328);
    EXPECT_EQ(GetWeightListEntries(list), b + 380);
}
} // namespace art_switches_test
