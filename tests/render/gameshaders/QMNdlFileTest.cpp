// Engine files read through the file system: reads and seeks stay within the bytes present, a
// bad seek makes the file unusable, writes write nothing, loose files only while the switch is on.
#include "render/gameshaders/QMNdlFile.h"
#include "engine/core/NiInit.h"
#include "files/fs/FileSystem.h"
#include "tests/support/ScopedTempFolder.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{
class QMNdlFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NiInit(nullptr);
        m_kBytes.resize(100);
        std::iota(m_kBytes.begin(), m_kBytes.end(), uint8_t{0});
        QmpWriter writer;
        writer.Add("Data/Scene/Box.nif", m_kBytes, 0);
        m_kArchive = m_kFolder.Path() + "/scene.qmp";
        ASSERT_TRUE(writer.WriteFile(m_kArchive));
        ASSERT_TRUE(FileSystem::MountArchive(m_kArchive.c_str()));
    }
    void TearDown() override
    {
        UseLooseFilesFirst::Set(false);
        FileSystem::UnmountAllArchives();
        NiShutdown();
    }

    ScopedTempFolder m_kFolder;
    std::string m_kArchive;
    std::vector<uint8_t> m_kBytes;
};

TEST_F(QMNdlFileTest, AReadNearTheEndReturnsWhatIsLeft)
{
    QMNdlFile file("Data\\Scene\\Box.nif");
    ASSERT_TRUE(static_cast<bool>(file));
    EXPECT_EQ(file.GetFileSize(), 100u);
    file.Seek(90, NiFile::SEEK_BEGIN);
    uint8_t buffer[100] = {};
    EXPECT_EQ(file.Read(buffer, 100), 10u);
    EXPECT_EQ(buffer[0], 90);
    EXPECT_EQ(buffer[9], 99);
    EXPECT_EQ(file.GetPosition(), 100u);
    EXPECT_EQ(file.Read(buffer, 1), 0u);
}

TEST_F(QMNdlFileTest, SeeksWithinTheBytesMoveAndOthersMakeTheFileUnusable)
{
    struct Case
    {
        int32_t start;
        int32_t offset;
        int whence;
        bool good;
        uint32_t position;
    };
    const Case cases[] = {
        {0, 1, NiFile::SEEK_END_OF_FILE, true, 99}, // the last byte
        {0, 0, NiFile::SEEK_END_OF_FILE, false, 0}, // exactly the end is refused
        {0, -1, NiFile::SEEK_CURRENT, false, 0},    // before the start
        {50, -10, NiFile::SEEK_CURRENT, true, 40},
        {50, 49, NiFile::SEEK_CURRENT, true, 99},
        {50, 50, NiFile::SEEK_CURRENT, false, 50},
        {10, 7, 9, true, 7}, // any other whence counts from the start
        {10, 100, NiFile::SEEK_BEGIN, false, 10},
        {0, -5, NiFile::SEEK_END_OF_FILE, false, 0}, // beyond the end
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        SCOPED_TRACE(c.whence);
        QMNdlFile file("Data/Scene/Box.nif");
        file.Seek(c.start, NiFile::SEEK_BEGIN);
        file.Seek(c.offset, c.whence);
        EXPECT_EQ(static_cast<bool>(file), c.good);
        EXPECT_EQ(file.GetPosition(), c.position);
        uint8_t byte = 0xEE;
        EXPECT_EQ(file.Read(&byte, 1), c.good ? 1u : 0u);
        if (!c.good)
        {
            // Unusable: later seeks change nothing.
            file.Seek(0, NiFile::SEEK_BEGIN);
            EXPECT_EQ(file.GetPosition(), c.position);
        }
    }
}

TEST_F(QMNdlFileTest, WritesOfAnyLengthWriteNothing)
{
    QMNdlFile file("Data/Scene/Box.nif");
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(file.Write(data, 8), 0u);
    file.SetEndianSwap(true);
    const uint32_t sizes[1] = {4};
    EXPECT_EQ(file.Write(data, 8, sizes, 1), 0u);
    EXPECT_EQ(file.GetPosition(), 0u);
}

TEST_F(QMNdlFileTest, SwappedReadsReverseEachComponent)
{
    QMNdlFile file("Data/Scene/Box.nif");
    file.SetEndianSwap(true);
    file.Seek(96, NiFile::SEEK_BEGIN);
    uint8_t buffer[8] = {};
    const uint32_t sizes[1] = {4};
    // Only the four bytes present are read and swapped.
    EXPECT_EQ(file.Read(buffer, 8, sizes, 1), 4u);
    EXPECT_EQ(buffer[0], 99);
    EXPECT_EQ(buffer[3], 96);
    EXPECT_EQ(buffer[4], 0);
}

TEST_F(QMNdlFileTest, LooseFilesAreReadOnlyWhileTheSwitchIsOn)
{
    const std::string loose = m_kFolder.Path() + "/Loose.bin";
    {
        std::FILE* out = std::fopen(loose.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("ABC", out);
        std::fclose(out);
    }
    EXPECT_FALSE(static_cast<bool>(QMNdlFile(loose.c_str())));
    UseLooseFilesFirst::Set(true);
    EXPECT_TRUE(UseLooseFilesFirst::Get());
    QMNdlFile file(loose.c_str());
    EXPECT_TRUE(static_cast<bool>(file));
    EXPECT_EQ(file.GetFileSize(), 3u);
    // The access hook asks the archives only, whatever the switch.
    EXPECT_FALSE(EngineFileExists(loose.c_str(), NiFile::READ_ONLY, false));
    EXPECT_TRUE(EngineFileExists("Data\\Scene\\Box.nif", NiFile::READ_ONLY, false));
    EXPECT_TRUE(EngineFileExists(loose.c_str(), NiFile::READ_ONLY, true));
}

TEST_F(QMNdlFileTest, AMissingFileIsNotGoodAndReadsNothing)
{
    QMNdlFile file("Data/Scene/Missing.nif");
    EXPECT_FALSE(static_cast<bool>(file));
    uint8_t byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    QMNdlFile none(nullptr);
    EXPECT_FALSE(static_cast<bool>(none));
    NiFile* made = CreateEngineFile("Data/Scene/Box.nif", NiFile::READ_ONLY, 0x8000, false);
    ASSERT_NE(dynamic_cast<QMNdlFile*>(made), nullptr);
    EXPECT_TRUE(static_cast<bool>(*made));
    delete made;
}
} // namespace
