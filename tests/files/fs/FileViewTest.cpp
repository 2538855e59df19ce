// Whole-file views: stored archive entries mapped privately, every other file read as
// OpenInputFile reads it, and the cases where a mapping must not be used.
#include "files/fs/FileView.h"

#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "tests/files/fs/FileSystemFolderTest.h"
#include "tests/support/CountingFileHooks.h"
#include "tests/support/FileLogCapture.h"
#include "tests/support/ScopedTempFolder.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes ViewBytes(const FileView& view)
{
    return view.GetData() != nullptr ? Bytes(view.GetData(), view.GetData() + view.GetSize()) : Bytes{};
}

Bytes ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileViewTest : public FileSystemFolderTest
{
protected:
    // Writes the archive as "pack.qmp" in the test's folder and mounts it.
    bool MountPack(const QmpWriter& writer, QmpLayout* layout = nullptr)
    {
        return writer.WriteFile(m_folder / "pack.qmp", layout) && FileSystem::MountArchive("pack.qmp");
    }
};

TEST_F(FileViewTest, StoredEntriesAreMappedAndPackedOnesRead)
{
    // Several entries so that most stored ones start inside a page of the archive.
    QmpWriter writer;
    const uint16_t modes[] = {0, 1, 0, 2, 0, 3, 0};
    std::vector<Bytes> contents;
    for (size_t i = 0; i < std::size(modes); ++i)
    {
        contents.push_back(MakeTestBytes(5000 + 777 * i, static_cast<uint32_t>(i), 11));
        writer.Add("data/e" + std::to_string(i) + ".bin", contents.back(), modes[i]);
    }
    QmpLayout layout;
    ASSERT_TRUE(MountPack(writer, &layout));

    bool unalignedMapped = false;
    for (size_t i = 0; i < std::size(modes); ++i)
    {
        SCOPED_TRACE(i);
        FileView view;
        ASSERT_TRUE(FileSystem::OpenFileView(("DATA\\E" + std::to_string(i) + ".BIN").c_str(),
                                             FileSystem::kLookupDefault, view));
        EXPECT_EQ(view.IsMapped(), modes[i] == 0);
        EXPECT_TRUE(view.IsArchiveFile());
        EXPECT_FALSE(view.IsDiskFile());
        EXPECT_EQ(ViewBytes(view), contents[i]);
        unalignedMapped = unalignedMapped || (view.IsMapped() && layout.dataOffsets[i] % 4096 != 0);
    }
    EXPECT_TRUE(unalignedMapped) << "an entry starting inside a page is mapped from the page before it";
}

TEST_F(FileViewTest, WritesThroughAMappedViewNeverReachTheArchive)
{
    const Bytes content = MakeTestBytes(20000, 5);
    QmpWriter writer;
    writer.Add("db/image.bin", content, 0);
    ASSERT_TRUE(writer.WriteFile(m_folder / "pack.qmp"));
    const Bytes archiveBefore = ReadWholeFile(m_folder / "pack.qmp");
    ASSERT_TRUE(FileSystem::MountArchive("pack.qmp"));

    FileView view;
    ASSERT_TRUE(FileSystem::OpenFileView("db/image.bin", FileSystem::kLookupArchives, view));
    ASSERT_TRUE(view.IsMapped());
    for (uint32_t i = 0; i < view.GetSize(); i += 1000)
        view.GetData()[i] ^= 0xFF;
    EXPECT_NE(ViewBytes(view), content);

    FileView second;
    ASSERT_TRUE(FileSystem::OpenFileView("db/image.bin", FileSystem::kLookupArchives, second));
    EXPECT_EQ(ViewBytes(second), content) << "another view sees the stored bytes";
    std::unique_ptr<CorvInputFile> file =
        FileSystem::OpenInputFile("db/image.bin", FileSystem::kLookupArchives);
    ASSERT_NE(file, nullptr);
    Bytes read(file->GetSize());
    file->Read(read.data(), 1, read.size());
    EXPECT_EQ(read, content);
    view.Reset();
    EXPECT_EQ(view.GetData(), nullptr);
    EXPECT_EQ(view.GetSize(), 0u);
    EXPECT_EQ(ReadWholeFile(m_folder / "pack.qmp"), archiveBefore);
}

