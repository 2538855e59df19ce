// The lightmap database: a generated "00_LIGHTMAP_DB" opened from a package archive and used in
// place, its folders, lookups, record keys and marks, entry files, the images it must refuse and
// the process-wide instance.
#include "tools/assetdb/zones/LightmapDatabase.h"

#include "assetdb/util/Md5.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/ManualClock.h"
#include "tests/support/assetdb/LightmapImage.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using lightmaptest::Digest;
using lightmaptest::EntryLayout;
using lightmaptest::ImageLayout;
using lightmaptest::LightmapImage;
using lightmaptest::RecordLayout;
using tessmor::LightmapDatabase;

constexpr uint32_t kCell = tessmor::kLightmapCellEntry;
constexpr uint32_t kOpenStamp = 0x5EED;

Digest Md5Of(const std::string& text)
{
    Digest digest{};
    tessmor::Md5Digest(text.data(), text.size(), digest.data());
    return digest;
}

Digest DigestOf(const uint8_t* bytes)
{
    Digest digest{};
    std::memcpy(digest.data(), bytes, digest.size());
    return digest;
}

std::string ReadAll(CorvInputFile& file)
{
    std::string text(file.GetSize(), '\0');
    file.Read(text.data(), 1, text.size());
    return text;
}

// The converted meshes of the example build; each entry's content digest is its file's MD5.
const std::string kRockBytes = "converted rock mesh, lit";
const std::string kFenceBytes = "converted fence mesh, lit";

// Entries: 0 "Rock_Large.nif" (lit), 1 "tree.nif" (no information), 2 "Fence.nif" (lit),
// 3 "dup.nif" and 4 "DUP.NIF" (the same name twice). Records: 0 and 4 share a key, 1 is a cell
// record with a digest of its own, 2 an entry record of an entry without information, 3 an entry
// record whose entry does not exist.
LightmapImage ExampleImage()
{
    LightmapImage image;
    EntryLayout rock;
    rock.name = "Rock_Large.nif";
    rock.sourceDigest = Md5Of("rock source");
    rock.contentDigest = Md5Of(kRockBytes);
    rock.vectorA[0] = 1.0f;
    rock.vectorA[1] = 2.0f;
    rock.vectorA[2] = 3.0f;
    rock.vectorB[0] = -4.0f;
    rock.vectorB[1] = 5.5f;
    rock.vectorB[2] = 6.25f;
    EntryLayout tree;
    tree.name = "tree.nif";
    tree.sourceDigest = Md5Of("tree source");
    tree.vectorA[0] = 9.0f; // unread: the entry has no content digest
    EntryLayout fence;
    fence.name = "Fence.nif";
    fence.contentDigest = Md5Of(kFenceBytes);
    EntryLayout dupLower;
    dupLower.name = "dup.nif";
    EntryLayout dupUpper;
    dupUpper.name = "DUP.NIF";
    image.entries = {rock, tree, fence, dupLower, dupUpper};
    image.auxNames = {"Alpha", "Beta", "ALPHA"};

    RecordLayout first;
    first.group = 2;
    first.entry = 0;
    first.item = 1;
    first.digest = Md5Of("an older build");
    first.buildCount = 3;
    first.builtStamp = 77;
    first.flags = 2 | 4 | (5 << 3);
    RecordLayout cell;
    cell.group = 2;
    cell.entry = kCell;
    cell.item = 55; // not part of a cell record's key
    cell.digest = Md5Of("cell lighting");
    cell.cellX = 4;
    cell.cellY = 9;
    cell.flags = 1;
    RecordLayout unlit;
    unlit.group = 1;
    unlit.entry = 1;
    unlit.digest = Md5Of("stale digest");
    unlit.cellX = 8; // not part of an entry record's key
    RecordLayout orphan;
    orphan.group = 1;
    orphan.entry = 99;
    orphan.item = 4;
    orphan.digest = Md5Of("orphan");
    RecordLayout again = first;
    again.buildCount = 8;
    image.records = {first, cell, unlit, orphan, again};
    return image;
}

// A whole-file buffer as the file system hands it over.
uint8_t* FileBuffer(const std::vector<uint8_t>& bytes)
{
    auto* buffer = static_cast<uint8_t*>(FileSystem::AllocateBuffer(bytes.size() + 1, "test"));
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    return buffer;
}

bool Attach(LightmapDatabase& db, const std::vector<uint8_t>& bytes)
{
    return db.AttachImage(FileBuffer(bytes), bytes.size());
}

// The example build in a mounted archive: the database under "build/lm" and the converted meshes
// beside it, plus files at the places that names leaving the folder would reach.
class LightmapDatabaseTest : public ::testing::Test
{
protected:
    void Mount(const std::vector<uint8_t>& image, const std::vector<std::string>& moreFiles = {})
    {
        QmpWriter archive;
        archive.Add("build/lm/database/00_LIGHTMAP_DB", image, 1);
        archive.Add("build/lm/converted_nifs/Rock_Large.nif", {kRockBytes.begin(), kRockBytes.end()}, 1);
        for (const char* other :
             {"build/lm/converted_nifs/sub/dir.nif", "build/lm/converted_nifs/back/slash.nif",
              "build/lm/escape.nif", "build/lm/converted_nifs/..hidden.nif"})
            archive.Add(other, {'x'}, 1);
        for (const std::string& other : moreFiles)
            archive.Add(other.c_str(), {'x'}, 1);
        const std::string path = m_working.Path() + "/lightmaps.qmp";
        ASSERT_TRUE(archive.WriteFile(path));
        ASSERT_TRUE(FileSystem::MountArchive(path.c_str()));
    }

