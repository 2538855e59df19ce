// Record tables, the decal order, dependency entries, the string pool, derived-file folders,
// byte-order reversal and the files the data-build mode writes.
#include "assetdb/database/Database.h"
#include "assetdb/database/SortedIndex.h"

#include "core/threads/ThreadManager.h"
#include "files/assets/FileLoadJobRequest.h"
#include "files/fs/CorvMemoryInputFile.h"
#include "files/fs/FileSystem.h"
#include "tests/assetdb/database/DatabaseBytes.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/AssetDatabaseWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

using namespace CorvAssets;

namespace
{
TEST(RecordTableTest, GetAnswersNullOutsideTheTableAndForNullEntries)
{
    RecordTable table;
    EXPECT_EQ(table.Get(0), nullptr);
    EXPECT_EQ(table.Append(new uint8_t[4]()), 0);
    table.Resize(3);
    EXPECT_EQ(table.Count(), 3u);
    EXPECT_NE(table.Get(0), nullptr);
    EXPECT_EQ(table.Get(1), nullptr) << "a null entry holds no record";
    EXPECT_EQ(table.Get(-1), nullptr);
    EXPECT_EQ(table.Get(3), nullptr);
    table.ReleaseOwned(nullptr, nullptr);
    EXPECT_EQ(table.Count(), 0u);
}

TEST(RecordTableTest, ReleaseFreesOnlyTheRecordsAppendedAfterAnAttach)
{
    std::vector<uint8_t> image(4 * 8);
    RecordTable table;
    uint8_t** entries = table.AttachImageRecords(4);
    for (uint32_t j = 0; j < 4; ++j)
        entries[j] = image.data() + 8 * j;
    EXPECT_EQ(table.Count(), 4u);
    EXPECT_EQ(table.Get(2), image.data() + 16);
    EXPECT_EQ(table.Append(new uint8_t[8]()), 4);
    // Freeing an image record would fail in the allocator; the appended one must go.
    table.ReleaseOwned(image.data(), image.data() + image.size());
    EXPECT_EQ(table.Count(), 0u);
    // A table given up before it was filled releases without reading its entries.
    table.AttachImageRecords(1000);
    table.ReleaseOwned(image.data(), image.data() + image.size());
    EXPECT_EQ(table.Count(), 0u);
    // After release the table starts over: an appended record at index 0 is owned.
    EXPECT_EQ(table.Append(new uint8_t[8]()), 0);
    table.ReleaseOwned(nullptr, nullptr);
    // Cut back below its image records, a table owns what is appended past the new count.
    entries = table.AttachImageRecords(2);
    entries[0] = image.data();
    entries[1] = image.data() + 8;
    table.Resize(1);
    EXPECT_EQ(table.Append(new uint8_t[8]()), 1);
    table.ReleaseOwned(image.data(), image.data() + image.size());
    EXPECT_EQ(table.Count(), 0u);
}

std::vector<uint8_t> Decal(uint32_t code, uint32_t word1, uint8_t variant, int32_t first, int32_t second,
                           int32_t third)
{
    std::vector<uint8_t> record = MakeAssetRecord(60, {{0, code},
                                                       {1, word1},
                                                       {3, static_cast<uint32_t>(first)},
                                                       {7, static_cast<uint32_t>(second)},
                                                       {11, static_cast<uint32_t>(third)},
                                                       {4, 0x1234}});
    record[8] = variant;
    return record;
}

TEST(RecordTableTest, TheDecalOrderComparesCodeVariantAndThreeSignedSources)
{
    const uint32_t diffuse = 0x54536469, mask = 0x54536D61;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> a, b;
        bool aFirst; // false: the two are equal in the order
    };
    const Case cases[] = {
        {"mask after diffuse", Decal(diffuse, 0, 9, 9, 9, 9), Decal(mask, 0, 0, -1, -1, -1), true},
        {"variant", Decal(diffuse, 0, 1, 5, 5, 5), Decal(diffuse, 0, 2, 0, 0, 0), true},
        {"first slot signed", Decal(diffuse, 0, 1, -1, 5, 5), Decal(diffuse, 0, 1, 0, 0, 0), true},
        {"third slot", Decal(diffuse, 0, 1, 2, 2, 3), Decal(diffuse, 0, 1, 2, 2, 4), true},
        {"word 1 takes no part", Decal(diffuse, 7, 1, 2, 2, 3), Decal(diffuse, 8, 1, 2, 2, 3), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecalOrderLess(c.a.data(), c.b.data()), c.aFirst);
        EXPECT_FALSE(DecalOrderLess(c.b.data(), c.a.data()));
    }
    const std::vector<uint8_t> any = Decal(0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(DecalOrderLess(nullptr, any.data()));
    EXPECT_FALSE(DecalOrderLess(any.data(), nullptr));
    EXPECT_FALSE(DecalOrderLess(nullptr, nullptr));
}

// A table keyed by its records' word 0, looked up through a lazily completed index.
int32_t FindByKey(RecordTable& table, std::vector<int32_t>& order, uint32_t key)
{
    return FindInLazyIndex(
        order, table.Count(),
        [&](int32_t a, int32_t b)
        { return ReadRecordWord(table.Get(a), 0) < ReadRecordWord(table.Get(b), 0); },
        [&](int32_t index)
        {
            const uint32_t other = ReadRecordWord(table.Get(index), 0);
            return key < other ? -1 : (key > other ? 1 : 0);
        });
}

TEST(RecordTableTest, ALazyIndexIsCompletedByTheLookupAfterAppends)
{
    RecordTable table;
    std::vector<int32_t> order;
    EXPECT_EQ(FindByKey(table, order, 5), -1);
    EXPECT_TRUE(order.empty()) << "a lookup in an empty table leaves the index empty";
    for (uint32_t key : {40u, 10u, 30u})
    {
        auto* record = new uint8_t[12]();
        WriteRecordWord(record, 0, key);
        table.Append(record);
    }
    EXPECT_EQ(FindByKey(table, order, 30), 2);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 0}));
    auto* record = new uint8_t[12]();
    WriteRecordWord(record, 0, 20);
    table.Append(record);
    EXPECT_EQ(order.size(), 3u) << "appending leaves the index alone";
    EXPECT_EQ(FindByKey(table, order, 20), 3);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 3, 2, 0}));
    EXPECT_EQ(FindByKey(table, order, 25), -1);
    table.ReleaseOwned(nullptr, nullptr);
}

