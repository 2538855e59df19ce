// Buffered engine files: reads and writes through small buffers, seeking, lines, byte swapping,
// the file hooks and the mapping of engine paths onto Linux paths.
#include "engine/core/NiFile.h"
#include "engine/core/NiEndian.h"

#include "tests/engine/core/EngineTestScope.h"
#include "tests/engine/core/TempFolder.h"
#include "tests/support/ScopedFifo.h"

#include <filesystem>
#include <string>

namespace
{
class FileTest : public EngineTest
{
protected:
    TempFolder m_folder;
};

std::string ReadString(NiFile& file, uint32_t bytes)
{
    std::string text(bytes, '\0');
    text.resize(file.Read(text.data(), bytes));
    return text;
}

TEST_F(FileTest, ReadingAFifoOrAFolderFailsAtOnce)
{
    ScopedFifo fifo(m_folder.File("pipe.nif"));
    ASSERT_TRUE(fifo.IsMade());
    std::filesystem::create_directory(m_folder.File("folder.nif"));
    for (const std::string& path : {fifo.Path(), m_folder.File("folder.nif")})
    {
        NiFile file(path.c_str(), NiFile::READ_ONLY, 16);
        EXPECT_FALSE(static_cast<bool>(file)) << path;
    }
    EXPECT_FALSE(fifo.WatchdogFired());
}

TEST_F(FileTest, ReadsThroughASmallBuffer)
{
    m_folder.Write("data.bin", "0123456789abcdefghij");
    NiFile file(m_folder.File("data.bin").c_str(), NiFile::READ_ONLY, 4);
    ASSERT_TRUE(file);
    // Larger than the buffer: straight from the file.
    EXPECT_EQ(ReadString(file, 10), "0123456789");
    EXPECT_EQ(file.GetPosition(), 10u);
    // Smaller: the buffer is refilled with 4 bytes and 3 of them handed out.
    EXPECT_EQ(ReadString(file, 3), "abc");
    EXPECT_EQ(ReadString(file, 1), "d");
    // Spanning the buffer end: the rest of the buffer first, then a refill.
    EXPECT_EQ(ReadString(file, 3), "efg");
    EXPECT_EQ(ReadString(file, 10), "hij");
    EXPECT_EQ(file.GetPosition(), 20u);
    EXPECT_EQ(ReadString(file, 1), "");
}

TEST_F(FileTest, SeekInsideTheBufferDoesNotTouchTheFile)
{
    m_folder.Write("data.bin", "ABCDEFGH");
    NiFile file(m_folder.File("data.bin").c_str(), NiFile::READ_ONLY, 8);
    EXPECT_EQ(ReadString(file, 4), "ABCD");
    // Change the file behind the buffer: a buffered seek must still see the old bytes.
    m_folder.Write("data.bin", "abcdefgh");
    file.Seek(-2, NiFile::SEEK_CURRENT);
    EXPECT_EQ(file.GetPosition(), 2u);
    EXPECT_EQ(ReadString(file, 2), "CD");
    // Leaving the buffer goes back to the file.
    file.Seek(1, NiFile::SEEK_BEGIN);
    EXPECT_EQ(file.GetPosition(), 1u);
    EXPECT_EQ(ReadString(file, 3), "bcd");
    file.Seek(-2, NiFile::SEEK_END_OF_FILE);
    EXPECT_EQ(ReadString(file, 5), "gh");
    EXPECT_EQ(file.GetFileSize(), 8u);
}

TEST_F(FileTest, RelativeSeekBeyondTheBufferCountsBufferedBytes)
{
    m_folder.Write("data.bin", "0123456789");
    NiFile file(m_folder.File("data.bin").c_str(), NiFile::READ_ONLY, 4);
    EXPECT_EQ(ReadString(file, 1), "0");
    file.Seek(5);
    EXPECT_EQ(file.GetPosition(), 6u);
    EXPECT_EQ(ReadString(file, 2), "67");
}

TEST_F(FileTest, GetLineSkipsCarriageReturns)
{
    m_folder.Write("lines.txt", "ab\r\ncd");
    NiFile file(m_folder.File("lines.txt").c_str(), NiFile::READ_ONLY, 4);
    char line[16];
    EXPECT_EQ(file.GetLine(line, sizeof(line)), 4u);
    EXPECT_STREQ(line, "ab");
    EXPECT_EQ(file.GetLine(line, sizeof(line)), 2u);
    EXPECT_STREQ(line, "cd");
    EXPECT_EQ(file.GetLine(line, 1), 0u);
    EXPECT_STREQ(line, "");
}

TEST_F(FileTest, GetLineStopsAtCapacity)
{
    m_folder.Write("lines.txt", "abcdef\n");
    NiFile file(m_folder.File("lines.txt").c_str(), NiFile::READ_ONLY);
    char line[4];
    EXPECT_EQ(file.GetLine(line, sizeof(line)), 3u);
    EXPECT_STREQ(line, "abc");
}

TEST_F(FileTest, WritesThroughASmallBufferAndAppends)
{
    {
        NiFile file(m_folder.File("out.bin").c_str(), NiFile::WRITE_ONLY, 4);
        ASSERT_TRUE(file);
        EXPECT_EQ(file.Write("ab", 2), 2u);
        EXPECT_EQ(file.Write("cdefghij", 8), 8u);
        EXPECT_EQ(file.Write("k", 1), 1u);
        EXPECT_EQ(file.PutS("lmn"), 3u);
        EXPECT_EQ(file.GetPosition(), 14u);
        EXPECT_EQ(file.GetFileSize(), 14u);
    }
    EXPECT_EQ(m_folder.Read("out.bin"), "abcdefghijklmn");
    {
        NiFile file(m_folder.File("out.bin").c_str(), NiFile::APPEND_ONLY, 4);
        file.Write("op", 2);
    }
    EXPECT_EQ(m_folder.Read("out.bin"), "abcdefghijklmnop");
}

TEST_F(FileTest, SwapsEachComponentBothWays)
{
    const uint32_t sizes[] = {2, 4};
    {
        NiFile file(m_folder.File("swap.bin").c_str(), NiFile::WRITE_ONLY, 4);
        file.SetEndianSwap(true);
        const unsigned char element[] = {1, 2, 3, 4, 5, 6};
        EXPECT_EQ(file.Write(element, 6, sizes, 2), 6u);
        const uint16_t value = 0x1234;
        EXPECT_TRUE(NiStreamSaveBinary(file, value));
    }
    EXPECT_EQ(m_folder.Read("swap.bin"), std::string("\x02\x01\x06\x05\x04\x03\x12\x34", 8));
    NiFile file(m_folder.File("swap.bin").c_str(), NiFile::READ_ONLY, 4);
    file.SetEndianSwap(true);
    unsigned char element[6];
    EXPECT_EQ(file.Read(element, 6, sizes, 2), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(element), 6), std::string("\x01\x02\x03\x04\x05\x06", 6));
    uint16_t value = 0;
    EXPECT_TRUE(NiStreamLoadBinary(file, value));
    EXPECT_EQ(value, 0x1234);
}

