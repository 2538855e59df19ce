// Opening files that must be regular: FIFOs, directories and devices are refused at once and
// named; regular files open in blocking mode, also when created, and are read whole up to a size.
#include "platform/system/RegularFile.h"
#include "tests/support/ScopedFifo.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
TEST(RegularFile, RegularFilesOpenAndBlockAsUsual)
{
    ScopedTempFolder folder;
    ASSERT_TRUE(folder.WriteFile("data.bin", std::string("abc")));
    for (const int flags : {O_RDONLY, O_RDWR})
    {
        const char* kind = "untouched";
        const int fd = plat::OpenRegularFile((folder / "data.bin").c_str(), flags, 0, &kind);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(kind, nullptr);
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        char bytes[4] = {};
        EXPECT_EQ(::read(fd, bytes, sizeof bytes), 3);
        ::close(fd);
    }
    const int created = plat::OpenRegularFile((folder / "new.bin").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(created, 0);
    ::close(created);
    struct stat info
    {
    };
    ASSERT_EQ(::stat((folder / "new.bin").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST(RegularFile, WhatIsNotARegularFileIsRefusedWithoutBlockingAndNamed)
{
    ScopedTempFolder folder;
    ScopedFifo fifo(folder / "pipe");
    ASSERT_TRUE(fifo.IsMade());
    ASSERT_EQ(::mkdir((folder / "folder").c_str(), 0700), 0);
    struct Case
    {
        std::string path;
        int flags;
        const char* kind;
    };
    const Case cases[] = {
        {fifo.Path(), O_RDONLY, "a FIFO"},
        {fifo.Path(), O_RDWR, "a FIFO"},
        {folder / "folder", O_RDONLY, "a directory"},
        {folder / "folder", O_RDWR, "a directory"},
        {"/dev/null", O_RDONLY, "a character device"},
    };
    for (const Case& c : cases)
    {
        const char* kind = nullptr;
        errno = 0;
        EXPECT_EQ(plat::OpenRegularFile(c.path.c_str(), c.flags, 0, &kind), -1) << c.path;
        ASSERT_NE(kind, nullptr) << c.path;
        EXPECT_STREQ(kind, c.kind) << c.path;
    }
    EXPECT_FALSE(fifo.WatchdogFired());

    const char* kind = "untouched";
    EXPECT_EQ(plat::OpenRegularFile((folder / "missing").c_str(), O_RDONLY, 0, &kind), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(kind, nullptr) << "a missing file is not a refused one";
}

TEST(RegularFile, WholeReadsTakeRegularFilesUpToTheirLimitOnly)
{
    ScopedTempFolder folder;
    ASSERT_TRUE(folder.WriteFile("data.bin", std::string("abc\0def", 7)));
    ScopedFifo fifo(folder / "pipe");
    ASSERT_TRUE(fifo.IsMade());
    // A link to an endless device, as a damaged data folder may hold one in a file's place.
    ASSERT_EQ(::symlink("/dev/zero", (folder / "zero.vsh").c_str()), 0);

    std::string text = "stale";
    ASSERT_TRUE(plat::ReadRegularFile((folder / "data.bin").c_str(), 7, text));
    EXPECT_EQ(text, std::string("abc\0def", 7));
    std::vector<uint8_t> bytes = {1};
    EXPECT_FALSE(plat::ReadRegularFile((folder / "data.bin").c_str(), 6, bytes)) << "larger than the limit";
    EXPECT_TRUE(bytes.empty());

    struct Case
    {
        std::string path;
        const char* kind;
    };
    const Case cases[] = {
        {folder / "zero.vsh", "a character device"},
        {fifo.Path(), "a FIFO"},
        {folder / "missing", nullptr},
    };
    for (const Case& c : cases)
    {
        const char* kind = "untouched";
        text = "stale";
        EXPECT_FALSE(plat::ReadRegularFile(c.path.c_str(), size_t{1} << 20, text, &kind)) << c.path;
        EXPECT_TRUE(text.empty()) << c.path;
        if (c.kind == nullptr)
        {
            EXPECT_EQ(kind, nullptr) << c.path;
        }
        else
        {
            ASSERT_NE(kind, nullptr) << c.path;
            EXPECT_STREQ(kind, c.kind) << c.path;
        }
    }
    EXPECT_FALSE(fifo.WatchdogFired());
}
} // namespace
