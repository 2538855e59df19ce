// Opening "tessmor.db": the builder's bytes, the checks that end in the empty database, the
// tables attached in place, and the damage that must never be attached.
#include "assetdb/database/Database.h"

#include "files/fs/FileSystem.h"
#include "files/fs/FileView.h"
#include "tests/assetdb/database/DatabaseBytes.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/AssetDatabaseWriter.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace CorvAssets;

namespace
{
constexpr uint32_t kNoSourceWord = 0xFFFFFFFFu;
}

namespace
{
bool LoadBytes(Database& db, const std::vector<uint8_t>& bytes)
{
    return LoadDatabaseBytes(db, bytes);
}

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

void ExpectEmpty(const Database& db)
{
    EXPECT_TRUE(db.sources.empty());
    EXPECT_TRUE(db.strings.empty());
    EXPECT_EQ(db.texturePairs.Count(), 0u);
    EXPECT_EQ(db.textures.Count(), 0u);
    EXPECT_EQ(db.skyDomes.Count(), 0u);
    EXPECT_EQ(db.baseFolder, "assetdb\\");
    ASSERT_NE(db.image, nullptr);
    EXPECT_EQ(db.imageEnd - db.image, 828);
}

TEST(AssetDatabaseFileTest, TheBuilderWritesTheExampleAndTheEmptyFileByteForByte)
{
    const std::vector<uint8_t> example = MakeExampleAssetDatabase();
    ASSERT_EQ(example.size(), 920u);
    const std::vector<uint8_t> head = {0x62, 0x64, 0x53, 0x54, 0x1c, 0, 0, 0, 0x98, 0x03, 0, 0};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), example.begin()));
    std::vector<uint8_t> expected(920, 0);
    std::copy(head.begin(), head.end(), expected.begin());
    const uint8_t desc0[] = {2, 0, 0, 0, 0x3c, 0x03, 0, 0};
    const uint8_t desc1[] = {1, 0, 0, 0, 0x54, 0x03, 0, 0};
    const uint8_t desc8[] = {1, 0, 0, 0, 0x5c, 0x03, 0, 0};
    std::memcpy(&expected[12], desc0, 8);
    std::memcpy(&expected[24], desc1, 8);
    std::memcpy(&expected[108], desc8, 8);
    const uint8_t keys[] = {0, 0, 0, 0, 2, 'a', '.', 'd', 'd', 's', 0, 0,
                            0, 0, 0, 0, 2, 'b', '.', 'd', 'd', 's', 0, 0};
    std::memcpy(&expected[828], keys, sizeof(keys));
    std::memcpy(&expected[852], "default", 8);
    std::memset(&expected[860], 0xff, 4);
    expected[876] = 0; // word 4: first source 0
    expected[892] = 1; // word 8: second source 1
    EXPECT_EQ(example, expected);

    const std::vector<uint8_t> empty = MakeEmptyAssetDatabase();
    std::vector<uint8_t> expectedEmpty(828, 0);
    const uint8_t emptyHead[] = {0x62, 0x64, 0x53, 0x54, 0x1c, 0, 0, 0, 0x3c, 0x03, 0, 0};
    std::memcpy(expectedEmpty.data(), emptyHead, sizeof(emptyHead));
    EXPECT_EQ(empty, expectedEmpty);
}

TEST(AssetDatabaseFileTest, LoadOpensTheArchiveEntryAndAttachesItInPlace)
{
    ScopedWorkingFolder working;
    QmpWriter archive;
    archive.Add("assetdb/tessmor.db", MakeExampleAssetDatabase(), 1);
    ASSERT_TRUE(archive.WriteFile(working.Folder() / "assets.qmp"));
    ASSERT_TRUE(FileSystem::MountArchive((working.Folder() / "assets.qmp").c_str()));

    Database db;
    EXPECT_TRUE(db.Load());
    EXPECT_TRUE(db.packed);
    EXPECT_FALSE(db.fromDisk);
    EXPECT_EQ(db.baseFolder, "assetdb\\");
    ASSERT_EQ(db.sources.size(), 2u);
    EXPECT_STREQ(db.GetSourceName(0), "a.dds");
    EXPECT_STREQ(db.GetSourceName(1), "b.dds");
    EXPECT_TRUE(db.IsInImage(db.sources[0].key));
    EXPECT_EQ(db.sources[0].record, -1);
    ASSERT_EQ(db.strings.size(), 1u);
    EXPECT_STREQ(db.strings[0], "default");
    ASSERT_EQ(db.texturePairs.Count(), 1u);
    EXPECT_EQ(db.texturePairs.Get(0), db.image + 860) << "records are used in place";
    EXPECT_EQ(db.FindTexturePairIndex(-1, 0, 1), 0);
}

