#include "files/fs/CorvMemoryInputFile.h"
#include "files/fs/CorvMemoryDiskInputFile.h"
#include "files/fs/CorvStreamDiskInputFile.h"
#include "files/fs/CorvStreamDiskInputOutputFile.h"
#include "files/fs/FileSystem.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace
{
CorvMemoryInputFile MakeFile(const char* text)
{
    const size_t size = std::strlen(text);
    auto* buffer = static_cast<uint8_t*>(FileSystem::AllocateBuffer(size, "test"));
    std::memcpy(buffer, text, size);
    return CorvMemoryInputFile(buffer, size);
}

TEST(CorvMemoryInputFile, SeekKeepsThePositionInsideTheData)
{
    struct Case
    {
        uint32_t start;
        uint32_t low, high;
        int anchor;
        uint32_t want;
    };
    const Case cases[] = {
        {0, 10, 0, kSeekStart, 4},                    // beyond the size: clamped to the size
        {2, 0xfffffffd, 0xffffffff, kSeekCurrent, 0}, // -3 from position 2
        {1, 2, 0, kSeekCurrent, 3},
        {1, 1, 0, kSeekEnd, 2}, // anchor 1 moves from the current position
        {3, 1, 0, 7, 3},        // an unknown anchor leaves the position
        {0, 4, 0, kSeekStart, 4},
    };
    for (const Case& c : cases)
    {
        CorvMemoryInputFile file = MakeFile("abcd");
        file.Seek(c.start, 0, kSeekStart);
        EXPECT_TRUE(file.Seek(c.low, c.high, c.anchor));
        EXPECT_EQ(file.Tell(), c.want) << c.start << " " << c.low << " " << c.anchor;
        EXPECT_EQ(file.IsEOF(), c.want == 4);
    }
}

TEST(CorvMemoryInputFile, ReadCopiesOnlyWhatIsLeft)
{
    CorvMemoryInputFile file = MakeFile("0123456789");
    file.Seek(5, 0, kSeekStart);
    char out[12];
    std::memset(out, '.', sizeof(out));
    file.Read(out, 4, 3);
    EXPECT_EQ(std::string(out, 6), "56789.");
    EXPECT_TRUE(file.IsEOF());
    file.Read(out, 1, 1); // at the end: nothing happens
    EXPECT_EQ(file.Tell(), 10u);
}

TEST(CorvMemoryInputFile, DetachHandsTheBufferOver)
{
    CorvMemoryInputFile file = MakeFile("xyz");
    uint8_t* data = file.Detach();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[1], 'y');
    EXPECT_TRUE(file.IsEOF());
    EXPECT_EQ(file.GetSize64(), 0u);
    EXPECT_EQ(file.GetData(), nullptr);
    FileSystem::FreeBuffer(data);
}

TEST(CorvMemoryDiskInputFile, ReadsWholeFilesAndTreatsEmptyOnesAsEmpty)
{
    ScopedTempFolder folder;
    ASSERT_TRUE(folder.WriteFile("full.bin", std::string("full content")));
    ASSERT_TRUE(folder.WriteFile("empty.bin", std::string()));
    CorvMemoryDiskInputFile full((folder / "full.bin").c_str());
    EXPECT_EQ(full.GetSize64(), 12u);
    EXPECT_EQ(std::memcmp(full.GetData(), "full content", 12), 0);
    EXPECT_TRUE(full.IsDiskFile());
    CorvMemoryDiskInputFile empty((folder / "empty.bin").c_str());
    EXPECT_TRUE(empty.IsEOF());
    CorvMemoryDiskInputFile missing((folder / "missing.bin").c_str());
    EXPECT_TRUE(missing.IsEOF());
    EXPECT_EQ(missing.GetSize(), 0u);
}

TEST(CorvStreamDiskInputFile, SizeStaysTheSizeAtOpenTime)
{
    ScopedTempFolder folder;
    ASSERT_TRUE(folder.WriteFile("grow.bin", std::string("1234")));
    CorvStreamDiskInputFile stream((folder / "grow.bin").c_str());
    ASSERT_TRUE(stream.IsValid());
    std::ofstream((folder / "grow.bin"), std::ios::app) << "5678";
    EXPECT_EQ(stream.GetSize64(), 4u);
    char out[4];
    EXPECT_TRUE(stream.Seek(2, 0, kSeekStart));
    EXPECT_TRUE(stream.Read(out, 1, 2));
    EXPECT_EQ(std::string(out, 2), "34");
    EXPECT_TRUE(stream.IsEOF());
    EXPECT_TRUE(stream.Seek(0, 0, kSeekStart));
    EXPECT_TRUE(stream.Read(out, 4, 1));
    EXPECT_FALSE(stream.Read(out, 4, 1) && stream.Read(out, 4, 1)); // past the end: a short read fails
    EXPECT_FALSE(CorvStreamDiskInputFile((folder / "none").c_str()).IsValid());
}

TEST(CorvStreamDiskInputFile, AnchorOneSeeksFromTheEnd)
{
    ScopedTempFolder folder;
    ASSERT_TRUE(folder.WriteFile("s.bin", std::string("abcdef")));
    CorvStreamDiskInputFile stream((folder / "s.bin").c_str());
    EXPECT_TRUE(stream.Seek(0xfffffffe, 0xffffffff, kSeekEnd)); // -2 from the end
    EXPECT_EQ(stream.Tell64(), 4);
    EXPECT_TRUE(stream.Seek(1, 0, kSeekCurrent));
    EXPECT_EQ(stream.Tell(), 5u);
    EXPECT_FALSE(stream.IsEOF());
    EXPECT_FALSE(stream.Seek(0xfffffff0, 0xffffffff, kSeekStart)); // before the start
}

TEST(CorvStreamDiskInputOutputFile, WritesNarrowAndWideText)
{
    ScopedTempFolder folder;
    ASSERT_TRUE(folder.WriteFile("rw.bin", std::string()));
    {
        CorvStreamDiskInputOutputFile file((folder / "rw.bin").c_str());
        ASSERT_TRUE(file.IsOpen());
        file.Printf("n=%d;", 5);
        file.WPrintf(u"%s%d", u"w", 7);
    }
    std::ifstream in(folder / "rw.bin", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string("n=5;w\0"
                                 "7\0",
                                 8));
    EXPECT_FALSE(CorvStreamDiskInputOutputFile((folder / "missing").c_str()).IsOpen());
}
} // namespace
