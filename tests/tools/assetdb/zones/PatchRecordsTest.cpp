#include "tools/assetdb/zones/PatchRecords.h"

#include "assetdb/database/Database.h"
#include "core/threads/JobRequest.h"
#include "files/assets/FileLoadJobRequest.h"
#include "files/fs/CorvInputFile.h"
#include "tools/assetdb/zones/RegionLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using CorvAssets::Database;

TEST(PatchRecordsTest, OneRecordPerKeyWithTheZonesSectorSource)
{
    Database db;
    const int32_t first = tessmor::GetPatchIndex(db, 7, 2, 3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(tessmor::GetPatchIndex(db, 7, 2, 3), first);
    const int32_t second = tessmor::GetPatchIndex(db, 7, 3, 2);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(db.patches.Count(), 2u);
    EXPECT_EQ(db.patchOrder.size(), 1u) << "the index catches up at the next lookup";
    EXPECT_EQ(tessmor::GetPatchIndex(db, 7, 3, 2), second);
    EXPECT_EQ(db.patchOrder.size(), 2u);

    uint8_t* record = tessmor::GetPatch(db, first);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[0] | record[1] << 8, 1);
    EXPECT_EQ(record[2], 15);
    EXPECT_EQ(record[3], 1);
    EXPECT_EQ(ReadRecordWord(record, 1), 12u);
    EXPECT_EQ(tessmor::PatchZone(record), 7);
    EXPECT_EQ(tessmor::PatchColumn(record), 2);
    EXPECT_EQ(tessmor::PatchRow(record), 3);
    const int source = db.GetSourceIndex("sector", false, CorvAssets::kKindZones, 7, "dat");
    ASSERT_GE(source, 0);
    uint8_t* dependency = tessmor::PatchDependency(record);
    EXPECT_EQ(static_cast<int32_t>(ReadRecordWord(dependency, 0)), source);
    EXPECT_EQ(ReadRecordWord(dependency, 1) | ReadRecordWord(dependency, 2) | ReadRecordWord(dependency, 3),
              0u);
    EXPECT_EQ(
        static_cast<int32_t>(ReadRecordWord(tessmor::PatchDependency(tessmor::GetPatch(db, second)), 0)),
        source)
        << "the patches of a zone share its source";

    EXPECT_EQ(tessmor::GetPatch(db, 2), nullptr);
    EXPECT_EQ(tessmor::GetPatch(db, -1), nullptr);
}

TEST(PatchRecordsTest, KeysWithColumnsOrRowsPastFifteenStayApart)
{
    Database db;
    const int32_t a = tessmor::GetPatchIndex(db, 0, 1, 0);
    const int32_t b = tessmor::GetPatchIndex(db, 0, 0, 16);
    const int32_t c = tessmor::GetPatchIndex(db, 1, 0, 0);
    const int32_t d = tessmor::GetPatchIndex(db, 0, 16, 0);
    EXPECT_EQ(db.patches.Count(), 4u);
    EXPECT_EQ(tessmor::GetPatchIndex(db, 0, 1, 0), a);
    EXPECT_EQ(tessmor::GetPatchIndex(db, 0, 0, 16), b);
    EXPECT_EQ(tessmor::GetPatchIndex(db, 1, 0, 0), c);
    EXPECT_EQ(tessmor::GetPatchIndex(db, 0, 16, 0), d);
}

TEST(PatchRecordsTest, RandomLookupsFindTheirOwnRecords)
{
    Database db;
    std::mt19937 rng(5);
    std::map<std::tuple<int, int, int>, int32_t> seen;
    for (int i = 0; i < 3000; ++i)
    {
        const int zone = static_cast<int>(rng() % 5);
        const int x = static_cast<int>(rng() % 40);
        const int y = static_cast<int>(rng() % 40);
        const int32_t index = tessmor::GetPatchIndex(db, static_cast<uint16_t>(zone), static_cast<uint8_t>(x),
                                                     static_cast<uint8_t>(y));
        auto [it, added] = seen.emplace(std::make_tuple(zone, x, y), index);
        ASSERT_EQ(it->second, index);
        if (added)
        {
            ASSERT_EQ(index, static_cast<int32_t>(seen.size()) - 1);
        }
    }
    EXPECT_EQ(db.patches.Count(), seen.size());
}

TEST(PatchRecordsTest, FileNamesUseThePatchFolderAndTruncate)
{
    Database db;
    const int32_t index = tessmor::GetPatchIndex(db, 12, 3, 40);
    char name[tessmor::kPatchFileNameCapacity];
    ASSERT_TRUE(tessmor::GetPatchFileName(db, index, name));
    const std::string text = name;
    const std::string tail = "patches/0.12.3.40.patch";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text.substr(0, text.size() - tail.size()), db.GetDerivedFolder(CorvAssets::kDerivedPatches));

    char small[10];
    ASSERT_TRUE(tessmor::GetPatchFileName(db, index, small, sizeof small));
    EXPECT_EQ(std::string(small), text.substr(0, 9));

    name[0] = 'x';
    EXPECT_FALSE(tessmor::GetPatchFileName(db, index + 1, name));
    EXPECT_EQ(name[0], '\0');
}

