#include "tools/assetdb/zones/TextureRecords.h"

#include "assetdb/database/Database.h"
#include "core/image/DxtBlockCodec.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/JobRequest.h"
#include "core/threads/ThreadManager.h"
#include "files/assets/FileLoadJobRequest.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "tests/assetdb/database/DatabaseBytes.h"
#include "tests/tools/assetdb/character/CharacterArchive.h"
#include "tools/datalib/AssetDatabaseWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
using CorvAssets::Database;

TEST(TextureRecordsTest, OneRecordPerSourceMadeOnlyForAKnownSourceUnlessAsked)
{
    Database db;
    db.SetBaseFolder();
    EXPECT_EQ(tessmor::GetTextureIndex(&db, "rock.dds", false, CorvAssets::kKindFixtures, 0), -1);
    EXPECT_EQ(db.sources.size(), 0u) << "no source made without create";
    EXPECT_EQ(tessmor::GetTextureCount(&db), 0u);

    const int scanned = db.GetSourceIndex("rock.dds", true, CorvAssets::kKindFixtures, 0, "dds");
    const int32_t rock = tessmor::GetTextureIndex(&db, "Art\\Rock.DDS", false, CorvAssets::kKindFixtures, 0);
    EXPECT_EQ(rock, 0);
    EXPECT_EQ(db.sources[static_cast<size_t>(scanned)].record, rock) << "the source keeps its record";
    EXPECT_EQ(tessmor::GetTextureIndex(&db, "rock.dds", true, CorvAssets::kKindFixtures, 0), rock);
    EXPECT_EQ(tessmor::GetTextureIndex(&db, "rock.dds", false, CorvAssets::kKindFixtures, 0), rock);

    const int32_t cloud = tessmor::GetTextureIndex(&db, "cloud.tga", true, CorvAssets::kKindSkies, 0);
    const int32_t item = tessmor::GetTextureIndex(&db, "rock.dds", true, CorvAssets::kKindItems, 0);
    const int32_t zoned = tessmor::GetTextureIndex(&db, "rock.dds", true, CorvAssets::kKindFixtures, 4);
    EXPECT_EQ(cloud, 1);
    EXPECT_EQ(item, 2) << "another kind is another source";
    EXPECT_EQ(zoned, 3) << "another zone is another source";
    EXPECT_EQ(tessmor::GetTextureIndex(&db, "CLOUD.dds", false, CorvAssets::kKindSkies, 0), cloud);
    EXPECT_EQ(tessmor::GetTextureCount(&db), 4u);
    EXPECT_EQ(db.sources.size(), 4u);
    EXPECT_EQ(ReadRecordWord(tessmor::GetTexture(&db, cloud), 0),
              static_cast<uint32_t>(db.GetSourceIndex("cloud.dds", false, CorvAssets::kKindSkies, 0, "dds")));

    EXPECT_EQ(tessmor::GetTextureIndex(nullptr, "rock.dds", true, CorvAssets::kKindFixtures, 0), -1);
    EXPECT_EQ(tessmor::GetTextureIndex(&db, "", true, CorvAssets::kKindFixtures, 0), -1);
    EXPECT_EQ(tessmor::GetTexture(&db, 4), nullptr);
    EXPECT_EQ(tessmor::GetTexture(&db, -1), nullptr);
    EXPECT_FALSE(tessmor::TextureNeedsUpdating(&db, rock));
    EXPECT_FALSE(tessmor::RebuildTexture(&db, rock));
}

TEST(TextureRecordsTest, ARecordOfTheDatabaseFileIsTheOneAnsweredAndNewOnesFollowIt)
{
    AssetDatabaseWriter writer;
    writer.AddSource(CorvAssets::kKindItems, 0, "shield.dds");
    writer.AddSource(CorvAssets::kKindItems, 0, "sword.dds");
    std::vector<uint8_t> record = MakeAssetRecord(tessmor::kTextureRecordSize, {{0, 1}, {4, 0x00200040}});
    writer.AddRecord(CorvAssets::kDescTextures, record);
    Database db;
    ASSERT_TRUE(LoadDatabaseBytes(db, writer.Build()));
    ASSERT_EQ(tessmor::GetTextureCount(&db), 1u);
    EXPECT_EQ(tessmor::GetTextureIndex(&db, "sword.dds", false, CorvAssets::kKindItems, 0), 0);
    EXPECT_EQ(tessmor::GetTextureCount(&db), 1u) << "the built record is kept";
    EXPECT_EQ(ReadRecordWord(tessmor::GetTexture(&db, 0), 4), 0x00200040u);
    EXPECT_EQ(tessmor::GetTextureIndex(&db, "shield.dds", false, CorvAssets::kKindItems, 0), 1);
    EXPECT_EQ(tessmor::GetTextureCount(&db), 2u);
}

