// String tables reading and writing through the file system: loose files, package archives with
// their stamps, and cache files written with their folders.
#include "files/fs/FileSystemStringTableFiles.h"

#include "core/text/StringTable.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/MemoryStringTableFiles.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

TEST(FileSystemStringTableFilesTest, LooseFilesAndArchiveEntriesAreFoundByTheirModes)
{
    ScopedWorkingFolder working;
    ASSERT_TRUE(working.Folder().WriteFile("Data/loose.tab", std::string("loose")));
    QmpWriter writer;
    writer.Add("Data/packed.tab", {'p', 'k'}, 0, 0x1234);
    ASSERT_TRUE(writer.WriteFile(working.Folder() / "t.qmp"));
    ASSERT_TRUE(FileSystem::MountArchive("t.qmp"));

    FileSystemStringTableFiles files;
    EXPECT_TRUE(files.FileExists("Data/loose.tab", 1));
    EXPECT_FALSE(files.FileExists("Data/loose.tab", 2));
    EXPECT_TRUE(files.FileExists("Data/packed.tab", 0));
    EXPECT_FALSE(files.FileExists("Data/packed.tab", 1));
    EXPECT_TRUE(files.FileExists("Data/packed.tab", 3));
    EXPECT_EQ(files.GetArchivedStamp("Data/packed.tab"), 0x1234u);
    EXPECT_EQ(files.GetArchivedStamp("Data/loose.tab"), 0u);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(files.ReadWholeFile("Data/packed.tab", 3, bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'p', 'k'}));
    ASSERT_TRUE(files.ReadWholeFile("Data/loose.tab", 1, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "loose");
    EXPECT_FALSE(files.ReadWholeFile("Data/none.tab", 3, bytes));

    const char cache[] = "cache";
    ASSERT_TRUE(files.WriteLooseFile("Cache/Deep/ui.cache", cache, 5));
    ASSERT_TRUE(files.ReadWholeFile("Cache/Deep/ui.cache", 1, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "cache");
}

TEST(FileSystemStringTableFilesTest, AStringTableLoadsFromAnArchiveAndRebuildsItsCacheWhenTheStampChanges)
{
    ScopedWorkingFolder working;
    FileSystemStringTableFiles files;
    {
        QmpWriter writer;
        writer.Add("Data/ui.tab", Utf16File(u"k\tfirst"), 0, 1);
        ASSERT_TRUE(writer.WriteFile(working.Folder() / "a.qmp"));
        ASSERT_TRUE(FileSystem::MountArchive("a.qmp"));
        StringTable table("Data/ui.tab", "", "Cache/ui.cache", &files);
        ASSERT_TRUE(table.Load(false)) << table.GetLastErrorText();
        EXPECT_EQ(std::u16string(table.GetEntryText(0)), u"first");
        FileSystem::UnmountAllArchives();
    }
    QmpWriter writer;
    writer.Add("Data/ui.tab", Utf16File(u"k\tsecond"), 0, 2);
    ASSERT_TRUE(writer.WriteFile(working.Folder() / "b.qmp"));
    ASSERT_TRUE(FileSystem::MountArchive("b.qmp"));
    StringTable table("Data/ui.tab", "", "Cache/ui.cache", &files);
    ASSERT_TRUE(table.Load(false)) << table.GetLastErrorText();
    EXPECT_EQ(std::u16string(table.GetEntryText(0)), u"second");
}
