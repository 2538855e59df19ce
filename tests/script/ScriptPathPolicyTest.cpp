// The folders scripts' paths must lie in: paths resolved as the file system finds them (either
// separator, ".", "..", letter case, links) before they are compared, reads allowed in the
// interface's data, the user's folders and the archives, writes only in the user's folders.
#include "LuaHostFixture.h"

#include "files/fs/FileSystem.h"
#include "script/ScriptPathPolicy.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/ScopedTempFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{
class ScriptPathPolicyTest : public LuaHostFixture
{
protected:
    void SetUp() override
    {
        LuaHostFixture::SetUp();
        ASSERT_TRUE(working.Folder().WriteFile("Data/Interface/Default/a.txt", "a"));
        ASSERT_TRUE(working.Folder().WriteFile("UserInterface/Mods/m/b.txt", "b"));
        ASSERT_TRUE(working.Folder().WriteFile("Other/c.txt", "c"));
        ASSERT_TRUE(outside.WriteFile("secret.txt", "secret"));
        std::filesystem::create_symlink(outside / "secret.txt", working.Folder() / "UserInterface/link.txt");
        std::filesystem::create_directory_symlink(outside.Path(), working.Folder() / "UserInterface/linkdir");
        std::filesystem::create_symlink(outside / "missing.txt",
                                        working.Folder() / "UserInterface/dangling.txt");
        policy.SetSettingsFolder(settings.Path());
    }

    ScriptPathPolicy::Decision Read(const std::string& path) const
    {
        return policy.Check(path, ScriptPathPolicy::Access::kRead);
    }
    ScriptPathPolicy::Decision Write(const std::string& path) const
    {
        return policy.Check(path, ScriptPathPolicy::Access::kWrite);
    }

    ScopedTempFolder outside;
    ScopedTempFolder settings;
    ScopedWorkingFolder working;
    ScriptPathPolicy policy;
};

TEST_F(ScriptPathPolicyTest, ReadsResolveTheNameBeforeComparingItWithTheFolders)
{
    struct Case
    {
        std::string path;
        bool loose;
        bool archives;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"Data/Interface/Default/a.txt", true, true, "Data/Interface/Default/a.txt"},
        {"data\\interface\\.\\default\\a.txt", true, true, "data/interface/default/a.txt"},
        {"UserInterface/Mods/m/../m/b.txt", true, true, "UserInterface/Mods/m/b.txt"},
        {"Data/Interface/new.txt", true, true, "Data/Interface/new.txt"},
        // Inside the working folder but outside the folders: the archives only.
        {"Data/Interface/../../Other/c.txt", false, true, "Other/c.txt"},
        {"Data/Other.txt", false, true, "Data/Other.txt"},
        // Links that lead out of the folders.
        {"UserInterface/link.txt", false, true, "UserInterface/link.txt"},
        {"UserInterface/linkdir/secret.txt", false, true, "UserInterface/linkdir/secret.txt"},
        // Out of the working folder: nothing.
        {"../c.txt", false, false, "../c.txt"},
        {"UserInterface/../../c.txt", false, false, "UserInterface/../../c.txt"},
        {"", false, false, ""},
    };
    for (const Case& c : cases)
    {
        const ScriptPathPolicy::Decision decision = Read(c.path);
        EXPECT_EQ(decision.loose, c.loose) << c.path;
        EXPECT_EQ(decision.archives, c.archives) << c.path;
        EXPECT_EQ(decision.name, c.name) << c.path;
    }
    // An absolute name: only inside a folder, never in the archives.
    EXPECT_FALSE(Read(outside / "secret.txt").Allowed());
    EXPECT_TRUE(Read(outside / "secret.txt").outsideFileExists);
    EXPECT_TRUE(Read(settings / "Mod/SavedVariables.lua").loose);
    EXPECT_FALSE(Read(settings / "Mod/SavedVariables.lua").archives);
    EXPECT_TRUE(Read("UserInterface/link.txt").outsideFileExists);
    EXPECT_FALSE(Read("Data/Other.txt").outsideFileExists);
}

TEST_F(ScriptPathPolicyTest, WritesGoOnlyIntoTheUsersFolders)
{
    EXPECT_TRUE(Write("UserInterface/cache/new.cache").loose);
    EXPECT_TRUE(Write(settings / "Mod/cache.cache").loose);
    EXPECT_FALSE(Write("Data/Interface/x.cache").Allowed());
    EXPECT_FALSE(Write("Other/x.cache").Allowed());
    EXPECT_FALSE(Write("UserInterface/linkdir/x.cache").Allowed());
    // A dangling link would be followed by the write and make its target outside.
    EXPECT_FALSE(Write("UserInterface/dangling.txt").Allowed());
    EXPECT_FALSE(Write("UserInterface/../x.cache").Allowed());
}

TEST_F(ScriptPathPolicyTest, LookupModesNarrowToWhatIsAllowed)
{
    const ScriptPathPolicy::Decision both = Read("Data/Interface/Default/a.txt");
    const ScriptPathPolicy::Decision archives = Read("Other/c.txt");
    const ScriptPathPolicy::Decision none = Read("../c.txt");
    EXPECT_EQ(both.Narrow(FileSystem::kLookupLooseThenArchives), FileSystem::kLookupLooseThenArchives);
    EXPECT_EQ(archives.Narrow(FileSystem::kLookupLooseThenArchives), FileSystem::kLookupArchives);
    EXPECT_EQ(archives.Narrow(FileSystem::kLookupLoose), -1);
    EXPECT_EQ(archives.Narrow(FileSystem::kLookupDefault), FileSystem::kLookupDefault);
    EXPECT_EQ(none.Narrow(FileSystem::kLookupArchives), -1);
}

TEST_F(ScriptPathPolicyTest, TheHostPostsARefusalNamingTheFunctionAndAnswersAsMissing)
{
    host.GetPathPolicy().SetSettingsFolder(settings.Path());
    int mode = FileSystem::kLookupLooseThenArchives;
    std::string name;
    EXPECT_FALSE(host.CheckScriptPath("LoadTextFile", "../c.txt", false, mode, name));
    EXPECT_TRUE(HasMessageContaining(
        "Error in function call 'LoadTextFile': ../c.txt is outside the interface's folders"));
    // The loose file outside is refused; the archives may still be asked.
    mode = FileSystem::kLookupLooseThenArchives;
    EXPECT_TRUE(host.CheckScriptPath("LoadTextFile", "UserInterface/link.txt", false, mode, name));
    EXPECT_EQ(mode, FileSystem::kLookupArchives);
    EXPECT_TRUE(HasMessageContaining("'LoadTextFile': UserInterface/link.txt is outside"));
    mode = FileSystem::kLookupLoose;
    EXPECT_FALSE(host.CheckScriptPath("LoadStringTable", "Data/Interface/x.cache", true, mode, name));
    EXPECT_TRUE(HasMessageContaining("Error in function call 'LoadStringTable': Data/Interface/x.cache is "
                                     "outside the user's interface and "
                                     "settings folders"));
    messages.clear();
    mode = FileSystem::kLookupLooseThenArchives;
    EXPECT_TRUE(host.CheckScriptPath("LoadTextFile", "Data/Interface/Default/a.txt", false, mode, name));
    EXPECT_EQ(mode, FileSystem::kLookupLooseThenArchives);
    EXPECT_TRUE(messages.empty());
}
} // namespace