TEST(PatchRecordsTest, SwapTurnsEachNumericFieldAndASecondSwapRestores)
{
    // Zone 0x0102, column 3, row 4; source 0x0A0B0C0D, time 0x55667788'11223344, size 0x99AABBCC.
    uint8_t record[tessmor::kPatchRecordSize] = {0x01, 0x00, 0x0F, 0x01, 0x0C, 0x00, 0x00, 0x00, 0x02, 0x01,
                                                 0x03, 0x04, 0x0D, 0x0C, 0x0B, 0x0A, 0x44, 0x33, 0x22, 0x11,
                                                 0x88, 0x77, 0x66, 0x55, 0xCC, 0xBB, 0xAA, 0x99};
    const uint8_t other[tessmor::kPatchRecordSize] = {
        0x00, 0x01, 0x0F, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x01, 0x02, 0x03, 0x04, 0x0A, 0x0B,
        0x0C, 0x0D, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC};
    uint8_t original[tessmor::kPatchRecordSize];
    std::memcpy(original, record, sizeof record);
    tessmor::SwapPatchRecord(record);
    EXPECT_EQ(std::memcmp(record, other, sizeof other), 0);
    tessmor::SwapPatchRecord(record);
    EXPECT_EQ(std::memcmp(record, original, sizeof original), 0);

    // A record of the file keeps its entry elsewhere; an entry past the extent is left alone.
    std::vector<uint8_t> image(64, 0xEE);
    const uint8_t head[12] = {0x01, 0x00, 0x0F, 0x01, 40, 0x00, 0x00, 0x00, 0x07, 0x00, 0x09, 0x0A};
    std::memcpy(image.data(), head, sizeof head);
    for (uint8_t i = 0; i < 16; ++i)
        image[40 + i] = i;
    std::vector<uint8_t> swapped = image;
    tessmor::SwapPatchRecord(swapped.data(), swapped.size());
    const uint8_t headOther[12] = {0x00, 0x01, 0x0F, 0x01, 0x00, 0x00, 0x00, 40, 0x00, 0x07, 0x09, 0x0A};
    EXPECT_EQ(std::memcmp(swapped.data(), headOther, sizeof headOther), 0);
    const uint8_t entryOther[16] = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12};
    EXPECT_EQ(std::memcmp(swapped.data() + 40, entryOther, sizeof entryOther), 0);
    for (const size_t untouched : {12u, 39u, 56u, 63u})
        EXPECT_EQ(swapped[untouched], 0xEE) << untouched;
    tessmor::SwapPatchRecord(swapped.data(), swapped.size());
    EXPECT_EQ(swapped, image) << "the offset is read in the order the record is in";

    std::vector<uint8_t> cut = image;
    tessmor::SwapPatchRecord(cut.data(), 50);
    EXPECT_EQ(std::memcmp(cut.data(), headOther, sizeof headOther), 0);
    EXPECT_TRUE(std::equal(cut.begin() + 12, cut.end(), image.begin() + 12)) << "the entry ends past 50";
}

class PatchCompletionCount final : public JobRequest::CompletionCallback
{
public:
    explicit PatchCompletionCount(int& count) : m_count(count) {}
    void OnRequestComplete(JobRequest* /*request*/) override { ++m_count; }

private:
    int& m_count;
};

TEST(PatchRecordsTest, RequestsForAMissingRecordCompleteAtOnceWithoutAFile)
{
    Database db;
    int completions = 0;
    FileLoadJobRequest request(1, 5);
    request.SetCompletionCallback(new PatchCompletionCount(completions));
    tessmor::RequestPatchFile(db, &request, 0);
    EXPECT_EQ(request.GetJobType(), tessmor::kPatchRequestJobType);
    EXPECT_EQ(request.GetPriority(), 0x7fff);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(request.IsLoaded());
    EXPECT_EQ(request.GetFileName(), "");

    std::unique_ptr<CorvInputFile> file;
    EXPECT_EQ(&tessmor::LoadPatchFile(db, 3, file), &file);
    EXPECT_EQ(file, nullptr);
    EXPECT_FALSE(tessmor::PatchNeedsUpdating(db, 0));
    EXPECT_FALSE(tessmor::RebuildIHMPatch(db, 0));
}

TEST(PatchRecordsTest, HeightSamplesAreOffsetByThePatchPosition)
{
    tessmor::RegionLoader region;
    auto* patch = new tessmor::RegionPatch;
    patch->regionX = 2;
    patch->regionY = 1;
    patch->heights[5 * tessmor::kPatchSamples + 9] = -42.0f;
    region.SetPatch(2, 1, patch);
    EXPECT_EQ(tessmor::PatchHeightSample({&region, 2, 1}, 9, 5), -42.0f);
    EXPECT_EQ(tessmor::PatchHeightSample({&region, 0, 0}, 2 * 128 + 9, 128 + 5), -42.0f);
    EXPECT_EQ(tessmor::PatchHeightSample({&region, 2, 1}, 9, 6), 0.0f);
    EXPECT_EQ(tessmor::PatchHeightSample({nullptr, 0, 0}, 9, 5), tessmor::kNoHeight);
}
} // namespace
