#include "tools/assetdb/zones/LightmapRecords.h"

#include "assetdb/database/Database.h"
#include "core/threads/JobRequest.h"
#include "core/threads/ThreadManager.h"
#include "files/assets/FileLoadJobRequest.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using CorvAssets::Database;

TEST(LightmapRecords, OneRecordPerLightmapSourceStartingUnbuilt)
{
    Database db;
    EXPECT_EQ(tessmor::GetLightmapIndex(db, false, 3, "harbour.lmin"), -1) << "no source, none made";
    EXPECT_EQ(tessmor::GetLightmapCount(db), 0u);

    const int32_t harbour = tessmor::GetLightmapIndex(db, true, 3, "harbour.lmin");
    EXPECT_EQ(harbour, 0);
    EXPECT_EQ(tessmor::GetLightmapIndex(db, true, 3, "Harbour.lmin"), harbour);
    EXPECT_EQ(tessmor::GetLightmapIndex(db, false, 3, "harbour"), harbour)
        << "the kind's extension is its own";
    const int32_t otherZone = tessmor::GetLightmapIndex(db, true, 4, "harbour.lmin");
    EXPECT_EQ(otherZone, 1);
    EXPECT_EQ(tessmor::GetLightmapCount(db), 2u);

    const int source = db.GetSourceIndex("harbour", false, CorvAssets::kKindLightmaps, 3, "lmin");
    ASSERT_GE(source, 0);
    EXPECT_EQ(db.sources[static_cast<size_t>(source)].record, harbour);

    const uint8_t* record = tessmor::GetLightmap(db, harbour);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(std::all_of(record, record + 20, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(tessmor::LightmapSource(record), source);
    EXPECT_TRUE(std::all_of(record + 24, record + 36, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(static_cast<int32_t>(ReadRecordWord(record, 9)), -1);

    EXPECT_EQ(tessmor::GetLightmap(db, 2), nullptr);
    EXPECT_EQ(tessmor::GetLightmap(db, -1), nullptr);
    EXPECT_EQ(tessmor::GetLightmapIndex(db, true, 3, ""), -1);
}

TEST(LightmapRecords, RecordsCopyWhole)
{
    uint8_t source[tessmor::kLightmapRecordSize];
    for (size_t i = 0; i < sizeof source; ++i)
        source[i] = static_cast<uint8_t>(i * 7 + 1);
    uint8_t copy[tessmor::kLightmapRecordSize + 1] = {};
    tessmor::CopyLightmapRecord(copy, source);
    EXPECT_EQ(std::memcmp(copy, source, sizeof source), 0);
    EXPECT_EQ(copy[tessmor::kLightmapRecordSize], 0);
}

TEST(LightmapRecords, FileNamesUseTheLightmapFolderAndTheSourceStem)
{
    Database db;
    db.SetKindFolder(CorvAssets::kDerivedLightmaps, "built");
    const int32_t index = tessmor::GetLightmapIndex(db, true, 12, "Cove.lmin");
    char name[tessmor::kLightmapFileNameCapacity];
    ASSERT_TRUE(tessmor::GetLightmapFileName(db, index, name));
    EXPECT_STREQ(name, "built\\lightmaps/lm.0.12.cove.lmp");

    char small[12];
    ASSERT_TRUE(tessmor::GetLightmapFileName(db, index, small, sizeof small));
    EXPECT_STREQ(small, "built\\light");

    std::strcpy(name, "stale");
    EXPECT_FALSE(tessmor::GetLightmapFileName(db, index + 1, name));
    EXPECT_STREQ(name, "");

    // A null entry, and a record whose source is not in the list.
    EXPECT_EQ(tessmor::AppendLightmap(db, nullptr), 1);
    std::strcpy(name, "stale");
    EXPECT_FALSE(tessmor::GetLightmapFileName(db, 1, name));
    EXPECT_STREQ(name, "");
    auto* orphan = new uint8_t[tessmor::kLightmapRecordSize]();
    WriteRecordWord(orphan + tessmor::kLightmapDependencyOffset, 0, 99);
    const int32_t orphanIndex = tessmor::AppendLightmap(db, orphan);
    std::strcpy(name, "stale");
    EXPECT_FALSE(tessmor::GetLightmapFileName(db, orphanIndex, name));
    EXPECT_STREQ(name, "");
}

class LightmapCompletionCount final : public JobRequest::CompletionCallback
{
public:
    explicit LightmapCompletionCount(int& count) : m_count(count) {}
    void OnRequestComplete(JobRequest* /*request*/) override { ++m_count; }

private:
    int& m_count;
};

TEST(LightmapRecords, RequestsWithNothingToLoadCompleteAtOnceWithoutAFile)
{
    Database db;
    int completions = 0;
    FileLoadJobRequest request(1, 5);
    request.SetCompletionCallback(new LightmapCompletionCount(completions));
    tessmor::RequestLightmapFile(0, &request, db);
    EXPECT_EQ(request.GetJobType(), tessmor::kLightmapRequestJobType);
    EXPECT_EQ(request.GetPriority(), tessmor::kLightmapRequestPriority);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(request.IsLoaded());
    EXPECT_EQ(request.GetFileName(), "");

    std::unique_ptr<CorvInputFile> file;
    EXPECT_EQ(&tessmor::LoadLightmapFile(db, 5, file), &file);
    EXPECT_EQ(file, nullptr);
    EXPECT_FALSE(tessmor::LightmapNeedsUpdating(db, 0));
    EXPECT_FALSE(tessmor::RebuildLightmap(db, 0));
}

TEST(LightmapRecords, LoadsThePageFileFromTheArchivesOnADiskThread)
{
    ScopedWorkingFolder working;
    Database db;
    db.SetBaseFolder();
    const int32_t cove = tessmor::GetLightmapIndex(db, true, 2, "cove.lmin");
    const int32_t reef = tessmor::GetLightmapIndex(db, true, 2, "reef.lmin");
    char path[tessmor::kLightmapFileNameCapacity];
    ASSERT_TRUE(tessmor::GetLightmapFileName(db, cove, path));
    std::string entry = path;
    std::replace(entry.begin(), entry.end(), '\\', '/');
    const std::vector<uint8_t> page = {'L', 'M', 'P', 0, 1, 2, 3, 250};
    QmpWriter archive;
    archive.Add(entry, page, 1);
    ASSERT_TRUE(archive.WriteFile(working.Folder() / "lightmaps.qmp"));
    ASSERT_TRUE(FileSystem::MountArchive((working.Folder() / "lightmaps.qmp").c_str()));
    thread_monitor::ThreadManager manager(true);

    std::unique_ptr<CorvInputFile> file;
    tessmor::LoadLightmapFile(db, cove, file);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->GetSize(), page.size());
    std::vector<uint8_t> read(page.size());
    file->Read(read.data(), 1, read.size());
    EXPECT_EQ(read, page);

    std::unique_ptr<CorvInputFile> missing;
    tessmor::LoadLightmapFile(db, reef, missing);
    EXPECT_EQ(missing, nullptr) << "no page file for the reef";
}

TEST(LightmapRecords, SwapsReverseTheDependencyEntryAndTheWordAtSixteen)
{
    uint8_t record[tessmor::kLightmapRecordSize];
    for (size_t i = 0; i < sizeof record; ++i)
        record[i] = static_cast<uint8_t>(i);
    uint8_t swapped[sizeof record];
    std::memcpy(swapped, record, sizeof record);
    tessmor::SwapLightmapRecord(swapped);
    for (size_t i = 0; i < sizeof record; ++i)
    {
        const bool reversed = i >= 16 && i < 36;
        const size_t from = reversed ? (i & ~size_t{3}) + 3 - (i & 3) : i;
        EXPECT_EQ(swapped[i], record[from]) << "byte " << i;
    }
    tessmor::SwapLightmapRecord(swapped);
    EXPECT_EQ(std::memcmp(swapped, record, sizeof record), 0);

    std::memcpy(swapped, record, sizeof record);
    tessmor::SwapLightmapWord(swapped);
    for (size_t i = 0; i < sizeof record; ++i)
    {
        const size_t from = i >= 16 && i < 20 ? 16 + 3 - (i - 16) : i;
        EXPECT_EQ(swapped[i], record[from]) << "byte " << i;
    }
}

TEST(LightmapPages, ChannelToByteRoundsAndClamps)
{
    struct Case
    {
        float x;
        uint8_t expected;
    };
    for (const Case c :
         {Case{1.0f, 255}, Case{0.5f, 128}, Case{-0.2f, 0}, Case{1.5f, 255}, Case{0.0f, 0}, Case{0.001f, 0},
          Case{0.002f, 1}, Case{0.998f, 254}, Case{-0.0019f, 0},
          Case{std::numeric_limits<float>::infinity(), 255}, Case{-std::numeric_limits<float>::infinity(), 0},
          Case{std::numeric_limits<float>::quiet_NaN(), 0}})
        EXPECT_EQ(tessmor::ChannelToByte(c.x), c.expected) << c.x;
}

std::vector<uint8_t> PageDescription(uint32_t first, uint32_t second, uint16_t width, uint16_t height)
{
    std::vector<uint8_t> page(20, 0xAB);
    WriteRecordWord(page.data(), 2, first);
    WriteRecordWord(page.data(), 3, second);
    page[16] = static_cast<uint8_t>(width);
    page[17] = static_cast<uint8_t>(width >> 8);
    page[18] = static_cast<uint8_t>(height);
    page[19] = static_cast<uint8_t>(height >> 8);
    return page;
}

TEST(LightmapPages, PageSizesAgreeOrAreAdoptedOnlyAsPowersOfTwo)
{
    struct Case
    {
        uint32_t first;
        uint32_t second;
        uint16_t pageWidth;
        uint16_t pageHeight;
        uint16_t chosenWidth;
        uint16_t chosenHeight;
        bool agrees;
        uint16_t afterWidth;
        uint16_t afterHeight;
    };
    const Case cases[] = {
        {7, 9, 256, 128, 0, 0, true, 256, 128},     // adopted
        {7, 9, 100, 128, 0, 0, false, 0, 0},        // not a power of two: nothing adopted
        {7, 9, 256, 0, 0, 0, false, 0, 0},          // zero is no power of two
        {7, 9, 1, 32768, 0, 0, true, 1, 32768},     // the smallest and largest sides
        {7, 9, 256, 128, 256, 128, true, 256, 128}, // the chosen size
        {7, 9, 128, 256, 256, 128, false, 256, 128},
        {7, 9, 100, 128, 100, 128, true, 100, 128},  // a chosen size need not be a power of two
        {7, 9, 256, 128, 0, 128, false, 0, 128},     // half chosen is chosen
        {8, 9, 256, 128, 0, 0, false, 0, 0},         // first value differs
        {7, 8, 256, 128, 256, 128, false, 256, 128}, // second value differs
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> page = PageDescription(7, 9, c.pageWidth, c.pageHeight);
        tessmor::LightmapPageSize chosen{c.chosenWidth, c.chosenHeight};
        EXPECT_EQ(tessmor::AgreePageSize(page.data(), chosen, c.first, c.second), c.agrees)
            << c.pageWidth << "x" << c.pageHeight << " chosen " << c.chosenWidth << "x" << c.chosenHeight;
        EXPECT_EQ(chosen.width, c.afterWidth);
        EXPECT_EQ(chosen.height, c.afterHeight);
    }
}
} // namespace
