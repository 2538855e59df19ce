// Streams: files opened by name through the caller's file callbacks, decoded as they play, to
// their last frame even when the callbacks refuse a read that passes the end of the file.
#include "platform/sound/SoundCalls.h"
#include "tests/support/audio/AudioCompare.h"
#include "tests/support/audio/NullSoundDriver.h"
#include "tests/support/audio/SoundImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace plat::sound
{
using qm::test::SoundCodec;

namespace
{

struct OpenStreamFile
{
    std::string name;
    int32_t position = 0;
};

// Files the callbacks serve, as a game's archive would: a read of more bytes than remain gives
// nothing.
std::mutex g_streamFilesMutex;
std::map<std::string, std::vector<uint8_t>> g_streamFiles;
std::map<uint32_t, OpenStreamFile> g_openStreamFiles;
uint32_t g_lastStreamHandle = 0;
int g_streamCloses = 0;

uint32_t OpenStreamCallback(const char* name, uint32_t* handle)
{
    std::lock_guard<std::mutex> lock(g_streamFilesMutex);
    if (g_streamFiles.count(name) == 0)
    {
        return 0;
    }
    *handle = ++g_lastStreamHandle;
    g_openStreamFiles[*handle] = OpenStreamFile{name, 0};
    return 1;
}

void CloseStreamCallback(uint32_t handle)
{
    std::lock_guard<std::mutex> lock(g_streamFilesMutex);
    g_streamCloses += static_cast<int>(g_openStreamFiles.erase(handle));
}

int32_t SeekStreamCallback(uint32_t handle, int32_t offset, uint32_t mode)
{
    std::lock_guard<std::mutex> lock(g_streamFilesMutex);
    auto found = g_openStreamFiles.find(handle);
    if (found == g_openStreamFiles.end())
    {
        return 0;
    }
    const int32_t size = static_cast<int32_t>(g_streamFiles[found->second.name].size());
    int32_t& position = found->second.position;
    position =
        mode == kFileSeekBegin ? offset : (mode == kFileSeekCurrent ? position + offset : size + offset);
    return position;
}

uint32_t ReadStreamCallback(uint32_t handle, void* buffer, uint32_t count)
{
    std::lock_guard<std::mutex> lock(g_streamFilesMutex);
    auto found = g_openStreamFiles.find(handle);
    if (found == g_openStreamFiles.end())
    {
        return 0;
    }
    const std::vector<uint8_t>& bytes = g_streamFiles[found->second.name];
    const int64_t position = found->second.position;
    if (position < 0 || static_cast<uint64_t>(position) + count > bytes.size())
    {
        return 0;
    }
    std::memcpy(buffer, bytes.data() + position, count);
    found->second.position += static_cast<int32_t>(count);
    return count;
}

class StreamFiles
{
public:
    StreamFiles()
    {
        std::lock_guard<std::mutex> lock(g_streamFilesMutex);
        g_streamFiles.clear();
        g_openStreamFiles.clear();
        g_streamCloses = 0;
    }
    void Add(const std::string& name, std::vector<uint8_t> bytes)
    {
        std::lock_guard<std::mutex> lock(g_streamFilesMutex);
        g_streamFiles[name] = std::move(bytes);
    }
    int Closes() const
    {
        std::lock_guard<std::mutex> lock(g_streamFilesMutex);
        return g_streamCloses;
    }
    size_t OpenCount() const
    {
        std::lock_guard<std::mutex> lock(g_streamFilesMutex);
        return g_openStreamFiles.size();
    }
};

void InstallStreamCallbacks()
{
    AIL_set_file_callbacks(OpenStreamCallback, CloseStreamCallback, SeekStreamCallback, ReadStreamCallback,
                           nullptr);
}

} // namespace

TEST(SoundStreamTest, AStreamPlaysItsFileThroughTheCallbacksToTheLastFrame)
{
    qm::test::NullSoundDriver driver(22050);
    InstallStreamCallbacks();
    StreamFiles files;
    const std::vector<float> tone = qm::test::SineFrames(20001, 22050, 500.0, 0.5f, 2);
    std::vector<float> ramped = tone;
    for (size_t i = ramped.size() - 200; i < ramped.size(); ++i)
    {
        ramped[i] = 0.75f; // the tail is easy to find
    }
    const struct
    {
        SoundCodec codec;
        float tolerance;
    } cases[] = {{SoundCodec::Pcm16Wav, 1.0e-4f}, {SoundCodec::Flac, 1.0e-4f}, {SoundCodec::OggVorbis, 0.1f}};
    for (const auto& c : cases)
    {
        const std::string name = std::string("music/") + qm::test::CodecName(c.codec);
        std::vector<uint8_t> bytes = qm::test::EncodeSound(ramped, 2, 22050, c.codec);
        if (bytes.empty())
        {
            GTEST_SKIP() << "the installed libsndfile cannot write " << qm::test::CodecName(c.codec);
        }
        files.Add(name, std::move(bytes));
        StreamHandle stream = AIL_open_stream(driver.Get(), name.c_str(), 0);
        ASSERT_NE(stream, nullptr) << name;
        EXPECT_EQ(AIL_stream_status(stream), kStatusLoaded);
        int32_t total = 0;
        AIL_stream_ms_position(stream, &total, nullptr);
        EXPECT_EQ(total, 20001 * 1000 / 22050) << name;
        AIL_set_sample_volume_pan(AIL_stream_sample_handle(stream), 1.0f, 0.5f);
        AIL_start_stream(stream);
        EXPECT_EQ(AIL_stream_status(stream), kStatusPlaying);
        const std::vector<float> played = driver.Render(21000);
        EXPECT_EQ(AIL_stream_status(stream), kStatusDone) << name;
        const std::vector<float> head(played.begin(), played.begin() + 2 * 20001);
        EXPECT_TRUE(qm::test::AudioMatches(ramped, head, {2, 22050}, c.tolerance, "stream")) << name;
        EXPECT_NEAR(played[2 * 20000], 0.75f, c.tolerance) << name << ": the last frame";
        EXPECT_EQ(played[2 * 20001], 0.0f) << name;
        AIL_close_stream(stream);
    }
    EXPECT_EQ(files.OpenCount(), 0u) << "every stream's file is closed with it";
}

TEST(SoundStreamTest, AStreamLoopsAndMoves)
{
    qm::test::NullSoundDriver driver(22050);
    InstallStreamCallbacks();
    StreamFiles files;
    const std::vector<float> tone = qm::test::SineFrames(5000, 22050, 300.0, 0.5f, 1);
    files.Add("loop.wav", qm::test::EncodeSound(tone, 1, 22050, SoundCodec::Pcm16Wav));
    StreamHandle stream = AIL_open_stream(driver.Get(), "loop.wav", 0);
    ASSERT_NE(stream, nullptr);
    AIL_set_stream_loop_count(stream, 0);
    AIL_start_stream(stream);
    driver.Render(30000);
    EXPECT_EQ(AIL_stream_status(stream), kStatusPlaying) << "six passes and still going";
    int32_t current = 0;
    AIL_stream_ms_position(stream, nullptr, &current);
    EXPECT_EQ(current, (30000 % 5000) * 1000 / 22050);
    AIL_set_stream_ms_position(stream, 100);
    const std::vector<float> moved = driver.Render(1);
    EXPECT_NEAR(moved[0], tone[2205], 1.0e-4f);
    AIL_set_stream_loop_count(stream, 1);
    driver.Render(5000);
    EXPECT_EQ(AIL_stream_status(stream), kStatusDone) << "the last pass played out";
    AIL_close_stream(stream);
    EXPECT_EQ(files.Closes(), 1);
}

TEST(SoundStreamTest, OpeningFailsWithoutCallbacksAFileOrAVoice)
{
    qm::test::NullSoundDriver driver(22050);
    StreamFiles files;
    files.Add("a.wav", qm::test::EncodeSound(std::vector<float>(100, 0.1f), 1, 22050, SoundCodec::Pcm16Wav));
    EXPECT_EQ(AIL_open_stream(driver.Get(), "a.wav", 0), nullptr) << "no callbacks installed";
    InstallStreamCallbacks();
    EXPECT_EQ(AIL_open_stream(driver.Get(), "missing.wav", 0), nullptr);
    files.Add("noise.wav", std::vector<uint8_t>(500, 0x55));
    EXPECT_EQ(AIL_open_stream(driver.Get(), "noise.wav", 0), nullptr);
    EXPECT_EQ(files.OpenCount(), 0u) << "a file that cannot be decoded is closed again";
    for (int i = 0; i < 63; ++i)
    {
        ASSERT_NE(AIL_allocate_sample_handle(driver.Get()), nullptr);
    }
    StreamHandle stream = AIL_open_stream(driver.Get(), "a.wav", 0);
    ASSERT_NE(stream, nullptr) << "the sixty-fourth voice";
    EXPECT_EQ(AIL_open_stream(driver.Get(), "a.wav", 0), nullptr) << "no voice left";
    AIL_release_sample_handle(AIL_stream_sample_handle(stream));
    EXPECT_EQ(AIL_stream_status(stream), kStatusLoaded) << "a stream's voice goes only with the stream";
    AIL_close_stream(stream);
    EXPECT_NE(AIL_open_stream(driver.Get(), "a.wav", 0), nullptr);
}

} // namespace plat::sound