// An entry stored unpacked is mapped from the archive instead of read: the same checks, the
// same tables, and writes into records stay out of the archive.
TEST(AssetDatabaseFileTest, LoadGivesTheSameDatabaseFromAMappedAndFromARead)
{
    std::vector<uint8_t> wrongSize = MakeExampleAssetDatabase();
    PutWord(wrongSize, 8, 919);
    AssetDatabaseWriterOptions oldVersion;
    oldVersion.version = 27;
    std::vector<uint8_t> keysPastEnd = MakeExampleAssetDatabase();
    PutWord(keysPastEnd, 12, 3); // a third key where the image ends
    std::vector<uint8_t> shortFile = MakeEmptyAssetDatabase();
    shortFile.pop_back();
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
        const char* diagnostic;
    };
    const Case cases[] = {
        {"example", MakeExampleAssetDatabase(), true, ""},
        {"size one short", wrongSize, false, "Packed database is wrong size. Expected 919, file was 920."},
        {"version 27", AssetDatabaseWriter(oldVersion).Build(), false,
         "Packed database v27 not loadable by code v28."},
        {"key count past the image", keysPastEnd, false, "Packed asset database is invalid."},
        {"827 bytes", shortFile, false, ""},
    };
    for (const Case& c : cases)
    {
        for (const uint16_t mode : {uint16_t{0}, uint16_t{1}})
        {
            SCOPED_TRACE(std::string(c.name) + (mode == 0 ? ", mapped" : ", read"));
            ScopedWorkingFolder working;
            QmpWriter archive;
            archive.Add("Other.txt", std::vector<uint8_t>(13, 'x'), 0); // the entry starts inside a page
            archive.Add("assetdb/tessmor.db", c.bytes, mode);
            const std::string path = working.Folder() / "assets.qmp";
            ASSERT_TRUE(archive.WriteFile(path));
            ASSERT_TRUE(FileSystem::MountArchive(path.c_str()));
            {
                FileView view;
                ASSERT_TRUE(
                    FileSystem::OpenFileView("assetdb\\tessmor.db", FileSystem::kLookupDefault, view));
                ASSERT_EQ(view.IsMapped(), mode == 0);
            }

            Database db;
            for (int kind = 1; kind < kSourceKindCount; ++kind)
                db.kindFound[kind] = 1;
            EXPECT_EQ(db.Load(), c.loads);
            EXPECT_STREQ(db.GetLoadDiagnostic(), c.diagnostic);
            if (!c.loads)
            {
                ExpectEmpty(db);
                continue;
            }
            EXPECT_TRUE(db.packed);
            EXPECT_FALSE(db.fromDisk);
            ASSERT_EQ(db.imageEnd - db.image, static_cast<ptrdiff_t>(c.bytes.size()));
            EXPECT_EQ(std::vector<uint8_t>(db.image, db.imageEnd), c.bytes);
            ASSERT_EQ(db.texturePairs.Count(), 1u);
            EXPECT_EQ(db.texturePairs.Get(0), db.image + 860);
            EXPECT_EQ(db.FindTexturePairIndex(-1, 0, 1), 0);
            db.texturePairs.Get(0)[4] = 7; // a record changed in place
            EXPECT_EQ(ReadArchivedText("assetdb/tessmor.db"), std::string(c.bytes.begin(), c.bytes.end()))
                << "the archive keeps its bytes";
        }
    }
}

TEST(AssetDatabaseFileTest, NoFileGivesTheEmptyDatabaseAndNamesTheMissingKinds)
{
    ScopedWorkingFolder working;
    Database db;
    db.kindFound[kKindFixtures] = 1;
    EXPECT_FALSE(db.Load());
    ExpectEmpty(db);
    EXPECT_STREQ(db.GetLoadDiagnostic(),
                 "No source data for figure or lightmap or item or sky or zone. They'll be missing.");
}

