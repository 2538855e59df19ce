// User-folder roots from the XDG variables and the home folder, and directory creation.
#include "platform/system/UserFolders.h"
#include "platform/system/Process.h"
#include "tests/support/ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

TEST(UserFoldersTest, RootsComeFromTheXdgVariables)
{
    ScopedEnvironmentVariable documents("XDG_DOCUMENTS_DIR", "/tmp/docs-root");
    ScopedEnvironmentVariable data("XDG_DATA_HOME", "/tmp/data-root");
    EXPECT_EQ(plat::GetDocumentsFolder(), "/tmp/docs-root");
    EXPECT_EQ(plat::GetCommonAppDataFolder(), "/tmp/data-root");
}

TEST(UserFoldersTest, RootsFallBackToTheHomeFolder)
{
    ScopedEnvironmentVariable documents("XDG_DOCUMENTS_DIR", nullptr);
    ScopedEnvironmentVariable data("XDG_DATA_HOME", "");
    ScopedEnvironmentVariable home("HOME", "/home/player");
    EXPECT_EQ(plat::GetDocumentsFolder(), "/home/player/Documents");
    EXPECT_EQ(plat::GetCommonAppDataFolder(), "/home/player/.local/share");
}

TEST(UserFoldersTest, CreateFolderMakesOneLevelAndRefusesAnExistingFolder)
{
    char pattern[] = "/tmp/qm-folders-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    EXPECT_TRUE(plat::CreateFolder(root + "/a"));
    EXPECT_FALSE(plat::CreateFolder(root + "/a")) << "it exists already";
    EXPECT_TRUE(plat::PathExists(root + "/a"));
    EXPECT_FALSE(plat::CreateFolder(root + "/missing/b")) << "the parent must exist";
    EXPECT_FALSE(plat::PathExists(root + "/missing"));
    EXPECT_FALSE(plat::CreateFolder(""));
    EXPECT_FALSE(plat::PathExists(""));
    std::filesystem::remove_all(root);
}

TEST(UserFoldersTest, WidePathsBecomeUtf8WithForwardSlashes)
{
    EXPECT_EQ(plat::NativePathFromWide(u"C:\\Data\\Missing"), "C:/Data/Missing");
    EXPECT_EQ(plat::NativePathFromWide(u"/tmp/caf\u00e9/\u6f22/\U0001F600"),
              "/tmp/caf\xc3\xa9/\xe6\xbc\xa2/\xf0\x9f\x98\x80");
    const std::u16string lone{u'a', static_cast<char16_t>(0xD800), u'b'};
    EXPECT_EQ(plat::NativePathFromWide(lone), "a\xef\xbf\xbd"
                                              "b");
    EXPECT_EQ(plat::NativePathFromWide(u""), "");

    char pattern[] = "/tmp/qm-folders-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    std::u16string wide(root.begin(), root.end());
    EXPECT_TRUE(plat::CreateFolder(wide + u"\\caf\u00e9"));
    EXPECT_TRUE(plat::PathExists(root + "/caf\xc3\xa9"));
    EXPECT_TRUE(plat::PathExists(wide + u"/caf\u00e9"));
    EXPECT_FALSE(plat::CreateFolder(wide + u"/caf\u00e9"));
    EXPECT_FALSE(plat::PathExists(wide + u"\\other"));
    std::filesystem::remove_all(root);
}

TEST(ProcessTest, AnAffinityMaskWithoutUsableProcessorsIsRefused)
{
    EXPECT_FALSE(plat::SetProcessAffinityMask(0));
}