TEST(RecordTableTest, DependencyEntriesCopyClearAndCompareAllFourWords)
{
    uint8_t a[16], b[16];
    const std::vector<uint8_t> source = MakeAssetRecord(16, {{0, 3}, {1, 0x11}, {2, 0x22}, {3, 99}});
    std::memcpy(a, source.data(), 16);
    DependencyEntry::Copy(b, a);
    EXPECT_FALSE(DependencyEntry::Differ(a, b));
    b[15] ^= 1;
    EXPECT_TRUE(DependencyEntry::Differ(a, b));
    EXPECT_FALSE(DependencyEntry::IsEmpty(a));
    DependencyEntry::Clear(a);
    EXPECT_TRUE(DependencyEntry::IsEmpty(a));
}

TEST(StringPoolTest, InterningIgnoresLetterCaseAndAddsOnlyNewTexts)
{
    AssetDatabaseWriter writer;
    writer.AddString("default");
    writer.AddString("Bright");
    const std::vector<uint8_t> bytes = writer.Build();
    Database db;
    ASSERT_TRUE(LoadDatabaseBytes(db, bytes));
    EXPECT_EQ(db.InternString("DEFAULT"), 0);
    EXPECT_EQ(db.InternString("bright"), 1);
    EXPECT_EQ(db.strings.size(), 2u);
    EXPECT_EQ(db.InternString("Cloudy"), 2);
    EXPECT_EQ(db.InternString("apple"), 3);
    EXPECT_EQ(db.InternString("cloudy"), 2) << "the order is extended and re-sorted on the next call";
    EXPECT_EQ(db.InternString(""), -1);
    EXPECT_EQ(db.InternString(nullptr), -1);
    EXPECT_EQ(db.strings.size(), 4u);
    EXPECT_STREQ(db.GetString(2), "Cloudy");
    EXPECT_EQ(db.GetString(4), nullptr);
    EXPECT_EQ(db.GetString(-1), nullptr);
}

TEST(DerivedFolderTest, AnEmptyKindFolderMeansTheBaseFolder)
{
    Database db;
    db.SetBaseFolder();
    EXPECT_EQ(db.baseFolder, "assetdb\\");
    EXPECT_STREQ(db.GetDerivedFolder(kDerivedTextures), "assetdb\\");
    db.SetKindFolder(kDerivedTextures, "out\\tex");
    EXPECT_STREQ(db.GetDerivedFolder(kDerivedTextures), "out\\tex\\");
    db.SetKindFolder(kDerivedFixtures, "o\\");
    EXPECT_STREQ(db.GetDerivedFolder(kDerivedFixtures), "o\\");
    db.SetKindFolder(kDerivedPatches, "x");
    EXPECT_STREQ(db.GetDerivedFolder(kDerivedPatches), "x") << "a one-letter folder gets no backslash";
    EXPECT_STREQ(db.GetDerivedFolder(kDerivedRegions), "assetdb\\");
}