TEST(AssetDatabaseFileTest, AHeaderOnlyFileOpensWithEmptyTables)
{
    Database db;
    EXPECT_TRUE(LoadBytes(db, MakeEmptyAssetDatabase()));
    ExpectEmpty(db);
    EXPECT_STREQ(db.GetLoadDiagnostic(), "");
}

struct BadHeaderCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    const char* diagnostic; // before the missing-kinds text replaces it; null: none expected
};

TEST(AssetDatabaseFileTest, ABadHeaderGivesTheEmptyDatabase)
{
    std::vector<uint8_t> shortFile = MakeEmptyAssetDatabase();
    shortFile.pop_back();
    std::vector<uint8_t> badMagic = MakeEmptyAssetDatabase();
    badMagic[0] = 'x';
    std::vector<uint8_t> sizeOneShort = MakeExampleAssetDatabase();
    PutWord(sizeOneShort, 8, 919);
    AssetDatabaseWriterOptions oldVersion;
    oldVersion.version = 27;
    const BadHeaderCase cases[] = {
        {"827 bytes", shortFile, nullptr},
        {"bad magic", badMagic, "Packed asset database is invalid."},
        {"size one short", sizeOneShort, "Packed database is wrong size. Expected 919, file was 920."},
        {"version 27", AssetDatabaseWriter(oldVersion).Build(),
         "Packed database v27 not loadable by code v28."},
    };
    for (const BadHeaderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Database db;
        for (int kind = 1; kind < kSourceKindCount; ++kind)
            db.kindFound[kind] = 1; // no missing-kinds text: the header's own diagnostic stays
        EXPECT_FALSE(LoadBytes(db, c.bytes));
        ExpectEmpty(db);
        EXPECT_STREQ(db.GetLoadDiagnostic(), c.diagnostic != nullptr ? c.diagnostic : "");
    }
}

TEST(AssetDatabaseFileTest, TheFirstOfTwoEqualKeysWinsAndBothEntriesExist)
{
    AssetDatabaseWriter writer;
    writer.AddSource(kKindFixtures, 0, "rock.nif");
    writer.AddSource(kKindFixtures, 0, "rock.nif");
    writer.AddRecord(kDescFixtures, MakeAssetRecord(56, {{0, 1}}));
    Database db;
    ASSERT_TRUE(LoadBytes(db, writer.Build()));
    ASSERT_EQ(db.sources.size(), 2u);
    EXPECT_EQ(db.sourceIndexByKey.Size(), 1u);
    EXPECT_EQ(db.GetSourceIndex("rock.nif", false, kKindFixtures, 0, "nif"), 0);
    EXPECT_EQ(db.sources[0].record, -1);
    EXPECT_EQ(db.sources[1].record, 0) << "the back-reference follows the record's source word";
}

TEST(AssetDatabaseFileTest, EverySourceLinkedTableSetsItsBackReferences)
{
    AssetDatabaseWriter writer;
    for (int i = 0; i < 8; ++i)
        writer.AddSource(kKindFigures, 0, "s" + std::to_string(i) + ".png");
    writer.AddRecord(kDescCharacterArts, MakeAssetRecord(72, {{0, 0}}));
    writer.AddRecord(kDescFigureParts, MakeAssetRecord(48, {{0, 1}}));
    writer.AddRecord(kDescArtSwitches, MakeAssetRecord(164, {{0, 1}, {1, 2}}));
    writer.AddRecord(kDescCharacterMeshes, MakeAssetRecord(20, {{0, 3}}));
    writer.AddRecord(kDescTextures, MakeAssetRecord(60, {{0, 4}}));
    writer.AddRecord(kDescLightmaps, MakeAssetRecord(40, {{5, 5}}));
    writer.AddRecord(kDescSkyDomes, MakeAssetRecord(80, {{0, 6}, {4, 80}}));
    writer.AddRecord(kDescSkyDomes, MakeAssetRecord(76, {{0, 7}, {4, 76}}));
    writer.AddRecord(kDescPatches, MakeAssetRecord(12, {}));
    writer.AddRecord(kDescRegions, MakeAssetRecord(32, {}));
    Database db;
    ASSERT_TRUE(LoadBytes(db, writer.Build()));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(db.sources[static_cast<size_t>(i)].record, 0) << "source " << i;
    EXPECT_EQ(db.sources[6].record, 0);
    EXPECT_EQ(db.sources[7].record, 1);
    ASSERT_EQ(db.skyDomes.Count(), 2u);
    EXPECT_EQ(db.skyDomes.Get(1), db.skyDomes.Get(0) + 80) << "self-sized records follow by their size word";
    EXPECT_EQ(db.patches.Count(), 1u);
    EXPECT_EQ(db.regions.Count(), 1u);
    EXPECT_EQ(db.GetImageRecord(kDescTextures, 0), db.textures.Get(0));
    EXPECT_EQ(db.GetImageRecord(kDescTextures, 1), nullptr);
}