    ScopedWorkingFolder m_working;
};

TEST_F(LightmapDatabaseTest, TheGeneratedImageOpensFromTheArchivesAndIsUsedInPlace)
{
    Mount(ExampleImage().Build());
    LightmapDatabase db;
    db.Open(kOpenStamp, "build/lm", "build/mesh");

    ASSERT_TRUE(db.HasImage());
    EXPECT_EQ(db.stamp, kOpenStamp);
    ASSERT_EQ(db.EntryCount(), 5u);
    EXPECT_STREQ(db.GetEntry(2).name, "Fence.nif");
    EXPECT_TRUE(db.IsInImage(db.GetEntry(2).name)) << "names are not copied";
    EXPECT_TRUE(db.IsInImage(db.GetEntry(0).information));
    EXPECT_EQ(db.GetEntry(1).information, nullptr) << "a zero content digest means no information";
    EXPECT_EQ(db.FindEntry("rock_large.NIF"), 0) << "names are found ignoring case";
    EXPECT_EQ(db.FindEntry("tree.nif"), 1);
    EXPECT_EQ(db.FindEntry("Dup.Nif"), 4) << "of two equal names the later is indexed";
    EXPECT_EQ(db.FindEntry("rock.nif"), -1);

    ASSERT_EQ(db.RecordCount(), 5u);
    EXPECT_TRUE(db.IsInImage(db.GetRecord(4)));
    EXPECT_EQ(db.FindOrAddRecord(false, 2, 0, 1), 4) << "of two equal keys the later is indexed";
    EXPECT_EQ(db.GetBuildCount(0), 3u);
    EXPECT_EQ(db.GetBuiltStamp(0), 77u);
    EXPECT_TRUE(db.GetOptionA(0));
    EXPECT_TRUE(db.GetOptionB(0));
    EXPECT_EQ(db.GetLevel(0), 5u);
    EXPECT_FALSE(db.IsStale(0));
    EXPECT_TRUE(db.IsStale(1));
    EXPECT_EQ(db.FindOrAddCellRecord(false, 2, 4, 9), 1);
    EXPECT_EQ(DigestOf(db.GetRecordDigest(0)), Md5Of("an older build"));

    ASSERT_EQ(db.AuxNameCount(), 3u);
    EXPECT_EQ(db.FindOrAddAuxName("alpha"), 2) << "of two equal names the later is indexed";
    EXPECT_EQ(db.FindOrAddAuxName("BETA"), 1);
    EXPECT_EQ(db.AuxNameCount(), 3u);
}

TEST_F(LightmapDatabaseTest, WithoutTheFileTheDatabaseHasNoImageButItsFoldersAndWorks)
{
    LightmapDatabase db;
    db.Open(1, "build/lm", "build/mesh");
    EXPECT_FALSE(db.HasImage());
    EXPECT_EQ(db.EntryCount(), 0u);
    EXPECT_EQ(db.AuxNameCount(), 0u);
    EXPECT_EQ(db.RecordCount(), 0u);
    EXPECT_EQ(db.lightmapDatabasePath, "build/lm/database/00_LIGHTMAP_DB");
    EXPECT_EQ(db.FindOrAddRecord(true, 1, 2, 3), 0);
    EXPECT_EQ(db.FindOrAddAuxName("Alpha"), 0);
}

struct RootCase
{
    const char* lightmapRoot;
    const char* meshRoot;
    const char* convertedNifs;
    const char* database;
    const char* lightmapDatabase;
    const char* meshDatabase;
    const char* nifs;
    const char* textures;
};

TEST(LightmapDatabaseFolders, RootsLoseTheirTrailingSeparatorsButNeverTheirLastCharacter)
{
    const RootCase cases[] = {
        {"art/lm", "art/mesh", "art/lm/converted_nifs", "art/lm/database", "art/lm/database/00_LIGHTMAP_DB",
         "art/mesh/00_MESH_DB", "art/mesh/nifs", "art/mesh/textures"},
        {"art/lm//", "art/mesh\\/", "art/lm/converted_nifs", "art/lm/database",
         "art/lm/database/00_LIGHTMAP_DB", "art/mesh/00_MESH_DB", "art/mesh/nifs", "art/mesh/textures"},
        {"/", "\\\\", "//converted_nifs", "//database", "//database/00_LIGHTMAP_DB", "\\/00_MESH_DB",
         "\\/nifs", "\\/textures"},
        {"", "", "/converted_nifs", "/database", "/database/00_LIGHTMAP_DB", "/00_MESH_DB", "/nifs",
         "/textures"},
    };
    for (const RootCase& c : cases)
    {
        SCOPED_TRACE(std::string("roots '") + c.lightmapRoot + "' and '" + c.meshRoot + "'");
        LightmapDatabase db;
        db.Open(0, c.lightmapRoot, c.meshRoot);
        EXPECT_EQ(db.convertedNifsPath, c.convertedNifs);
        EXPECT_EQ(db.databasePath, c.database);
        EXPECT_EQ(db.lightmapDatabasePath, c.lightmapDatabase);
        EXPECT_EQ(db.meshDatabasePath, c.meshDatabase);
        EXPECT_EQ(db.nifsPath, c.nifs);
        EXPECT_EQ(db.texturesPath, c.textures);
    }
}

