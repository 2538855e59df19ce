// Decal records: derived-file names, loads through file requests, byte order and the checks
// that never select a decal.
#include "tools/assetdb/character/Decals.h"

#include "assetdb/database/Database.h"
#include "files/assets/FileLoadJobRequest.h"
#include "tests/tools/assetdb/character/CharacterArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace tessmor;
using CorvAssets::Database;

namespace decals_test
{
// A database whose base folder is set, with the figure sources "scar.png" (0) and "tint.png" (1).
struct DecalDatabase
{
    DecalDatabase()
    {
        db.SetBaseFolder();
        db.GetSourceIndex("Faces\\Scar.png", true, CorvAssets::kKindFigures, 0, "png");
        db.GetSourceIndex("tint.png", true, CorvAssets::kKindFigures, 0, "png");
    }
    // Appends a decal record made by hand.
    int32_t Add(uint32_t code, uint8_t variant, int32_t first, int32_t second, int32_t third)
    {
        auto* record = new uint8_t[kDecalRecordSize]();
        WriteRecordWord(record, 0, code);
        record[8] = variant;
        WriteRecordWord(record, 3, static_cast<uint32_t>(first));
        WriteRecordWord(record, 7, static_cast<uint32_t>(second));
        WriteRecordWord(record, 11, static_cast<uint32_t>(third));
        return AppendDecal(db, record);
    }
    Database db;
};

std::string NameOf(Database& db, int32_t index, bool* made = nullptr)
{
    char name[kDerivedNameSize];
    std::memset(name, 'x', sizeof name);
    const bool ok = GetDecalFileName(db, index, name);
    if (made != nullptr)
        *made = ok;
    return name;
}

TEST(DecalRecordTest, DerivedFileNamesCarryVariantStemsAndChannel)
{
    DecalDatabase d;
    d.db.sources.push_back(CorvAssets::SourceEntry{}); // source 2 has no key
    struct Case
    {
        const char* what;
        uint32_t code;
        uint8_t variant;
        int32_t first, second, third;
        const char* name;
    };
    const Case cases[] = {
        {"a mask decal", CorvAssets::kDecalMask, 0, 0, -1, -1, "assetdb\\decals/0.fg.0.0.scar.@.@.mask"},
        {"a tint decal", CorvAssets::kDecalTint, 0, 0, -1, 1,
         "assetdb\\decals/0.fg.0.0.scar.@.fg.0.0.tint.tint"},
        {"an unknown code", 0x41424344u, 0, 0, -1, -1, "assetdb\\decals/0.fg.0.0.scar.@.@."},
        {"a large variant", CorvAssets::kDecalDiffuse, 200, 0, 1, -1,
         "assetdb\\decals/200.fg.0.0.scar.fg.0.0.tint.@.diffuse"},
        {"a source without key", CorvAssets::kDecalGlow, 0, 2, 9, -1, "assetdb\\decals/0.~.@.@.glow"},
    };
    for (const Case& c : cases)
    {
        bool made = false;
        EXPECT_EQ(NameOf(d.db, d.Add(c.code, c.variant, c.first, c.second, c.third), &made), c.name)
            << c.what;
        EXPECT_TRUE(made) << c.what;
    }

    d.db.SetKindFolder(CorvAssets::kDerivedDecals, "build\\art");
    EXPECT_EQ(NameOf(d.db, 0), "build\\art\\decals/0.fg.0.0.scar.@.@.mask");
}

TEST(DecalRecordTest, NoNameNoRecordPastTheTableOrForANullEntry)
{
    DecalDatabase d;
    d.Add(CorvAssets::kDecalMask, 0, 0, -1, -1);
    AppendDecal(d.db, nullptr);
    bool made = true;
    EXPECT_EQ(NameOf(d.db, 1, &made), "");
    EXPECT_FALSE(made);
    EXPECT_EQ(NameOf(d.db, 2, &made), "");
    EXPECT_FALSE(made);
    EXPECT_EQ(NameOf(d.db, -1, &made), "");
    EXPECT_FALSE(made);
    EXPECT_NE(GetDecal(d.db, 0), nullptr);
    EXPECT_EQ(GetDecal(d.db, 1), nullptr);
    EXPECT_EQ(GetDecal(d.db, 2), nullptr);
    EXPECT_FALSE(DecalNeedsUpdating(d.db, 0));
    EXPECT_FALSE(CorvAssets::RebuildDecal(d.db, 0));
}

TEST(DecalRecordTest, SwappingReversesTheWordsButNotTheVariantAndTwiceRestores)
{
    uint8_t record[kDecalRecordSize];
    for (uint32_t i = 0; i < kDecalRecordSize; ++i)
        record[i] = static_cast<uint8_t>(i * 7 + 1);
    uint8_t unswapped[kDecalRecordSize];
    std::memcpy(unswapped, record, sizeof record);
    SwapDecalRecord(record);
    for (const uint32_t word : {0u, 4u, 12u, 16u, 28u, 44u, 56u})
    {
        for (uint32_t b = 0; b < 4; ++b)
            EXPECT_EQ(record[word + b], unswapped[word + 3 - b]) << word;
    }
    for (uint32_t b = 8; b < 12; ++b)
        EXPECT_EQ(record[b], unswapped[b]) << "byte " << b << " stays";
    SwapDecalRecord(record);
    EXPECT_EQ(std::memcmp(record, unswapped, sizeof record), 0);
}

TEST(DecalRecordTest, OpeningLoadsTheDerivedFileFromTheArchivesOnADiskThread)
{
    character_test::DerivedFileArchive archive("assetdb/decals/0.fg.0.0.scar.@.@.mask", "mask pixels");
    ASSERT_TRUE(archive.Mounted());
    DecalDatabase d;
    const int32_t mask = d.Add(CorvAssets::kDecalMask, 0, 0, -1, -1);
    const int32_t missing = d.Add(CorvAssets::kDecalNormal, 0, 0, 1, -1);

    std::unique_ptr<CorvInputFile> file = OpenDecalFile(d.db, mask);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(character_test::Contents(file.get()), "mask pixels");
    EXPECT_FALSE(DiscardDecalFile(d.db, mask, std::move(file), 0, 0, 0));

    EXPECT_EQ(OpenDecalFile(d.db, missing), nullptr) << "no such derived file";
    EXPECT_EQ(OpenDecalFile(d.db, 2), nullptr) << "past the table";
}

class CountingCompletion final : public JobRequest::CompletionCallback
{
public:
    explicit CountingCompletion(int& count) : m_count(count) {}
    void OnRequestComplete(JobRequest* /*request*/) override { ++m_count; }

private:
    int& m_count;
};

TEST(DecalRecordTest, ARequestWithoutANameCompletesAtOnceWithoutLoading)
{
    DecalDatabase d;
    int completions = 0;
    FileLoadJobRequest request(1, 5);
    request.SetCompletionCallback(new CountingCompletion(completions));
    RequestDecalFile(d.db, &request, 0);
    EXPECT_EQ(request.GetJobType(), kDecalRequestJobType);
    EXPECT_EQ(request.GetPriority(), 0x7fff);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(request.IsLoaded());
    EXPECT_EQ(request.GetFileName(), "");
    Database::WaitForFileRequest(&request);
}
} // namespace decals_test
