// The file callbacks over the package archives: handle numbers, archive-only opens, seeks and reads
// kept within the file, and closed handles.
#include "audio/system/ArchiveFileAccess.h"
#include "platform/sound/SoundCalls.h"
#include "tests/audio/system/SoundTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace CorvAudio
{
namespace
{

using plat::sound::kFileSeekBegin;
using plat::sound::kFileSeekCurrent;
using plat::sound::kFileSeekEnd;

class ArchiveFileAccessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetArchiveFiles();
        m_bytes = MakeTestBytes(1000, 7);
        ASSERT_TRUE(test::MountSoundArchive(m_folder, {{"music/a.ogg", m_bytes}, {"music/b.ogg", m_bytes}}));
        ASSERT_TRUE(m_folder.Folder().WriteFile("loose/only.ogg", std::string("loose")));
    }
    void TearDown() override { ResetArchiveFiles(); }

    ScopedWorkingFolder m_folder;
    std::vector<uint8_t> m_bytes;
};

TEST_F(ArchiveFileAccessTest, HandlesCountUpFromOneAndAreNeverReused)
{
    uint32_t handle = 0;
    ASSERT_EQ(ArchiveFileOpen("music/a.ogg", &handle), 1u);
    EXPECT_EQ(handle, 1u);
    ASSERT_EQ(ArchiveFileOpen("music/b.ogg", &handle), 1u);
    EXPECT_EQ(handle, 2u);
    ArchiveFileClose(1);
    ASSERT_EQ(ArchiveFileOpen("music/a.ogg", &handle), 1u);
    EXPECT_EQ(handle, 3u);
    EXPECT_EQ(OpenArchiveFileCount(), 2u);
    ResetArchiveFiles();
    ASSERT_EQ(ArchiveFileOpen("music/a.ogg", &handle), 1u);
    EXPECT_EQ(handle, 1u) << "until the next start";
}

TEST_F(ArchiveFileAccessTest, OnlyArchivedFilesOpen)
{
    uint32_t handle = 77;
    EXPECT_EQ(ArchiveFileOpen("loose/only.ogg", &handle), 0u);
    EXPECT_EQ(ArchiveFileOpen("music/none.ogg", &handle), 0u);
    EXPECT_EQ(ArchiveFileOpen(nullptr, &handle), 0u);
    EXPECT_EQ(handle, 77u);
    EXPECT_EQ(OpenArchiveFileCount(), 0u);
}

TEST_F(ArchiveFileAccessTest, SeeksAndReadsStayWithinTheFile)
{
    uint32_t handle = 0;
    ASSERT_EQ(ArchiveFileOpen("music/a.ogg", &handle), 1u);
    EXPECT_EQ(ArchiveFileSeek(handle, -10, kFileSeekEnd), 990);
    std::vector<uint8_t> buffer(64, 0xEE);
    EXPECT_EQ(ArchiveFileRead(handle, buffer.data(), 10), 10u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 10, m_bytes.begin() + 990));
    EXPECT_EQ(ArchiveFileSeek(handle, 0, kFileSeekCurrent), 1000);
    EXPECT_EQ(ArchiveFileRead(handle, buffer.data(), 10), 0u) << "at the end";

    const struct
    {
        int32_t offset;
        uint32_t mode;
        int32_t position;
    } seeks[] = {{100, kFileSeekBegin, 100},
                 {-50, kFileSeekCurrent, 50},
                 {-80, kFileSeekCurrent, 0},
                 {5000, kFileSeekBegin, 1000},
                 {-2000, kFileSeekEnd, 0},
                 {10, kFileSeekEnd, 1000},
                 {7, 9, 1000}};
    for (const auto& s : seeks)
    {
        EXPECT_EQ(ArchiveFileSeek(handle, s.offset, s.mode), s.position) << s.offset << " " << s.mode;
    }

    // A read that passes the end gets the bytes that are left.
    ASSERT_EQ(ArchiveFileSeek(handle, 980, kFileSeekBegin), 980);
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    EXPECT_EQ(ArchiveFileRead(handle, buffer.data(), 64), 20u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 20, m_bytes.begin() + 980));
    EXPECT_EQ(buffer[20], 0xEE) << "nothing written beyond them";
    EXPECT_EQ(ArchiveFileSeek(handle, 0, kFileSeekCurrent), 1000);
}

TEST_F(ArchiveFileAccessTest, ClosedHandlesReadAndSeekNothing)
{
    uint32_t handle = 0;
    ASSERT_EQ(ArchiveFileOpen("music/a.ogg", &handle), 1u);
    ArchiveFileClose(handle);
    ArchiveFileClose(handle); // no record: nothing happens
    ArchiveFileClose(12345);
    std::vector<uint8_t> buffer(10);
    EXPECT_EQ(ArchiveFileRead(handle, buffer.data(), 10), 0u);
    EXPECT_EQ(ArchiveFileSeek(handle, 10, kFileSeekBegin), 0);
    EXPECT_EQ(OpenArchiveFileCount(), 0u);
    ArchiveFileSpare();
}

} // namespace
} // namespace CorvAudio