TEST_F(FileTest, MissingFileIsNotGood)
{
    NiFile file(m_folder.File("absent.bin").c_str(), NiFile::READ_ONLY);
    EXPECT_FALSE(file);
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4), 0u);
    EXPECT_EQ(file.GetFileSize(), 0u);
    EXPECT_EQ(NiFile::GetFileSize(m_folder.File("absent.bin").c_str()), 0u);
}

TEST_F(FileTest, EnginePathsMapOntoLinuxPaths)
{
    std::filesystem::create_directories(m_folder.File("Data/Models"));
    m_folder.Write("Data/Models/Tree.NIF", "nif");
    struct Case
    {
        std::string path;
        bool opens;
    };
    const Case cases[] = {
        {m_folder.EnginePath("Data/Models/Tree.NIF"), true},
        {m_folder.EnginePath("data/models/tree.nif"), true},
        {"C:" + m_folder.EnginePath("Data/Models/Tree.NIF"), true},
        {m_folder.EnginePath("Data/Models/../Models/Tree.NIF"), true},
        {m_folder.EnginePath("Data/Models/Bush.nif"), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        NiFile file(c.path.c_str(), NiFile::READ_ONLY);
        EXPECT_EQ(static_cast<bool>(file), c.opens);
    }
    EXPECT_EQ(NiFile::GetFileSize(m_folder.EnginePath("data/MODELS/tree.nif").c_str()), 3u);
}

TEST_F(FileTest, RelativePathsStartAtTheCurrentFolder)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Path());
    m_folder.Write("here.txt", "x");
    {
        NiFile file(".\\here.txt", NiFile::READ_ONLY);
        EXPECT_TRUE(file);
    }
    std::filesystem::current_path(previous);
}

