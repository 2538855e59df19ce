// Sample loading and the cache: the [size][bytes] image, the idle list in the order files became
// idle, the statistics and eviction, frees that wait for their load, full tables, exact use counts
// across a free, and files too large to load.
#include "audio/system/SampleSound.h"
#include "audio/system/SoundSystem.h"
#include "core/threads/ThreadManager.h"
#include "tests/audio/system/SoundTestFiles.h"
#include "tests/support/audio/SoundSystemHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include <zlib.h>

namespace CorvAudio
{
namespace
{

using qm::test::SoundSystemHarness;
using test::ConstantWav;
using test::MountSoundArchive;

class SampleCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sound.Started()); }

    void Load(int32_t id, const char* name)
    {
        ASSERT_TRUE(m_sound->LoadSample(id, name));
        m_sound->WaitForSampleLoads();
    }

    LRUCache::Stats Stats()
    {
        LRUCache::Stats stats;
        m_sound->GetStats(stats);
        return stats;
    }

    SoundSystemHarness m_sound;
    ScopedWorkingFolder m_folder;
};

TEST_F(SampleCacheTest, ALoadedFileHoldsItsSizeThenItsBytesAndWaitsIdle)
{
    const std::vector<uint8_t> bytes = MakeTestBytes(777, 3);
    ASSERT_TRUE(MountSoundArchive(m_folder, {{"a.bin", bytes}}));
    m_sound->SetTimeStamp(55);
    Load(12, "a.bin");
    const SoundFileRecord& record = *m_sound->GetFileRecord(12);
    EXPECT_EQ(record.state, kFileLoaded);
    EXPECT_STREQ(record.fileName, "a.bin");
    ASSERT_EQ(record.size, 777);
    const uint8_t* buffer = record.buffer.get();
    EXPECT_EQ(buffer[0] | buffer[1] << 8 | buffer[2] << 16 | buffer[3] << 24, 777);
    EXPECT_EQ(std::memcmp(record.Image(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(record.useCount, 0);
    EXPECT_EQ(m_sound->GetNewestIdle(), 12);
    EXPECT_EQ(record.timeStamp, 55u);
    LRUCache::Stats stats = Stats();
    EXPECT_EQ(stats.bytesCached, 777);
    EXPECT_EQ(stats.bytesInUse, 0);
    EXPECT_EQ(stats.totalBytes, 777);
    EXPECT_EQ(m_sound->TotalLoadedBytes(), 777);

    m_sound->NoteFileUse(12);
    EXPECT_EQ(m_sound->GetNewestIdle(), 0) << "a used file leaves the idle list";
    stats = Stats();
    EXPECT_EQ(stats.bytesCached, 0);
    EXPECT_EQ(stats.bytesInUse, 777);
}

TEST_F(SampleCacheTest, TheOldestIdleFileIsEvictedFirstAndTheNextStampReported)
{
    ASSERT_TRUE(MountSoundArchive(m_folder, {{"a.bin", MakeTestBytes(100, 1)},
                                             {"b.bin", MakeTestBytes(200, 2)},
                                             {"c.bin", MakeTestBytes(300, 3)}}));
    Load(1, "a.bin");
    Load(2, "b.bin");
    Load(3, "c.bin");
    uint32_t generations[4] = {};
    for (int32_t id = 1; id <= 3; ++id)
    {
        generations[id] = m_sound->NoteFileUse(id);
    }
    for (int32_t id = 1; id <= 3; ++id)
    {
        m_sound->SetTimeStamp(100u * static_cast<uint32_t>(id));
        m_sound->ReleaseFileUse(id, generations[id]);
    }
    EXPECT_EQ(m_sound->GetOldestIdle(), 1);
    EXPECT_EQ(m_sound->GetNewestIdle(), 3);
    EXPECT_EQ(m_sound->GetFileRecord(1)->newer, 2);
    EXPECT_EQ(m_sound->GetFileRecord(3)->older, 2);
    EXPECT_EQ(Stats().oldestStamp, 100u);

    m_sound->NoteFileUse(2); // out of the middle
    EXPECT_EQ(m_sound->GetFileRecord(1)->newer, 3);
    EXPECT_EQ(m_sound->GetFileRecord(3)->older, 1);
    LRUCache::Stats stats = Stats();
    EXPECT_EQ(stats.bytesInUse, 200);
    EXPECT_EQ(stats.bytesCached, 400);

    int32_t size = 0;
    uint32_t nextStamp = 0;
    m_sound->SetTimeStamp(999);
    m_sound->EvictOldest(size, nextStamp);
    EXPECT_EQ(size, 100);
    EXPECT_EQ(nextStamp, 300u) << "the stamp of c, now the oldest";
    EXPECT_EQ(m_sound->GetFileRecord(1)->state, kFileEmpty);
    EXPECT_FALSE(m_sound->GetFileRecord(1)->buffer);
    EXPECT_STREQ(m_sound->GetFileRecord(1)->fileName, "a.bin") << "the name stays for a later load";
    EXPECT_EQ(Stats().bytesCached, 300);

    m_sound->EvictOldest(size, nextStamp);
    EXPECT_EQ(size, 300);
    EXPECT_EQ(nextStamp, 999u) << "none left: the current stamp";
    EXPECT_EQ(Stats().totalBytes, 200);
}

TEST_F(SampleCacheTest, AnEmptyCacheReportsNothingAndTheCurrentStamp)
{
    m_sound->SetTimeStamp(42);
    const LRUCache::Stats stats = Stats();
    EXPECT_EQ(stats.totalBytes, 0);
    EXPECT_EQ(stats.bytesInUse, 0);
    EXPECT_EQ(stats.bytesCached, 0);
    EXPECT_EQ(stats.oldestStamp, 42u);
    EXPECT_EQ(stats.playsFound, 0);
    EXPECT_EQ(stats.playsLoaded, 0);
    int32_t size = -1;
    uint32_t nextStamp = 0;
    m_sound->EvictOldest(size, nextStamp);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(nextStamp, 42u);
}

TEST_F(SampleCacheTest, FreeingAFileThatStillLoadsWaitsForTheLoad)
{
    ASSERT_TRUE(MountSoundArchive(m_folder, {{"big.bin", MakeTestBytes(2 << 20, 5)}}));
    thread_monitor::ThreadManager threads(true);
    ASSERT_TRUE(m_sound->LoadSample(5, "big.bin"));
    ASSERT_EQ(m_sound->GetFileRecord(5)->state, kFileLoading);
    EXPECT_TRUE(m_sound->FreeSample(5));
    EXPECT_EQ(m_sound->GetPendingLoadCount(), 0u) << "the load was collected";
    const SoundFileRecord& record = *m_sound->GetFileRecord(5);
    EXPECT_EQ(record.state, kFileEmpty);
    EXPECT_FALSE(record.buffer);
    EXPECT_EQ(record.size, 0);
    EXPECT_EQ(record.useCount, 0);
    EXPECT_EQ(Stats().totalBytes, 0);
    EXPECT_EQ(m_sound->GetOldestIdle(), 0);
    EXPECT_FALSE(m_sound->FreeSample(0));
    EXPECT_FALSE(m_sound->FreeSample(25001));
}

TEST_F(SampleCacheTest, LoadsByNameTakeTheLowestEmptyRecordUntilNoneIsLeft)
{
    EXPECT_FALSE(m_sound->LoadSample(0, "a.bin"));
    EXPECT_FALSE(m_sound->LoadSample(1, ""));
    EXPECT_FALSE(m_sound->LoadSample(1, nullptr));
    for (int32_t id = 1; id <= SoundSystem::MaxSampleFiles(); ++id)
    {
        m_sound->GetFileRecord(id)->state = kFileFailed;
    }
    EXPECT_EQ(m_sound->LoadSampleByName("a.bin"), -1);
    m_sound->GetFileRecord(7)->state = kFileEmpty;
    EXPECT_EQ(m_sound->LoadSampleByName(""), -3);
    EXPECT_EQ(m_sound->LoadSampleByName("a.bin"), 7);
    m_sound->WaitForSampleLoads();
    EXPECT_EQ(m_sound->GetFileRecord(7)->state, kFileFailed) << "no archive holds it";
    for (int32_t id = 1; id <= SoundSystem::MaxSampleFiles(); ++id)
    {
        m_sound->GetFileRecord(id)->state = kFileEmpty;
    }
}

TEST_F(SampleCacheTest, UseCountsStayExactWhenAFileIsFreedUnderAPlayingSound)
{
    ASSERT_TRUE(
        MountSoundArchive(m_folder, {{"a.wav", ConstantWav(48000, 1000)}, {"b.wav", ConstantWav(4800, 9)}}));
    m_sound->SetCategoryVolume(1, 1.0f);
    Load(3, "a.wav");
    SampleSound* sample = m_sound->PlaySound(3, 0, 1, 0, 1, 1, 0.5f, 1, true, nullptr);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(m_sound->GetFileRecord(3)->useCount, 1);

    Load(3, "b.wav"); // frees a.wav under the sound and loads b.wav in its place
    EXPECT_NE(plat::sound::AIL_sample_status(sample->Voice()), plat::sound::kStatusPlaying)
        << "ended by the free";
    m_sound.Tick(10); // the sound stops and gives back its use of a.wav, which no longer counts
    EXPECT_TRUE(m_sound->GetActiveSounds().empty());
    const SoundFileRecord& record = *m_sound->GetFileRecord(3);
    EXPECT_EQ(record.useCount, 0);
    const LRUCache::Stats stats = Stats();
    EXPECT_EQ(stats.bytesInUse, 0);
    EXPECT_EQ(stats.bytesCached, record.size);
    EXPECT_EQ(m_sound->GetOldestIdle(), 3);
}

// The zlib stream of `size` zero bytes, packed a chunk at a time.
std::vector<uint8_t> PackedZeros(uint64_t size)
{
    z_stream stream{};
    deflateInit(&stream, 1);
    std::vector<uint8_t> zeros(1 << 20, 0);
    std::vector<uint8_t> out;
    std::vector<uint8_t> chunk(1 << 16);
    uint64_t left = size;
    int flush = Z_NO_FLUSH;
    do
    {
        const uint64_t take = std::min<uint64_t>(left, zeros.size());
        left -= take;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = zeros.data();
        stream.avail_in = static_cast<uInt>(take);
        do
        {
            stream.next_out = chunk.data();
            stream.avail_out = static_cast<uInt>(chunk.size());
            deflate(&stream, flush);
            out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

TEST_F(SampleCacheTest, AFileLargerThan256MiBEndsItsLoadFailed)
{
    for (const uint64_t size : {uint64_t{4096}, SoundSystem::kMaxSampleFileBytes + 1})
    {
        QmpEntrySpec entry;
        entry.name = "huge.wav";
        entry.bytes = PackedZeros(size);
        entry.mode = 1;
        entry.bytesPacked = true;
        entry.unpackedSizeOverride = static_cast<uint32_t>(size);
        QmpWriter writer;
        writer.Add(entry);
        const std::string archive = "huge" + std::to_string(size) + ".qmp";
        ASSERT_TRUE(writer.WriteFile(m_folder.Folder() / archive));
        ASSERT_TRUE(FileSystem::MountArchive(archive.c_str()));
        Load(9, "huge.wav");
        const SoundFileRecord& record = *m_sound->GetFileRecord(9);
        const bool fits = size <= SoundSystem::kMaxSampleFileBytes;
        EXPECT_EQ(record.state, fits ? kFileLoaded : kFileFailed) << size;
        EXPECT_EQ(static_cast<bool>(record.buffer), fits);
        EXPECT_EQ(record.size, fits ? static_cast<int32_t>(size) : 0);
        EXPECT_EQ(Stats().totalBytes, record.size);
    }
}

} // namespace
} // namespace CorvAudio