TEST(TextureRecordsTest, ANewRecordIsEmptyWithAUniformGreyPreview)
{
    Database db;
    const int32_t index = tessmor::GetTextureIndex(&db, "sun.dds", true, CorvAssets::kKindSkies, 0);
    const uint8_t* record = tessmor::GetTexture(&db, index);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(ReadRecordWord(record, 0), 0u) << "source 0";
    for (size_t at = 4; at < tessmor::kTexturePreviewOffset; ++at)
        EXPECT_EQ(record[at], 0) << "byte " << at;
    const uint8_t greyBlock[8] = {0x10, 0x84, 0x10, 0x84, 0x00, 0x00, 0x00, 0x00};
    for (size_t block = 0; block < tessmor::kTexturePreviewBlocks; ++block)
    {
        const uint8_t* preview = record + tessmor::kTexturePreviewOffset + 8 * block;
        EXPECT_EQ(std::memcmp(preview, greyBlock, 8), 0) << "block " << block;
        uint32_t pixels[16] = {};
        tessmor::DecodeDxt1Block(pixels, preview, true);
        // Red and blue 16 of 31 widen to 132, green 32 of 63 to 130.
        for (const uint32_t pixel : pixels)
            EXPECT_EQ(pixel, 0xFF848284u) << "block " << block;
    }
}

std::string FileNameOf(Database& db, int32_t index, bool& made,
                       size_t capacity = tessmor::kTextureFileNameCapacity)
{
    std::vector<char> name(capacity, 'x');
    made = tessmor::GetTextureFileName(&db, index, name.data(), capacity);
    return name.data();
}

TEST(TextureRecordsTest, FileNamesUseTheTextureFolderAndTheSourceStem)
{
    Database db;
    db.SetBaseFolder();
    const int32_t rock = tessmor::GetTextureIndex(&db, "rock.dds", true, CorvAssets::kKindFixtures, 0);
    const int32_t cloud = tessmor::GetTextureIndex(&db, "high.cloud.dds", true, CorvAssets::kKindSkies, 3);
    bool made = false;
    EXPECT_EQ(FileNameOf(db, rock, made), "assetdb\\textures/fi.0.0.rock.stx");
    EXPECT_TRUE(made);
    EXPECT_EQ(FileNameOf(db, cloud, made), "assetdb\\textures/sk.0.3.high.cloud.stx");
    EXPECT_EQ(FileNameOf(db, rock, made, 12), "assetdb\\tex") << "cut to the capacity";
    EXPECT_TRUE(made);

    db.SetKindFolder(CorvAssets::kDerivedTextures, "build\\art");
    EXPECT_EQ(FileNameOf(db, rock, made),
              std::string(db.GetDerivedFolder(CorvAssets::kDerivedTextures)) + "textures/fi.0.0.rock.stx");

    EXPECT_EQ(FileNameOf(db, 2, made), "") << "past the table";
    EXPECT_FALSE(made);
    const int32_t empty = tessmor::AppendTexture(&db, nullptr);
    EXPECT_EQ(FileNameOf(db, empty, made), "") << "a null entry";
    EXPECT_FALSE(made);
    auto* orphan = new uint8_t[tessmor::kTextureRecordSize]();
    WriteRecordWord(orphan, 0, 999);
    const int32_t lost = tessmor::AppendTexture(&db, orphan);
    EXPECT_EQ(FileNameOf(db, lost, made), "") << "a source word past the sources";
    EXPECT_FALSE(made);
}

TEST(TextureRecordsTest, SwapReversesTheNumericFieldsAndLeavesThePreview)
{
    uint8_t record[tessmor::kTextureRecordSize];
    for (size_t i = 0; i < sizeof record; ++i)
        record[i] = static_cast<uint8_t>(i);
    tessmor::SwapTextureRecord(record);
    const uint8_t expected[28] = {3,  2,  1,  0,  7,  6,  5,  4,  11, 10, 9,  8,  15, 14,
                                  13, 12, 17, 16, 19, 18, 23, 22, 21, 20, 27, 26, 25, 24};
    EXPECT_EQ(std::memcmp(record, expected, sizeof expected), 0);
    for (size_t i = tessmor::kTexturePreviewOffset; i < sizeof record; ++i)
        EXPECT_EQ(record[i], i) << "preview byte " << i;
    tessmor::SwapTextureRecord(record);
    for (size_t i = 0; i < sizeof record; ++i)
        EXPECT_EQ(record[i], i) << "byte " << i << " after two swaps";
}