TEST(AssetDatabaseFileTest, RunsOfEqualSizedSkyRecordsAndTheSizesBetweenThemAreFollowed)
{
    AssetDatabaseWriter writer;
    writer.AddSource(kKindSkies, 0, "dawn.sky");
    const uint32_t sizes[] = {76, 76, 76, 88, 76, 76, 100};
    for (uint32_t j = 0; j < 7; ++j)
        writer.AddRecord(kDescSkyDomes,
                         MakeAssetRecord(sizes[j], {{0, j == 5 ? 0u : kNoSourceWord}, {4, sizes[j]}}));
    Database db;
    ASSERT_TRUE(LoadBytes(db, writer.Build()));
    ASSERT_EQ(db.skyDomes.Count(), 7u);
    for (int32_t j = 1; j < 7; ++j)
        EXPECT_EQ(db.skyDomes.Get(j), db.skyDomes.Get(j - 1) + sizes[j - 1]) << j;
    EXPECT_EQ(db.sources[0].record, 5) << "a record inside a run links its source";

    // A record inside a run whose source word is past the sources spoils the whole image.
    AssetDatabaseWriter bad;
    bad.AddSource(kKindSkies, 0, "dawn.sky");
    for (uint32_t j = 0; j < 4; ++j)
        bad.AddRecord(kDescSkyDomes, MakeAssetRecord(76, {{0, j == 2 ? 3u : 0u}, {4, 76}}));
    Database spoiled;
    EXPECT_FALSE(LoadBytes(spoiled, bad.Build()));
    EXPECT_EQ(spoiled.skyDomes.Count(), 0u);
}

TEST(AssetDatabaseFileTest, DecalsAreOrderedByTheDecalOrderOnAttach)
{
    AssetDatabaseWriter writer;
    writer.AddRecord(kDescDecals, MakeAssetRecord(60, {{0, 0x54536D61}, {3, 1}})); // mask
    writer.AddRecord(kDescDecals, MakeAssetRecord(60, {{0, 0x54536469}, {3, 5}})); // diffuse
    writer.AddRecord(kDescDecals, MakeAssetRecord(60, {{0, 0x54536469}, {3, 2}}));
    Database db;
    ASSERT_TRUE(LoadBytes(db, writer.Build()));
    EXPECT_EQ(db.decalOrder, (std::vector<int32_t>{2, 1, 0}));
}