TEST_F(FileViewTest, LookupModesFindWhatOpenInputFileFinds)
{
    QmpWriter writer;
    writer.Add("data/same.txt", Bytes{'a', 'r', 'c', 'h', 'i', 'v', 'e', 'd'}, 0);
    writer.Add("data/only-archived.txt", Bytes{'i', 'n'}, 0);
    writer.Add("data/empty.txt", Bytes{}, 0);
    ASSERT_TRUE(m_folder.WriteFile("data/same.txt", std::string("loose")));
    ASSERT_TRUE(m_folder.WriteFile("data/zero.txt", std::string()));
    ASSERT_TRUE(MountPack(writer));

    struct Case
    {
        const char* name;
        int mode;
        bool found;
        const char* text;
        bool disk;
        bool mapped;
    };
    const Case cases[] = {
        {"data/same.txt", FileSystem::kLookupDefault, true, "archived", false, true},
        {"data/same.txt", FileSystem::kLookupLoose, true, "loose", true, false},
        {"data/same.txt", FileSystem::kLookupLooseThenArchives, true, "loose", true, false},
        {"data/only-archived.txt", FileSystem::kLookupLoose, false, "", false, false},
        {"data/only-archived.txt", FileSystem::kLookupLooseThenArchives, true, "in", false, true},
        {"data/zero.txt", FileSystem::kLookupLoose, false, "", false, false},
        {"data/empty.txt", FileSystem::kLookupArchives, true, "", false, false},
        {"data/missing.txt", FileSystem::kLookupLooseThenArchives, false, "", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
        std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(c.name, c.mode);
        FileView view;
        EXPECT_EQ(FileSystem::OpenFileView(c.name, c.mode, view), c.found);
        EXPECT_EQ(file != nullptr, c.found) << "the view answers as the input file does";
        const Bytes bytes = ViewBytes(view);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.text);
        EXPECT_EQ(view.IsDiskFile(), c.disk);
        EXPECT_EQ(view.IsArchiveFile(), c.found && !c.disk);
        EXPECT_EQ(view.IsMapped(), c.mapped);
    }
}

TEST_F(FileViewTest, WithAnAllocationHookTheEntryIsReadIntoAHookedBuffer)
{
    CountingFileHooks::Install();
    const Bytes content = MakeTestBytes(9000, 3);
    QmpWriter writer;
    writer.Add("Hooked.BIN", content, 0);
    ASSERT_TRUE(MountPack(writer));
    {
        FileView view;
        ASSERT_TRUE(FileSystem::OpenFileView("Hooked.BIN", FileSystem::kLookupArchives, view));
        EXPECT_FALSE(view.IsMapped());
        EXPECT_EQ(ViewBytes(view), content);
        EXPECT_EQ(CountingFileHooks::allocations, 1);
        EXPECT_EQ(CountingFileHooks::lastTag, "hooked.bin");
        EXPECT_EQ(CountingFileHooks::frees, 0);
    }
    EXPECT_EQ(CountingFileHooks::frees, 1) << "the view frees its buffer through the hook";
}

TEST_F(FileViewTest, AnArchiveCutShortAfterMountingIsNeitherMappedNorRead)
{
    // A mapping past the file's end would fault when touched; the view must refuse it and
    // answer as the read does.
    QmpWriter writer;
    writer.Add("tail.bin", MakeTestBytes(30000, 8), 0);
    QmpLayout layout;
    ASSERT_TRUE(MountPack(writer, &layout));
    ASSERT_EQ(::truncate((m_folder / "pack.qmp").c_str(), static_cast<off_t>(layout.dataOffsets[0] + 20000)),
              0);

    FileView view;
    EXPECT_FALSE(FileSystem::OpenFileView("tail.bin", FileSystem::kLookupArchives, view));
    EXPECT_EQ(view.GetData(), nullptr);
    EXPECT_EQ(FileSystem::OpenInputFile("tail.bin", FileSystem::kLookupArchives), nullptr);
}

TEST_F(FileViewTest, AnArchiveReplacedOnDiskAfterMountingIsStillTheOneMapped)
{
    const Bytes mounted = MakeTestBytes(12000, 21);
    QmpWriter first;
    first.Add("swap.bin", mounted, 0);
    ASSERT_TRUE(MountPack(first));
    // Another archive renamed over the path: the name now denotes other bytes at other offsets.
    QmpWriter second;
    second.Add("padding.bin", MakeTestBytes(777, 1), 0);
    second.Add("swap.bin", MakeTestBytes(12000, 22), 0);
    ASSERT_TRUE(second.WriteFile(m_folder / "next.qmp"));
    ASSERT_EQ(::rename((m_folder / "next.qmp").c_str(), (m_folder / "pack.qmp").c_str()), 0);

    FileView view;
    ASSERT_TRUE(FileSystem::OpenFileView("swap.bin", FileSystem::kLookupArchives, view));
    EXPECT_TRUE(view.IsMapped());
    EXPECT_EQ(ViewBytes(view), mounted) << "the entry comes from the file the index was read from";
}

TEST_F(FileViewTest, MovingAViewHandsOverItsBytes)
{
    const Bytes content = MakeTestBytes(6000, 4);
    QmpWriter writer;
    writer.Add("m.bin", content, 0);
    ASSERT_TRUE(MountPack(writer));
    FileView first;
    ASSERT_TRUE(FileSystem::OpenFileView("m.bin", FileSystem::kLookupArchives, first));
    FileView second(std::move(first));
    EXPECT_EQ(first.GetData(), nullptr);
    EXPECT_FALSE(first.IsMapped());
    EXPECT_TRUE(second.IsMapped());
    FileView third;
    ASSERT_TRUE(FileSystem::OpenFileView("m.bin", FileSystem::kLookupArchives, third));
    third = std::move(second); // the mapping third held is released
    EXPECT_EQ(ViewBytes(third), content);
    EXPECT_TRUE(third.IsArchiveFile());
}
} // namespace