TEST(LightmapDatabaseEntries, VectorsAndDigestsComeOnlyFromEntriesWithInformation)
{
    LightmapDatabase db;
    ASSERT_TRUE(Attach(db, ExampleImage().Build()));
    float a[3] = {7, 7, 7};
    float b[3] = {7, 7, 7};
    db.GetEntryVectors(0, a, b);
    EXPECT_EQ(std::vector<float>(a, a + 3), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(std::vector<float>(b, b + 3), (std::vector<float>{-4.0f, 5.5f, 6.25f}));
    EXPECT_EQ(DigestOf(db.GetEntryDigest(0)), Md5Of(kRockBytes));

    for (const uint32_t entry : {1u, 5u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(entry);
        float c[3] = {7, 7, 7};
        float d[3] = {7, 7, 7};
        db.GetEntryVectors(entry, c, d);
        EXPECT_EQ(std::vector<float>(c, c + 3), (std::vector<float>{0, 0, 0}));
        EXPECT_EQ(std::vector<float>(d, d + 3), (std::vector<float>{0, 0, 0}));
        EXPECT_TRUE(LightmapDatabase::IsZeroDigest(db.GetEntryDigest(entry)));
    }
    float only[3] = {7, 7, 7};
    db.GetEntryVectors(0, nullptr, only);
    EXPECT_EQ(only[2], 6.25f) << "either destination may be left out";
}

TEST(LightmapDatabaseRecords, ACreatedRecordIsStaleAndFoundAgainUnderItsKey)
{
    LightmapDatabase db;
    ASSERT_TRUE(Attach(db, ExampleImage().Build()));
    EXPECT_EQ(db.FindOrAddRecord(false, 3, 0, 0), -1);
    EXPECT_EQ(db.FindOrAddCellRecord(false, 3, 1, 1), -1);
    EXPECT_EQ(db.RecordCount(), 5u) << "a lookup without create adds nothing";

    const int32_t made = db.FindOrAddRecord(true, 3, 0, 0);
    EXPECT_EQ(made, 5);
    EXPECT_FALSE(db.IsInImage(db.GetRecord(5)));
    EXPECT_TRUE(db.IsStale(5));
    EXPECT_EQ(db.GetBuildCount(5), 0u);
    EXPECT_EQ(db.GetBuiltStamp(5), 0u);
    EXPECT_FALSE(db.GetOptionA(5));
    EXPECT_EQ(db.GetLevel(5), 0u);
    EXPECT_TRUE(LightmapDatabase::IsZeroDigest(db.GetRecordDigest(5)));
    EXPECT_EQ(db.FindOrAddRecord(true, 3, 0, 0), made);
    EXPECT_EQ(db.FindOrAddRecord(false, 3, 0, 0), made);

    const int32_t cell = db.FindOrAddCellRecord(true, 3, 0, 0);
    EXPECT_EQ(cell, 6) << "a cell record and an entry record with equal numbers are apart";
    EXPECT_EQ(db.FindOrAddCellRecord(true, 3, 0, 0), cell);
    const uint8_t* bytes = db.GetRecord(6);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(lightmaptest::GetWord(std::vector<uint8_t>(bytes, bytes + 44), 4), kCell);
    EXPECT_EQ(db.FindOrAddRecord(false, 3, kCell, 12), cell) << "entry 0xFFFFFFFF names the cell (0, 0)";
    EXPECT_EQ(db.RecordCount(), 7u);

    // Past the records: the getters' defaults, and updates that change nothing.
    EXPECT_TRUE(db.IsStale(7));
    EXPECT_EQ(db.GetBuildCount(7), 0u);
    EXPECT_EQ(db.GetBuiltStamp(7), 0u);
    EXPECT_FALSE(db.GetOptionB(7));
    EXPECT_EQ(db.GetLevel(7), 0u);
    EXPECT_EQ(db.GetRecord(7), nullptr);
    EXPECT_TRUE(LightmapDatabase::IsZeroDigest(db.GetRecordDigest(7)));
    db.MarkStale(7);
    db.ClearStale(7);
    EXPECT_EQ(db.MarkBuilt(7, true, true, 1), 0u);
    EXPECT_EQ(db.RecordCount(), 7u);
}

TEST(LightmapDatabaseRecords, KeysOrderByGroupThenCellsBeforeEntries)
{
    LightmapDatabase db;
    const int32_t entryRecord = db.FindOrAddRecord(true, 5, 0, 0);
    const int32_t bigCell = db.FindOrAddCellRecord(true, 5, 65535, 0);
    const int32_t lowerGroup = db.FindOrAddRecord(true, 4, 1000, 1000);
    const int32_t cellY = db.FindOrAddCellRecord(true, 5, 0, 1);
    const int32_t cellX = db.FindOrAddCellRecord(true, 5, 1, 0);
    const int32_t item = db.FindOrAddRecord(true, 5, 0, 7);
    const int32_t entry = db.FindOrAddRecord(true, 5, 1, 0);
    const int32_t highGroup = db.FindOrAddCellRecord(true, 0x80000000u, 0, 0);
    EXPECT_EQ(db.RecordCount(), 8u);
    EXPECT_EQ(db.RecordsInKeyOrder(),
              (std::vector<int32_t>{lowerGroup, cellY, cellX, bigCell, entryRecord, item, entry, highGroup}));
}

TEST(LightmapDatabaseRecords, ACellRecordIsKeyedByItsCellAndAnEntryRecordByItsEntryAndItem)
{
    LightmapDatabase db;
    ASSERT_TRUE(Attach(db, ExampleImage().Build()));
    EXPECT_EQ(db.FindOrAddCellRecord(false, 2, 4, 9), 1) << "the cell record's item is not in its key";
    EXPECT_EQ(db.FindOrAddCellRecord(false, 2, 9, 4), -1);
    EXPECT_EQ(db.FindOrAddRecord(false, 1, 1, 0), 2) << "the entry record's cell is not in its key";
    EXPECT_EQ(db.FindOrAddRecord(false, 2, 4, 9), -1);
    EXPECT_TRUE(LightmapDatabase::IsZeroDigest(db.GetRecordDigest(1)))
        << "a cell record has no digest to answer";
    const uint8_t* cell = db.GetRecord(1);
    EXPECT_EQ(DigestOf(cell + tessmor::kLightmapRecordDigest), Md5Of("cell lighting"));
}

TEST(LightmapDatabaseRecords, MarkBuiltStampsTheEntrysDigestTheOptionsAndTheDatabaseStamp)
{
    LightmapDatabase db;
    db.stamp = kOpenStamp;
    ASSERT_TRUE(Attach(db, ExampleImage().Build()));

    EXPECT_EQ(db.MarkBuilt(0, false, true, 15), 4u);
    EXPECT_EQ(DigestOf(db.GetRecordDigest(0)), Md5Of(kRockBytes)) << "the MD5 of the converted mesh";
    EXPECT_EQ(db.GetBuildCount(0), 4u);
    EXPECT_EQ(db.GetBuiltStamp(0), kOpenStamp);
    EXPECT_FALSE(db.GetOptionA(0));
    EXPECT_TRUE(db.GetOptionB(0));
    EXPECT_EQ(db.GetLevel(0), 15u);
    EXPECT_FALSE(db.IsStale(0));
    EXPECT_EQ(db.MarkBuilt(0, true, false, 0), 5u) << "every build counts";

    // A stale record of an entry without information: the zero digest replaces the old one.
    EXPECT_EQ(db.MarkBuilt(2, true, false, 3), 1u);
    EXPECT_TRUE(LightmapDatabase::IsZeroDigest(db.GetRecordDigest(2)));
    EXPECT_FALSE(db.IsStale(2));
    // An entry past the entries has no digest either.
    db.MarkBuilt(3, false, false, 0);
    EXPECT_TRUE(LightmapDatabase::IsZeroDigest(db.GetRecordDigest(3)));

    // A cell record keeps its own digest and loses its stale mark.
    ASSERT_TRUE(db.IsStale(1));
    EXPECT_EQ(db.MarkBuilt(1, true, true, 2), 1u);
    EXPECT_FALSE(db.IsStale(1));
    EXPECT_EQ(DigestOf(db.GetRecord(1) + tessmor::kLightmapRecordDigest), Md5Of("cell lighting"));
    EXPECT_EQ(db.GetBuiltStamp(1), kOpenStamp);
}

TEST(LightmapDatabaseRecords, ALevelAboveFifteenLandsAboveTheBitsTheLevelIsReadFrom)
{
    LightmapDatabase db;
    const int32_t record = db.FindOrAddRecord(true, 0, 0, 0);
    db.MarkBuilt(static_cast<uint32_t>(record), true, false, 17);
    const uint8_t* bytes = db.GetRecord(static_cast<uint32_t>(record));
    EXPECT_EQ(lightmaptest::GetWord(std::vector<uint8_t>(bytes, bytes + 44), 40), (17u << 3) | 2u);
    EXPECT_EQ(db.GetLevel(static_cast<uint32_t>(record)), 1u);
    EXPECT_TRUE(db.GetOptionA(static_cast<uint32_t>(record)));
    EXPECT_FALSE(db.IsStale(static_cast<uint32_t>(record)));
}

TEST(LightmapDatabaseChanges, NoMarkWhileTheTimeoutIsZero)
{
    ScopedManualClock clock;
    LightmapDatabase db;
    const int32_t record = db.FindOrAddRecord(true, 0, 0, 0);
    db.MarkBuilt(static_cast<uint32_t>(record), false, false, 0);
    db.MarkStale(static_cast<uint32_t>(record));
    db.MarkChanged();
    EXPECT_FALSE(db.recordsChanged);
    EXPECT_FALSE(db.changed);
    db.SetChangeTimeout(-1.0f);
    db.MarkChanged();
    db.MarkRecordsChanged();
    EXPECT_FALSE(db.changed);
    EXPECT_FALSE(db.recordsChanged);
}

TEST(LightmapDatabaseChanges, TheFirstRecordChangeSetsTheMarkWithItsSecond)
{
    ScopedManualClock clock;
    clock->SetWallStartMs(1'700'000'000'750);
    LightmapDatabase db;
    db.SetChangeTimeout(30.0f);
    EXPECT_EQ(db.changeTimeout, 30.0f);
    const auto record = static_cast<uint32_t>(db.FindOrAddRecord(true, 0, 0, 0));
    EXPECT_FALSE(db.recordsChanged) << "adding a record is not a change of a record";

    db.MarkStale(record);
    EXPECT_FALSE(db.recordsChanged) << "the record is already stale";
    db.ClearStale(record);
    EXPECT_TRUE(db.recordsChanged);
    EXPECT_EQ(db.recordsChangedTime, 1'700'000'000);
    EXPECT_FALSE(db.changed) << "the two marks are apart";

    clock->AdvanceMs(5000);
    db.MarkStale(record);
    db.MarkBuilt(record, false, false, 0);
    EXPECT_EQ(db.recordsChangedTime, 1'700'000'000) << "the time of the first change stays";

    db.MarkChanged();
    EXPECT_TRUE(db.changed);
    EXPECT_EQ(db.changedTime, 1'700'000'005);
    clock->AdvanceMs(5000);
    db.MarkChanged();
    EXPECT_EQ(db.changedTime, 1'700'000'005);
}

TEST(LightmapDatabaseChanges, EachUpdateMarksOnlyWhenItChangesTheRecord)
{
    struct Case
    {
        const char* name;
        bool startStale;
        std::function<void(LightmapDatabase&, uint32_t)> update;
        bool marks;
    };
    const Case cases[] = {
        {"stale mark on a stale record", true, [](LightmapDatabase& db, uint32_t r) { db.MarkStale(r); },
         false},
        {"stale mark on a built record", false, [](LightmapDatabase& db, uint32_t r) { db.MarkStale(r); },
         true},
        {"clear on a built record", false, [](LightmapDatabase& db, uint32_t r) { db.ClearStale(r); }, false},
        {"clear on a stale record", true, [](LightmapDatabase& db, uint32_t r) { db.ClearStale(r); }, true},
        {"build of a built record", false,
         [](LightmapDatabase& db, uint32_t r) { db.MarkBuilt(r, false, false, 0); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedManualClock clock;
        LightmapDatabase db;
        const auto record = static_cast<uint32_t>(db.FindOrAddRecord(true, 0, 0, 0));
        if (!c.startStale)
            db.MarkBuilt(record, false, false, 0);
        db.SetChangeTimeout(1.0f);
        c.update(db, record);
        EXPECT_EQ(db.recordsChanged, c.marks);
    }
}

TEST(LightmapDatabaseNames, AnAddedAuxiliaryNameIsTheDatabasesOwnCopy)
{
    LightmapDatabase db;
    ASSERT_TRUE(Attach(db, ExampleImage().Build()));
    char name[] = "Gamma";
    EXPECT_EQ(db.FindOrAddAuxName(name), 3);
    name[0] = 'X';
    EXPECT_STREQ(db.GetAuxName(3).name, "Gamma");
    EXPECT_FALSE(db.IsInImage(db.GetAuxName(3).name));
    EXPECT_EQ(db.FindOrAddAuxName("GAMMA"), 3);
    EXPECT_EQ(db.AuxNameCount(), 4u);
}

TEST_F(LightmapDatabaseTest, AnEntrysConvertedFileOpensFromTheArchives)
{
    Mount(ExampleImage().Build());
    LightmapDatabase db;
    db.Open(0, "build/lm/", "build/mesh");
    std::unique_ptr<CorvInputFile> file = db.OpenEntryFile(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(*file), kRockBytes);
    EXPECT_EQ(db.OpenEntryFile(1), nullptr) << "no converted file for tree.nif";
    EXPECT_EQ(db.OpenEntryFile(5), nullptr);

    bool opened = false;
    EXPECT_EQ(db.OpenEntryFileFlagged(99, &opened), nullptr);
    EXPECT_TRUE(opened) << "the flag is set before the open";
    EXPECT_NE(db.OpenEntryFileFlagged(0, nullptr), nullptr);
}

TEST_F(LightmapDatabaseTest, EntryNamesThatWouldLeaveTheConvertedFolderOpenNothing)
{
    LightmapImage image = ExampleImage();
    const char* names[] = {"sub/dir.nif", "back\\slash.nif", "../escape.nif", "C:escape.nif",
                           "z:/escape.nif"};
    for (const char* name : names)
    {
        EntryLayout entry;
        entry.name = name;
        image.entries.push_back(entry);
    }
    EntryLayout dots;
    dots.name = "..hidden.nif";
    image.entries.push_back(dots);
    Mount(image.Build());
    ASSERT_TRUE(FileSystem::FileExists("build/lm/converted_nifs/sub/dir.nif", FileSystem::kLookupDefault))
        << "the file a joined path would reach is there";
    ASSERT_TRUE(FileSystem::FileExists("build/lm/converted_nifs/back/slash.nif", FileSystem::kLookupDefault));

    LightmapDatabase db;
    db.Open(0, "build/lm", "build/mesh");
    ASSERT_EQ(db.EntryCount(), 11u);
    for (uint32_t entry = 5; entry < 11; ++entry)
    {
        SCOPED_TRACE(db.GetEntry(entry).name);
        EXPECT_EQ(db.FindEntry(db.GetEntry(entry).name), static_cast<int32_t>(entry))
            << "the entry is listed";
        EXPECT_EQ(db.OpenEntryFile(entry), nullptr);
    }
    EXPECT_NE(db.OpenEntryFile(0), nullptr);
}

// The joined path has a limit; cutting a longer one would open the file its first part names.
TEST_F(LightmapDatabaseTest, AnEntryWhosePathPassesTheLimitOpensNothing)
{
    LightmapImage image = ExampleImage();
    const std::string folder = "build/lm/converted_nifs/";
    const std::string longName = std::string(250, 'a') + ".nif";
    EntryLayout cut;
    cut.name = longName.substr(0, kLightmapEntryPathSize - 1 - folder.size());
    EntryLayout whole;
    whole.name = longName;
    image.entries.push_back(cut);
    image.entries.push_back(whole);
    Mount(image.Build(), {folder + cut.name});

    LightmapDatabase db;
    db.Open(0, "build/lm", "build/mesh");
    const int32_t cutEntry = db.FindEntry(cut.name.c_str());
    const int32_t wholeEntry = db.FindEntry(longName.c_str());
    ASSERT_GE(cutEntry, 0);
    ASSERT_GE(wholeEntry, 0);
    EXPECT_NE(db.OpenEntryFile(static_cast<uint32_t>(cutEntry)), nullptr) << "the cut path's file is there";
    EXPECT_EQ(db.OpenEntryFile(static_cast<uint32_t>(wholeEntry)), nullptr);
}

// Damage applied to the example image's bytes, each of which must leave no image.
struct BadImageCase
{
    const char* name;
    std::function<void(std::vector<uint8_t>&, const ImageLayout&)> damage;
};

TEST(LightmapDatabaseImage, MalformedImagesAreRefusedWhole)
{
    using lightmaptest::PutWord;
    const BadImageCase cases[] = {
        {"shorter than the header", [](auto& b, auto&) { b.resize(31); }},
        {"another code", [](auto& b, auto&) { b[3] = 'X'; }},
        {"another version", [](auto& b, auto&) { PutWord(b, 4, 7); }},
        {"entry table past the end",
         [](auto& b, auto&) { PutWord(b, 12, static_cast<uint32_t>(b.size()) - 63); }},
        {"entry count past the end", [](auto& b, auto&) { PutWord(b, 8, 0x04000000); }},
        {"entry table offset wrapping", [](auto& b, auto&) { PutWord(b, 12, 0xFFFFFFC0); }},
        {"record table past the end",
         [](auto& b, auto&) { PutWord(b, 24, static_cast<uint32_t>(b.size()) - 5 * 44 + 1); }},
        {"record count of every bit", [](auto& b, auto&) { PutWord(b, 20, 0xFFFFFFFF); }},
        {"string table past the end",
         [](auto& b, auto&) { PutWord(b, 28, static_cast<uint32_t>(b.size())); }},
        {"last name unterminated", [](auto& b, auto&) { b.pop_back(); }},
        {"more names than the table holds", [](auto& b, auto&) { PutWord(b, 16, 4); }},
        {"records over the names",
         [](auto& b, const ImageLayout& l) { PutWord(b, 24, l.stringOffset - 44 * 4); }},
        {"records over the header", [](auto& b, auto&) { PutWord(b, 24, 8); }},
        {"records over the entries",
         [](auto& b, const ImageLayout& l) { PutWord(b, 24, l.entryOffset + 64); }},
    };
    for (const BadImageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImageLayout layout;
        std::vector<uint8_t> bytes = ExampleImage().Build(&layout);
        c.damage(bytes, layout);
        LightmapDatabase db;
        EXPECT_FALSE(Attach(db, bytes));
        EXPECT_FALSE(db.HasImage());
        EXPECT_EQ(db.EntryCount(), 0u);
        EXPECT_EQ(db.AuxNameCount(), 0u);
        EXPECT_EQ(db.RecordCount(), 0u);
        EXPECT_EQ(db.FindEntry("Rock_Large.nif"), -1);
        EXPECT_EQ(db.FindOrAddRecord(true, 2, 0, 1), 0) << "the database still works without an image";
    }
}

TEST(LightmapDatabaseImage, TablesThatFitExactlyAndEmptyTablesAreAccepted)
{
    LightmapImage empty;
    LightmapDatabase none;
    EXPECT_TRUE(Attach(none, empty.Build()));
    EXPECT_TRUE(none.HasImage());
    EXPECT_EQ(none.EntryCount() + none.AuxNameCount() + none.RecordCount(), 0u);

    // Counts of zero make their offsets irrelevant.
    std::vector<uint8_t> bytes = empty.Build();
    lightmaptest::PutWord(bytes, 12, 0xFFFFFFFF);
    lightmaptest::PutWord(bytes, 24, 0xFFFFFFFF);
    lightmaptest::PutWord(bytes, 28, 0xFFFFFFFF);
    LightmapDatabase offsets;
    EXPECT_TRUE(Attach(offsets, bytes));

    LightmapImage names;
    names.auxNames = {"", "x"};
    LightmapDatabase tight;
    ASSERT_TRUE(Attach(tight, names.Build()));
    EXPECT_EQ(tight.AuxNameCount(), 2u);
    EXPECT_STREQ(tight.GetAuxName(1).name, "x");
}

TEST_F(LightmapDatabaseTest, AMalformedFileInTheArchivesLeavesNoImage)
{
    std::vector<uint8_t> bytes = ExampleImage().Build();
    bytes.pop_back();
    Mount(bytes);
    LightmapDatabase db;
    db.Open(0, "build/lm", "build/mesh");
    EXPECT_FALSE(db.HasImage());
    EXPECT_EQ(db.EntryCount(), 0u);
    EXPECT_EQ(db.OpenEntryFile(0), nullptr);
}

// The example's meshes: the rock confirmed by its source digest, the fence's zero digest, a mesh
// of its own, and auxiliary meshes for a name of the image, a name added at run time and a new
// name.
lightmaptest::MeshImage ExampleMeshes()
{
    lightmaptest::MeshImage meshes;
    meshes.meshes = {
        {"ROCK_LARGE.NIF", Md5Of("rock source")}, {"Fence.nif", {}}, {"Cliff.nif", Md5Of("cliff")}};
    meshes.auxMeshes = {{"beta", Md5Of("beta")}, {"OMEGA", Md5Of("omega")}, {"Delta", Md5Of("delta")}};
    return meshes;
}

TEST(LightmapDatabaseMeshes, AMeshImageJoinsItsMeshesToTheEntriesAndNames)
{
    LightmapDatabase db;
    ASSERT_TRUE(Attach(db, ExampleImage().Build()));
    const int32_t omega = db.FindOrAddAuxName("Omega");
    ASSERT_EQ(omega, 3);
    const std::vector<uint8_t> meshBytes = ExampleMeshes().Build();
    ASSERT_TRUE(db.AttachMeshImage(FileBuffer(meshBytes), meshBytes.size()));

    ASSERT_EQ(db.EntryCount(), 6u) << "only the mesh without an entry is added";
    EXPECT_TRUE(db.IsInMeshImage(db.GetEntry(0).meshRecord));
    EXPECT_STREQ(db.GetEntry(0).name, "Rock_Large.nif") << "an entry keeps its own name";
    EXPECT_EQ(db.GetEntry(1).meshRecord, nullptr);
    EXPECT_EQ(db.FindEntry("cliff.NIF"), 5);
    EXPECT_EQ(db.GetEntry(5).information, nullptr);
    EXPECT_TRUE(db.IsInMeshImage(db.GetEntry(5).name));
    EXPECT_TRUE(LightmapDatabase::IsZeroDigest(db.GetEntryDigest(5)));

    ASSERT_EQ(db.AuxNameCount(), 5u);
    EXPECT_EQ(db.FindOrAddAuxName("BETA"), 1);
    EXPECT_STREQ(db.GetAuxName(1).name, "beta") << "the pair takes the mesh's spelling";
    EXPECT_TRUE(db.IsInMeshImage(db.GetAuxName(1).meshRecord));
    EXPECT_EQ(db.FindOrAddAuxName("omega"), omega);
    EXPECT_STREQ(db.GetAuxName(3).name, "OMEGA");
    EXPECT_TRUE(db.IsInMeshImage(db.GetAuxName(3).name));
    EXPECT_EQ(db.FindOrAddAuxName("delta"), 4);
    EXPECT_EQ(db.GetAuxName(0).meshRecord, nullptr);
    EXPECT_EQ(db.AuxNameCount(), 5u);
}

TEST(LightmapDatabaseMeshes, AnEntrysDigestNeedsItsMeshToConfirmTheSourceDigest)
{
    struct Case
    {
        const char* name;
        Digest meshDigest;
        bool confirmed;
    };
    const Case cases[] = {
        {"the source digest", Md5Of("rock source"), true},
        {"another digest", Md5Of("rock source, edited"), false},
        {"the zero digest", Digest{}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LightmapDatabase db;
        ASSERT_TRUE(Attach(db, ExampleImage().Build()));
        lightmaptest::MeshImage meshes;
        meshes.meshes = {{"Rock_Large.nif", c.meshDigest}};
        const std::vector<uint8_t> bytes = meshes.Build();
        ASSERT_TRUE(db.AttachMeshImage(FileBuffer(bytes), bytes.size()));
        EXPECT_EQ(DigestOf(db.GetEntryDigest(0)), c.confirmed ? Md5Of(kRockBytes) : Digest{});
        db.MarkBuilt(0, false, false, 0);
        EXPECT_EQ(DigestOf(db.GetRecordDigest(0)), c.confirmed ? Md5Of(kRockBytes) : Digest{});
    }
}

TEST(LightmapDatabaseMeshes, MalformedMeshImagesAreRefusedAndMergeNothing)
{
    using lightmaptest::MeshImageLayout;
    using lightmaptest::PutWord;
    const struct
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&, const MeshImageLayout&)> damage;
    } cases[] = {
        {"shorter than the header", [](auto& b, auto&) { b.resize(27); }},
        {"mesh table past the end",
         [](auto& b, auto&) { PutWord(b, 12, static_cast<uint32_t>(b.size()) - 3 * 28 + 1); }},
        {"mesh count of every bit", [](auto& b, auto&) { PutWord(b, 8, 0xFFFFFFFF); }},
        {"auxiliary table past the end", [](auto& b, auto&) { PutWord(b, 20, 0xFFFFFFF0); }},
        {"string table past the end",
         [](auto& b, auto&) { PutWord(b, 24, static_cast<uint32_t>(b.size())); }},
        {"last name unterminated", [](auto& b, auto&) { b.pop_back(); }},
        {"more names than the table holds", [](auto& b, auto&) { PutWord(b, 16, 4); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LightmapDatabase db;
        ASSERT_TRUE(Attach(db, ExampleImage().Build()));
        MeshImageLayout layout;
        std::vector<uint8_t> bytes = ExampleMeshes().Build(&layout);
        c.damage(bytes, layout);
        EXPECT_FALSE(db.AttachMeshImage(FileBuffer(bytes), bytes.size()));
        EXPECT_EQ(db.EntryCount(), 5u);
        EXPECT_EQ(db.AuxNameCount(), 3u);
        EXPECT_EQ(db.GetEntry(0).meshRecord, nullptr);
        EXPECT_EQ(DigestOf(db.GetEntryDigest(0)), Md5Of(kRockBytes));
    }

    LightmapDatabase db;
    const std::vector<uint8_t> bytes = ExampleMeshes().Build();
    ASSERT_TRUE(db.AttachMeshImage(FileBuffer(bytes), bytes.size()));
    EXPECT_EQ(db.EntryCount(), 3u) << "without a lightmap image every mesh is an entry";
    EXPECT_FALSE(db.AttachMeshImage(FileBuffer(bytes), bytes.size())) << "one mesh image at a time";
    EXPECT_EQ(db.EntryCount(), 3u);
}

class LightmapDatabaseGlobal : public ::testing::Test
{
protected:
    void SetUp() override { tessmor::DestroyLightmapDatabase(); }
    void TearDown() override { tessmor::DestroyLightmapDatabase(); }
};

TEST_F(LightmapDatabaseGlobal, CreatingTwiceMakesOneInstance)
{
    EXPECT_FALSE(tessmor::HasLightmapDatabase());
    EXPECT_TRUE(tessmor::CreateLightmapDatabase());
    LightmapDatabase* first = tessmor::GetLightmapDatabase();
    ASSERT_NE(first, nullptr);
    first->stamp = 12;
    EXPECT_TRUE(tessmor::CreateLightmapDatabase());
    EXPECT_EQ(tessmor::GetLightmapDatabase(), first);
    EXPECT_EQ(tessmor::GetLightmapDatabase()->stamp, 12u);
    EXPECT_TRUE(tessmor::HasLightmapDatabase());
}

TEST_F(LightmapDatabaseGlobal, DestroyWithoutAnInstanceDoesNothing)
{
    tessmor::DestroyLightmapDatabase();
    EXPECT_EQ(tessmor::GetLightmapDatabase(), nullptr);
    EXPECT_FALSE(tessmor::HasLightmapDatabase());
}

TEST_F(LightmapDatabaseGlobal, AfterDestroyCreateMakesAFreshInstance)
{
    ASSERT_TRUE(tessmor::CreateLightmapDatabase());
    tessmor::GetLightmapDatabase()->stamp = 12;
    tessmor::GetLightmapDatabase()->FindOrAddRecord(true, 1, 2, 3);
    tessmor::DestroyLightmapDatabase();
    EXPECT_FALSE(tessmor::HasLightmapDatabase());
    EXPECT_EQ(tessmor::GetLightmapDatabase(), nullptr);

    ASSERT_TRUE(tessmor::CreateLightmapDatabase());
    LightmapDatabase* fresh = tessmor::GetLightmapDatabase();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->stamp, 0u);
    EXPECT_EQ(fresh->RecordCount(), 0u);
    EXPECT_EQ(fresh->changeTimeout, 0.0f);
    EXPECT_FALSE(fresh->changed);
}

} // namespace