// Damage inside an otherwise valid file: each must give the empty database, never a read
// outside the image.
TEST(AssetDatabaseFileTest, DamagedTablesGiveTheEmptyDatabase)
{
    struct Damage
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Damage> cases;
    auto example = [] { return MakeExampleAssetDatabase(); };
    {
        AssetDatabaseWriter writer;
        writer.AddSource(kKindFixtures, 0, "a.dds");
        writer.AddSource(kKindFixtures, 0, "b.dds");
        std::vector<uint8_t> b = writer.Build();
        PutWord(b, 12, 3); // a third key where the image ends
        cases.push_back({"key count past the image", b});
    }
    {
        std::vector<uint8_t> b = example();
        PutWord(b, 28, 0xFFFFFF00u);
        cases.push_back({"string pool offset past the image", b});
    }
    {
        std::vector<uint8_t> b = example();
        PutWord(b, 108, 0x10000000u);
        cases.push_back({"texture pair count past the image", b});
    }
    {
        std::vector<uint8_t> b = example();
        b[832] = 9;
        cases.push_back({"source kind outside the table", b});
    }
    {
        AssetDatabaseWriter writer;
        writer.AddString("unterminated");
        std::vector<uint8_t> b = writer.Build();
        b.back() = 'x';
        cases.push_back({"string without its terminator", b});
    }
    {
        AssetDatabaseWriter writer;
        writer.AddSource(kKindFixtures, 0, "rock.nif");
        writer.AddRecord(kDescFixtures, MakeAssetRecord(56, {{0, 7}}));
        cases.push_back({"source word past the sources", writer.Build()});
    }
    {
        AssetDatabaseWriter writer;
        writer.AddRecord(kDescSkyLights, MakeAssetRecord(308, {{0, 0xFFFFFFFFu}, {4, 20}}));
        cases.push_back({"sky light smaller than a sky light", writer.Build()});
    }
    {
        AssetDatabaseWriter writer;
        writer.AddRecord(kDescSkySchedules, MakeAssetRecord(48, {{0, 0xFFFFFFFFu}, {4, 4096}}));
        cases.push_back({"sky schedule running past the image", writer.Build()});
    }
    for (const Damage& c : cases)
    {
        SCOPED_TRACE(c.name);
        Database db;
        EXPECT_FALSE(LoadBytes(db, c.bytes));
        ExpectEmpty(db);
    }
}

TEST(AssetDatabaseFileTest, TablesAtUnalignedOffsetsAreReadInPlace)
{
    // Keys have any length, so the tables after them sit at unaligned offsets.
    AssetDatabaseWriterOptions options;
    options.alignTables = false;
    AssetDatabaseWriter writer(options);
    writer.AddSource(kKindFixtures, 0, "odd.dds");
    writer.AddRecord(kDescTextures, MakeAssetRecord(60, {{0, 0}}));
    writer.AddSource(kKindFixtures, 0, "x.dds");
    const std::vector<uint8_t> bytes = writer.Build();
    Database db;
    ASSERT_TRUE(LoadBytes(db, bytes));
    EXPECT_NE((db.textures.Get(0) - db.image) % 4, 0) << "the table starts at an unaligned offset";
    EXPECT_EQ(db.sources[0].record, 0);
}

TEST(AssetDatabaseFileTest, OpenDatabaseOpensOnceAndCloseDatabaseForgetsIt)
{
    ScopedWorkingFolder working;
    EXPECT_EQ(GetDatabase(), nullptr);
    OpenDatabase();
    Database* first = GetDatabase();
    ASSERT_NE(first, nullptr);
    first->InternString("marker");
    OpenDatabase();
    EXPECT_EQ(GetDatabase(), first);
    EXPECT_EQ(GetDatabase()->strings.size(), 1u);
    CloseDatabase();
    EXPECT_EQ(GetDatabase(), nullptr);
    CloseDatabase();
}

TEST(AssetDatabaseFileTest, RecordsAppendedAtRunTimeAreFreedAndImageRecordsLeftAlone)
{
    // Run under the address sanitizer: a double free or a free of an image record fails it.
    Database db;
    ASSERT_TRUE(LoadBytes(db, MakeExampleAssetDatabase()));
    RecordTable* tables[] = {&db.figureParts,     &db.characterArts, &db.artSwitches,  &db.skyDomes,
                             &db.skyLights,       &db.skyPosts,      &db.skySchedules, &db.decals,
                             &db.characterMeshes, &db.textures,      &db.texturePairs, &db.fixtures,
                             &db.lightmaps,       &db.patches,       &db.regions};
    for (RecordTable* table : tables)
    {
        const auto before = static_cast<int32_t>(table->Count());
        EXPECT_EQ(db.AppendRecord(*table, new uint8_t[64]()), before);
    }
    EXPECT_EQ(db.texturePairs.Count(), 2u);
    EXPECT_TRUE(db.IsInImage(db.texturePairs.Get(0)));
    EXPECT_FALSE(db.IsInImage(db.texturePairs.Get(1)));
    EXPECT_EQ(db.GetSourceIndex("new.dds", true, kKindFixtures, 0, "dds"), 2);
    EXPECT_EQ(db.InternString("another"), 1);
}
} // namespace