std::string TextureBytes(std::unique_ptr<CorvInputFile>& file)
{
    return file ? character_test::Contents(file.get()) : std::string("(no file)");
}

// The rock texture's derived file in a mounted archive, with disk threads to load it.
struct TextureArchive
{
    TextureArchive()
    {
        db.SetBaseFolder();
        rock = tessmor::GetTextureIndex(&db, "rock.dds", true, CorvAssets::kKindFixtures, 0);
        tree = tessmor::GetTextureIndex(&db, "tree.dds", true, CorvAssets::kKindFixtures, 0);
    }
    character_test::DerivedFileArchive archive{"assetdb/textures/fi.0.0.rock.stx", "rock texture bytes"};
    Database db;
    int32_t rock = -1;
    int32_t tree = -1;
};

TEST(TextureRecordsTest, OpeningReadsTheDerivedFileAndEmptiesTheHandleOtherwise)
{
    TextureArchive t;
    ASSERT_TRUE(t.archive.Mounted());
    std::unique_ptr<CorvInputFile> file;
    EXPECT_EQ(&tessmor::OpenTextureFile(&t.db, t.rock, file), &file);
    EXPECT_EQ(TextureBytes(file), "rock texture bytes");
    tessmor::OpenTextureFile(&t.db, t.tree, file);
    EXPECT_EQ(file, nullptr) << "no derived file for the tree";
    tessmor::OpenTextureFile(&t.db, t.rock, file);
    ASSERT_NE(file, nullptr);
    tessmor::OpenTextureFile(&t.db, 5, file);
    EXPECT_EQ(file, nullptr) << "past the table the handle is emptied";
}

TEST(TextureRecordsTest, RequestsLoadTheWholeFileOrOneRangeOnADiskThread)
{
    TextureArchive t;
    ASSERT_TRUE(t.archive.Mounted());
    FileLoadJobRequest whole(4, 9);
    tessmor::RequestTextureFile(&t.db, t.rock, &whole);
    Database::WaitForFileRequest(&whole);
    EXPECT_FALSE(whole.HasRange());
    std::unique_ptr<CorvInputFile> file;
    whole.TakeFile(file);
    EXPECT_EQ(TextureBytes(file), "rock texture bytes");

    struct Case
    {
        int32_t offset, length;
        const char* bytes;
    };
    for (const Case& c : {Case{5, 7, "texture"}, Case{13, 100, "bytes"}, Case{0, 4, "rock"}})
    {
        FileLoadJobRequest part(4, 9);
        tessmor::RequestTextureFileRange(&t.db, t.rock, &part, c.offset, c.length,
                                         FileSystem::kLookupArchives);
        Database::WaitForFileRequest(&part);
        EXPECT_TRUE(part.HasRange());
        EXPECT_EQ(part.GetLookupMode(), FileSystem::kLookupArchives);
        part.TakeFile(file);
        EXPECT_EQ(TextureBytes(file), c.bytes) << c.offset << " " << c.length;
    }
    FileLoadJobRequest loose(4, 9);
    tessmor::RequestTextureFileRange(&t.db, t.rock, &loose, 0, 4, FileSystem::kLookupLoose);
    Database::WaitForFileRequest(&loose);
    EXPECT_EQ(loose.GetLookupMode(), FileSystem::kLookupLoose) << "the caller's mode is the lookup";
    loose.TakeFile(file);
    EXPECT_EQ(file, nullptr) << "the derived file is only in the archive";
}

TEST(TextureRecordsTest, ARangeRequestKeepsAShortenedPath)
{
    Database db;
    db.SetBaseFolder();
    db.SetKindFolder(CorvAssets::kDerivedTextures, std::string(140, 'f').c_str());
    const int32_t rock = tessmor::GetTextureIndex(&db, "rock.dds", true, CorvAssets::kKindFixtures, 0);
    thread_monitor::ThreadManager manager(true);
    FileLoadJobRequest part(4, 9);
    tessmor::RequestTextureFileRange(&db, rock, &part, 0, 10, FileSystem::kLookupArchives);
    Database::WaitForFileRequest(&part);
    EXPECT_EQ(part.GetFileName().size(), FileLoadJobRequest::kMaxRangePath);
    EXPECT_FALSE(part.IsLoaded());
}

