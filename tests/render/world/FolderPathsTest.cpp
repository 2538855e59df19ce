// Joining path pieces (the slash form cut to its buffer, the backslash form with "Missing" for an
// empty name), and testing and creating folders through wide paths, names beyond ASCII included.
#include "render/world/FolderPaths.h"

#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace
{
std::u16string WidePathOf(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

TEST(FolderPathsTest, JoinFolderPathPutsMissingForAnEmptyName)
{
    EXPECT_EQ(JoinFolderPath(u"C:\\Data", u""), u"C:\\Data\\Missing");
    EXPECT_EQ(JoinFolderPath(u"C:\\Data", u"Screenshots"), u"C:\\Data\\Screenshots");
    EXPECT_EQ(JoinFolderPath(u"", u"Logs"), u"\\Logs");
    EXPECT_EQ(JoinFolderPath(u"C:\\Data", u" "), u"C:\\Data\\ ") << "a blank name is a name";
}

TEST(FolderPathsTest, JoinSlashPathIsCutToTheBuffer)
{
    char buffer[16];
    JoinSlashPath("name.txt", "folder", buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "folder/name.txt");

    std::memset(buffer, 'x', sizeof(buffer));
    JoinSlashPath("a-much-longer-name.txt", "folder", buffer, 10);
    EXPECT_STREQ(buffer, "folder/a-");
    EXPECT_EQ(buffer[10], 'x') << "nothing written past the given size";

    JoinSlashPath("name", "folder", buffer, 0); // nothing to write into
    EXPECT_EQ(buffer[10], 'x');
}

TEST(FolderPathsTest, PathExistsAndCreateFolderOneLevel)
{
    ScopedTempFolder root;
    const std::u16string base = WidePathOf(root.Path());
    EXPECT_TRUE(PathExists(base));
    EXPECT_FALSE(PathExists(JoinFolderPath(base, u"Shots")));

    EXPECT_FALSE(CreateFolder(JoinFolderPath(JoinFolderPath(base, u"Client"), u"Shots")))
        << "the parent does not exist";
    EXPECT_FALSE(std::filesystem::exists(root / "Client"));

    EXPECT_TRUE(CreateFolder(JoinFolderPath(base, u"Client")));
    EXPECT_TRUE(std::filesystem::is_directory(root / "Client"));
    EXPECT_TRUE(PathExists(JoinFolderPath(base, u"Client")));
    EXPECT_FALSE(CreateFolder(JoinFolderPath(base, u"Client"))) << "it exists already";

    ASSERT_TRUE(root.WriteFile("notes.txt", std::string("x")));
    EXPECT_TRUE(PathExists(JoinFolderPath(base, u"notes.txt"))) << "files count too";
    EXPECT_FALSE(CreateFolder(JoinFolderPath(base, u"notes.txt")));
    EXPECT_FALSE(PathExists(u""));
    EXPECT_FALSE(CreateFolder(u""));
}

// Names beyond ASCII, one of them outside the basic plane (a surrogate pair), reach the file
// system whole: the folder carries the name's UTF-8 form.
TEST(FolderPathsTest, WideNamesBeyondAsciiMakeAndFindTheirFolders)
{
    ScopedTempFolder root;
    const std::u16string base = WidePathOf(root.Path());
    const std::u16string name = u"\u00C6r\u00F8 \U0001F5FA";
    const std::u16string folder = JoinFolderPath(base, name);
    EXPECT_FALSE(PathExists(folder));
    EXPECT_TRUE(CreateFolder(folder));
    EXPECT_TRUE(std::filesystem::is_directory(root / "\xC3\x86r\xC3\xB8 \xF0\x9F\x97\xBA"));
    EXPECT_TRUE(PathExists(folder));
    EXPECT_TRUE(CreateFolder(JoinFolderPath(folder, u"Shots"))) << "a child of the wide-named folder";
    EXPECT_FALSE(PathExists(JoinFolderPath(base, u"\u00C6r\u00F8"))) << "a name is matched whole";
}
} // namespace