TEST(ByteOrderTest, SwapsReverseEachWordOfTheirBlock)
{
    std::vector<uint8_t> block(39 * 4);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> swapped = block;
    SwapWordBlock39(swapped.data());
    for (size_t word = 0; word < 39; ++word)
        for (size_t byte = 0; byte < 4; ++byte)
            EXPECT_EQ(swapped[word * 4 + byte], block[word * 4 + 3 - byte]);
    std::vector<uint8_t> partial = block;
    SwapThreeSourceSlots(partial.data());
    EXPECT_EQ(partial[47], block[44]);
    EXPECT_EQ(partial[48], block[48]) << "three slots are twelve words";
    SwapThreeWords(partial.data() + 100);
    EXPECT_EQ(partial[100], block[103]);
    EXPECT_EQ(partial[112], block[112]);
    SwapSourceSlot(swapped.data());
    EXPECT_EQ(swapped[0], block[0]);
}

TEST(DerivedFileTest, WriteFileWithTimeWritesTheBytesAndTheLastWriteTime)
{
    ScopedWorkingFolder working;
    CreateFolders("Out\\Textures\\deep");
    struct stat info
    {
    };
    ASSERT_EQ(::stat("Out/Textures/deep", &info), 0);
    ASSERT_TRUE(S_ISDIR(info.st_mode));
    CreateFolders(nullptr);

    const uint64_t time = (1700000000ull + 11644473600ull) * 10000000ull + 1234500;
    const char text[] = "derived bytes";
    ASSERT_TRUE(WriteFileWithTime(text, 13, "out\\TEXTURES\\deep\\fi.0.0.rock.stx", time));
    std::ifstream in("Out/Textures/deep/fi.0.0.rock.stx", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "derived bytes");
    EXPECT_EQ(FileSystem::GetDiskFileTime("Out/Textures/deep/fi.0.0.rock.stx"), time);

    EXPECT_FALSE(WriteFileWithTime(text, 13, "no\\such\\folder\\x.stx", time));

    auto* buffer = static_cast<uint8_t*>(FileSystem::AllocateBuffer(3, "test"));
    std::memcpy(buffer, "abc", 3);
    EXPECT_TRUE(SaveLoadedFile(std::make_unique<CorvMemoryInputFile>(buffer, 3), "Out\\copy.bin", time));
    EXPECT_EQ(FileSystem::GetDiskFileSize("Out/copy.bin"), 3u);
}

TEST(DerivedFileTest, PadToMultipleAppendsZerosUpToTheMultiple)
{
    std::string bytes = "abcde";
    PadToMultiple(bytes, 4);
    EXPECT_EQ(bytes, std::string("abcde\0\0\0", 8));
    PadToMultiple(bytes, 8);
    EXPECT_EQ(bytes.size(), 8u);
    std::string empty;
    PadToMultiple(empty, 16);
    EXPECT_TRUE(empty.empty());
}

TEST(DerivedFileTest, WaitingOnARequestNeverSubmittedReturnsAtOnce)
{
    FileLoadJobRequest request(8, 0x7fff);
    Database::WaitForFileRequest(&request);
    EXPECT_TRUE(request.IsFinished());
    Database::WaitForFileRequest(nullptr);
}
TEST(DerivedFileTest, ARangeRequestLoadsOnlyItsBytesOnADiskThread)
{
    ScopedWorkingFolder working;
    ASSERT_TRUE(working.Folder().WriteFile("Pages/lightmap.bin", std::string("0123456789")));
    thread_monitor::ThreadManager manager(true);
    struct Case
    {
        int m_offset;
        int m_length;
        const char* m_expected; // null: nothing loaded
    };
    for (const Case c : {Case{2, 3, "234"}, Case{8, 100, "89"}, Case{-1, 3, nullptr}, Case{3, -5, ""}})
    {
        FileLoadJobRequest request(4, 0x7fff);
        Database::SubmitFileRangeRequest(&request, FileSystem::kLookupLooseThenArchives, "pages/lightmap.bin",
                                         c.m_offset, c.m_length);
        Database::WaitForFileRequest(&request);
        std::unique_ptr<CorvInputFile> loaded;
        request.TakeFile(loaded);
        if (c.m_expected == nullptr)
        {
            EXPECT_EQ(loaded, nullptr) << c.m_offset;
            continue;
        }
        ASSERT_NE(loaded, nullptr) << c.m_offset;
        std::string bytes(loaded->GetSize(), '\0');
        loaded->Read(bytes.data(), 1, bytes.size());
        EXPECT_EQ(bytes, c.m_expected) << c.m_offset;
    }
}
} // namespace