NiFile* s_lastCreated = nullptr;

NiFile* CountingCreate(const char* path, NiFile::OpenMode mode, uint32_t bufferSize, bool flag)
{
    EXPECT_EQ(bufferSize, NiFile::kDefaultBufferSize);
    EXPECT_FALSE(flag);
    s_lastCreated = NiFile::DefaultFileCreate(path, mode, bufferSize, flag);
    return s_lastCreated;
}

TEST_F(FileTest, HooksReplaceAndRestoreTheFactory)
{
    m_folder.Write("hook.txt", "h");
    NiFile::SetFileCreateFunc(&CountingCreate);
    NiFile* file = NiFile::GetFile(m_folder.File("hook.txt").c_str(), NiFile::READ_ONLY);
    EXPECT_EQ(file, s_lastCreated);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(*file);
    delete file;
    NiFile::SetFileCreateFunc(nullptr);
    s_lastCreated = nullptr;
    file = NiFile::GetFile(m_folder.File("hook.txt").c_str(), NiFile::READ_ONLY);
    EXPECT_EQ(s_lastCreated, nullptr);
    delete file;

    NiFile::SetFileAccessFunc([](const char*, NiFile::OpenMode, bool flag) { return flag; });
    EXPECT_TRUE(NiFile::Access("anything", NiFile::READ_ONLY, true));
    EXPECT_FALSE(NiFile::Access("anything", NiFile::READ_ONLY, false));
    NiFile::SetFileAccessFunc(nullptr);
    EXPECT_TRUE(NiFile::Access(m_folder.File("hook.txt").c_str(), NiFile::READ_ONLY));
    EXPECT_FALSE(NiFile::Access(m_folder.File("none.txt").c_str(), NiFile::READ_ONLY));
}

TEST_F(FileTest, AskingForWriteAccessKeepsTheFile)
{
    m_folder.Write("keep.txt", "contents");
    EXPECT_TRUE(NiFile::Access(m_folder.File("keep.txt").c_str(), NiFile::WRITE_ONLY));
    EXPECT_EQ(m_folder.Read("keep.txt"), "contents");
    EXPECT_TRUE(NiFile::Access(m_folder.File("new.txt").c_str(), NiFile::WRITE_ONLY));
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("new.txt")));
    EXPECT_FALSE(NiFile::Access(m_folder.File("no/such/folder/new.txt").c_str(), NiFile::WRITE_ONLY));
}

TEST_F(FileTest, CreatesFoldersRecursively)
{
    const std::string path = m_folder.EnginePath("a/b/c");
    EXPECT_FALSE(NiFile::DirectoryExists(path.c_str()));
    EXPECT_TRUE(NiFile::CreateDirectoryRecursive(path.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.File("a/b/c")));
    EXPECT_TRUE(NiFile::DirectoryExists(path.c_str()));
    EXPECT_TRUE(NiFile::CreateDirectoryRecursive((m_folder.File("a/b/d/")).c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(m_folder.File("a/b/d")));
    const std::string tooLong = m_folder.EnginePath(std::string(300, 'x'));
    EXPECT_FALSE(NiFile::CreateDirectoryRecursive(tooLong.c_str()));
}

TEST(Endian, SwapsEveryComponentOfEveryElement)
{
    unsigned char bytes[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const uint32_t sizes[] = {2, 4};
    NiEndian::SwapComponents(bytes, 12, sizes, 2);
    const unsigned char expected[12] = {1, 0, 5, 4, 3, 2, 7, 6, 11, 10, 9, 8};
    EXPECT_EQ(std::memcmp(bytes, expected, 12), 0);

    const uint32_t single[] = {1};
    NiEndian::SwapComponents(bytes, 12, single, 1);
    EXPECT_EQ(std::memcmp(bytes, expected, 12), 0);

    unsigned char wide[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint32_t eight[] = {8};
    NiEndian::SwapComponents(wide, 8, eight, 1);
    const unsigned char wideExpected[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(wide, wideExpected, 8), 0);

    unsigned char mixed[4] = {1, 2, 3, 4};
    const uint32_t withByte[] = {1, 1, 2};
    NiEndian::SwapComponents(mixed, 4, withByte, 3);
    const unsigned char mixedExpected[4] = {1, 2, 4, 3};
    EXPECT_EQ(std::memcmp(mixed, mixedExpected, 4), 0);
}
} // namespace
