// Paths split into drive, folder, name and extension and composed back, with the sub-folder
// between folder and name and the buffer limit of composition.
#include "engine/core/NiFilename.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct SplitCase
{
    const char* path;
    const char* drive;
    const char* dir;
    const char* filename;
    const char* ext;
};

TEST(FilenameTest, SplitsIntoItsParts)
{
    const SplitCase cases[] = {
        {"c:\\data\\tex\\a.dds", "c:", "\\data\\tex\\", "a", ".dds"},
        {"data/tex/b.tga", "", "data/tex/", "b", ".tga"},
        {"archive.tar.gz", "", "", "archive.tar", ".gz"},
        {"folder.d\\readme", "", "folder.d\\", "readme", ""},
        {"d:", "d:", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const SplitCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        const NiFilename name(c.path);
        EXPECT_STREQ(name.GetDrive(), c.drive);
        EXPECT_STREQ(name.GetDir(), c.dir);
        EXPECT_STREQ(name.GetSubDir(), "");
        EXPECT_STREQ(name.GetFilename(), c.filename);
        EXPECT_STREQ(name.GetExt(), c.ext);
        char buffer[260];
        ASSERT_TRUE(name.GetFullPath(buffer, sizeof(buffer)));
        EXPECT_STREQ(buffer, c.path);
    }
}

TEST(FilenameTest, ComposesTheGivenParts)
{
    NiFilename name;
    name.SetDrive("c:");
    name.SetDir("\\data");
    name.SetFilename("a");
    name.SetExt("dds");
    char buffer[260];
    ASSERT_TRUE(name.GetFullPath(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "c:\\data\\a.dds");

    name.SetExt(".dds");
    ASSERT_TRUE(name.GetFullPath(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "c:\\data\\a.dds");

    name.SetSubDir("tex/");
    ASSERT_TRUE(name.GetFullPath(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "c:\\data\\tex/a.dds");

    name.SetDir("");
    name.SetSubDir("");
    ASSERT_TRUE(name.GetFullPath(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "c:a.dds");

    // Only the drive letter is taken from the drive part.
    name.SetDrive("e");
    ASSERT_TRUE(name.GetFullPath(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "e:a.dds");
}

TEST(FilenameTest, CompositionThatDoesNotFitWritesNothing)
{
    const NiFilename name("c:\\data\\a.dds");
    const size_t needed = std::strlen("c:\\data\\a.dds") + 1;
    char buffer[32];
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_FALSE(name.GetFullPath(buffer, needed - 1));
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_TRUE(name.GetFullPath(buffer, needed));
    EXPECT_STREQ(buffer, "c:\\data\\a.dds");
}

TEST(FilenameTest, OverlongPartsAreCutToTheirFields)
{
    const std::string longName(300, 'n');
    const NiFilename name(("c:\\" + longName + ".ext").c_str());
    EXPECT_EQ(std::strlen(name.GetFilename()), NiFilename::kPartSize - 1);
    EXPECT_STREQ(name.GetExt(), ".ext");
}
} // namespace