// Opening reads the table and the sources under the database lock, so it may run beside the thread
// that adds textures; a sanitizer build sees any read that the lock does not cover.
TEST(TextureRecordsTest, OpensBesideTheThreadThatAddsTexturesSeeConsistentRecords)
{
    Database db;
    db.SetBaseFolder();
    constexpr int kTextures = 2000;
    constexpr int kReaders = 3;
    std::atomic<int> ready{0};
    std::atomic<int> added{0};
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> wrong{0};
    std::thread writer(
        [&]
        {
            while (ready.load() < kReaders)
                std::this_thread::yield();
            for (int i = 0; i < kTextures; ++i)
            {
                const std::string name = "t" + std::to_string(i) + ".dds";
                if (tessmor::GetTextureIndex(&db, name.c_str(), true, CorvAssets::kKindFixtures, 0) != i)
                    break;
                added.store(i + 1);
            }
            done.store(true);
        });
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
    {
        readers.emplace_back(
            [&, r]
            {
                ready.fetch_add(1);
                std::unique_ptr<CorvInputFile> file;
                for (int n = 0;; ++n)
                {
                    // One more pass after the writer is done, so every reader reads at least once.
                    const bool last = done.load();
                    const int known = added.load();
                    if (known > 0)
                    {
                        const int32_t index = (n * 7 + r) % known;
                        tessmor::OpenTextureFile(&db, index, file);
                        char path[tessmor::kTextureFileNameCapacity];
                        bool made = false;
                        {
                            CriticalSectionLock guard(db.lock);
                            made = tessmor::GetTextureFileName(&db, index, path);
                        }
                        const std::string expected =
                            "assetdb\\textures/fi.0.0.t" + std::to_string(index) + ".stx";
                        reads.fetch_add(1);
                        if (!made || path != expected || file != nullptr)
                            wrong.fetch_add(1);
                    }
                    if (last)
                        break;
                }
            });
    }
    writer.join();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(added.load(), kTextures);
    EXPECT_EQ(tessmor::GetTextureCount(&db), static_cast<uint32_t>(kTextures));
    EXPECT_GE(reads.load(), kReaders);
    EXPECT_EQ(wrong.load(), 0) << "every name read beside the writer is its own record's";
}

class TextureCompletionCount final : public JobRequest::CompletionCallback
{
public:
    explicit TextureCompletionCount(int& count) : m_count(count) {}
    void OnRequestComplete(JobRequest* /*request*/) override { ++m_count; }

private:
    int& m_count;
};

class DestroyCountedRequest : public FileLoadJobRequest
{
public:
    explicit DestroyCountedRequest(int& destroyed) : FileLoadJobRequest(1, 1), m_destroyed(destroyed) {}
    ~DestroyCountedRequest() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

TEST(TextureRecordsTest, RequestsWithNothingToLoadCompleteAtOnceThroughTheirCallback)
{
    Database db;
    db.SetBaseFolder();
    const int32_t empty = tessmor::AppendTexture(&db, nullptr);
    const int32_t index[] = {empty, 1, -1};
    for (const int32_t i : index)
    {
        int completions = 0;
        FileLoadJobRequest whole(1, 5);
        whole.SetCompletionCallback(new TextureCompletionCount(completions));
        tessmor::RequestTextureFile(&db, i, &whole);
        FileLoadJobRequest part(1, 5);
        part.SetCompletionCallback(new TextureCompletionCount(completions));
        tessmor::RequestTextureFileRange(&db, i, &part, 0, 8, FileSystem::kLookupArchives);
        EXPECT_EQ(completions, 2) << i;
        EXPECT_EQ(whole.GetFileName(), "");
        EXPECT_EQ(part.GetFileName(), "");
        EXPECT_FALSE(part.HasRange());
        Database::WaitForFileRequest(&whole);
        Database::WaitForFileRequest(&part);
        EXPECT_FALSE(whole.IsLoaded());
    }

    int destroyed = 0;
    {
        thread_monitor::ThreadManager manager(true);
        auto* whole = new DestroyCountedRequest(destroyed);
        whole->SetCompletionCallback(new JobRequest::CompletionDeleter);
        tessmor::RequestTextureFile(&db, 7, whole);
        auto* part = new DestroyCountedRequest(destroyed);
        part->SetCompletionCallback(new JobRequest::CompletionDeleter);
        tessmor::RequestTextureFileRange(&db, 7, part, 0, 8, FileSystem::kLookupArchives);
        manager.Update();
    }
    EXPECT_EQ(destroyed, 2) << "the deleter hands both requests back";
}
} // namespace
