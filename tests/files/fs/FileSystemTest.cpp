#include "files/fs/FileSystem.h"
#include "files/fs/CorvDiskOutputFile.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/CorvMemoryInputFile.h"
#include "files/fs/CvpArchive.h"
#include "files/fs/RawEntryRequest.h"
#include "tests/files/fs/FileSystemFolderTest.h"
#include "tests/support/CountingFileHooks.h"
#include "tests/support/FileLogCapture.h"
#include "tests/support/ScopedTempFolder.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes TextBytes(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

std::string ContentsText(CorvInputFile* file)
{
    if (file == nullptr)
        return "<null>";
    std::string out(file->GetSize(), '\0');
    file->Read(out.data(), 1, out.size());
    delete file;
    return out;
}

class FileSystemTest : public FileSystemFolderTest
{
protected:
    void WriteArchive(const std::string& path,
                      const std::vector<std::pair<std::string, std::string>>& entries, uint16_t mode = 1)
    {
        QmpWriter writer;
        uint32_t stamp = 7;
        for (const auto& [name, text] : entries)
            writer.Add(name, TextBytes(text), mode, stamp++, 0x1234);
        ASSERT_TRUE(m_folder.WriteFile(path, writer.Build()));
    }
};

TEST_F(FileSystemTest, LookupModesChooseBetweenLooseFilesAndArchives)
{
    WriteArchive("pack.qmp", {{"data/same.txt", "archived"}, {"data/only-archived.txt", "inside"}});
    ASSERT_TRUE(m_folder.WriteFile("data/same.txt", std::string("loose")));
    ASSERT_TRUE(m_folder.WriteFile("data/only-loose.txt", std::string("outside")));
    ASSERT_TRUE(FileSystem::MountArchive("pack.qmp"));

    struct Case
    {
        const char* name;
        int mode;
        const char* want;
    };
    const Case cases[] = {
        {"data/same.txt", 0, "archived"},        {"data/same.txt", 1, "loose"},
        {"data/same.txt", 2, "archived"},        {"data/same.txt", 3, "loose"},
        {"data/only-archived.txt", 1, "<null>"}, {"data/only-archived.txt", 3, "inside"},
        {"data/only-loose.txt", 0, "<null>"},    {"data/only-loose.txt", 3, "outside"},
        {"data/only-loose.txt", 1, "outside"},   {"data/absent.txt", 3, "<null>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContentsText(FileSystem::OpenFile(c.name, c.mode)), c.want) << c.name << " mode " << c.mode;

    EXPECT_TRUE(FileSystem::FileExists("data/only-archived.txt", 3));
    EXPECT_FALSE(FileSystem::FileExists("data/only-archived.txt", 1));
    EXPECT_TRUE(FileSystem::FileExists("data/only-loose.txt", 3));
    EXPECT_FALSE(FileSystem::FileExists("data/only-loose.txt", 0));
}

TEST_F(FileSystemTest, OpenedFilesSayWhereTheyCameFrom)
{
    WriteArchive("pack.qmp", {{"a.txt", "archived"}});
    ASSERT_TRUE(m_folder.WriteFile("b.txt", std::string("loose")));
    ASSERT_TRUE(FileSystem::MountArchive("pack.qmp"));
    const auto archived = FileSystem::OpenInputFile("a.txt", 3);
    const auto loose = FileSystem::OpenInputFile("b.txt", 3);
    ASSERT_TRUE(archived && loose);
    EXPECT_TRUE(archived->IsArchiveFile());
    EXPECT_FALSE(archived->IsDiskFile());
    EXPECT_TRUE(loose->IsDiskFile());
    EXPECT_FALSE(loose->IsArchiveFile());
}

TEST_F(FileSystemTest, ArchiveMountedLaterWinsUntilItIsUnmounted)
{
    WriteArchive("old.qmp", {{"x.txt", "old"}});
    WriteArchive("new.qmp", {{"x.txt", "new"}});
    ASSERT_TRUE(FileSystem::MountArchive("old.qmp"));
    ASSERT_TRUE(FileSystem::MountArchive("new.qmp"));
    EXPECT_EQ(ContentsText(FileSystem::OpenFile("x.txt", 2)), "new");
    FileSystem::UnmountArchive("NEW.qmp"); // letter case differs: nothing happens
    EXPECT_EQ(FileSystem::GetMountedArchiveCount(), 2u);
    FileSystem::UnmountArchive("new.qmp");
    EXPECT_EQ(ContentsText(FileSystem::OpenFile("x.txt", 2)), "old");
    FileSystem::UnmountAllArchives();
    EXPECT_EQ(ContentsText(FileSystem::OpenFile("x.txt", 2)), "<null>");
}

TEST_F(FileSystemTest, ArchiveThatFailsToOpenIsNotMounted)
{
    ASSERT_TRUE(m_folder.WriteFile("junk.qmp", std::string("not an archive at all, just text")));
    EXPECT_FALSE(FileSystem::MountArchive("junk.qmp"));
    EXPECT_FALSE(FileSystem::MountArchive("absent.qmp"));
    EXPECT_EQ(FileSystem::GetMountedArchiveCount(), 0u);
}

TEST_F(FileSystemTest, NamesAreNormalisedOnceWhateverTheirSeparatorsAndCase)
{
    EXPECT_EQ(FileSystem::MakeArchiveName("Data\\\\GameData//Abilities.CSV"), "data/gamedata/abilities.csv");
    EXPECT_EQ(FileSystem::MakeNameHash("DATA\\gamedata\\\\ABILITIES.csv"),
              FileSystem::MakeNameHash("data/gamedata/abilities.csv"));
    EXPECT_EQ(FileSystem::MakeDiskPath("\\\\server\\share\\x", false), "//server/share/x");
    EXPECT_EQ(FileSystem::NormalizePath("a//b\\\\c\\d", '\\', '/'), "a/b/c/d");

    WriteArchive("pack.qmp", {{"data/gamedata/abilities.csv", "table"}});
    ASSERT_TRUE(FileSystem::MountArchive("pack.qmp"));
    EXPECT_EQ(ContentsText(FileSystem::OpenFile("Data\\GameData\\\\Abilities.CSV", 0)), "table");
}

TEST_F(FileSystemTest, LooseFilesAreFoundIgnoringLetterCase)
{
    ASSERT_TRUE(m_folder.WriteFile("Data/GameData/Abilities.csv", std::string("loose table")));
    EXPECT_EQ(ContentsText(FileSystem::OpenFile("data\\gamedata\\abilities.CSV", 1)), "loose table");
    EXPECT_TRUE(FileSystem::DiskFileExists("DATA/GAMEDATA/ABILITIES.CSV"));
    EXPECT_EQ(FileSystem::GetDiskFileSize("data/gamedata/abilities.csv"), 11u);
    EXPECT_NE(FileSystem::GetDiskFileTime("data/gamedata/abilities.csv"), 0u);
    EXPECT_FALSE(FileSystem::DiskFileExists("data/gamedata/missing.csv"));
}

TEST_F(FileSystemTest, EmptyLooseFileCountsAsMissing)
{
    WriteArchive("pack.qmp", {{"e.txt", "archived"}});
    ASSERT_TRUE(m_folder.WriteFile("e.txt", std::string()));
    ASSERT_TRUE(FileSystem::MountArchive("pack.qmp"));
    EXPECT_EQ(ContentsText(FileSystem::OpenFile("e.txt", 1)), "<null>");
    EXPECT_EQ(ContentsText(FileSystem::OpenFile("e.txt", 3)), "archived");
}

TEST_F(FileSystemTest, DamagedArchiveEntryIsMissingAndReportedOnce)
{
    QmpWriter writer;
    writer.Add("bad.bin", TextBytes("some bytes that will not survive"), 1);
    QmpLayout layout;
    Bytes bytes = writer.Build(&layout);
    bytes[layout.dataOffsets[0] + 5] ^= 0xff;
    ASSERT_TRUE(m_folder.WriteFile("pack.qmp", bytes));
    ASSERT_TRUE(FileSystem::MountArchive("pack.qmp"));
    EXPECT_EQ(FileSystem::OpenFile("bad.bin", 2), nullptr);
    EXPECT_EQ(m_log.ErrorCount(), 1u);
    EXPECT_TRUE(FileSystem::FileExists("bad.bin", 2)); // the entry exists; its bytes do not read
}

TEST_F(FileSystemTest, EntryQueriesAnswerFromTheNewestArchive)
{
    WriteArchive("pack.qmp", {{"q.txt", "twelve bytes"}});
    ASSERT_TRUE(FileSystem::MountArchive("pack.qmp"));
    EXPECT_EQ(FileSystem::GetArchivedSize("Q.TXT"), 12u);
    EXPECT_EQ(FileSystem::GetArchivedStamp("q.txt"), 7u);
    EXPECT_EQ(FileSystem::GetFileTime("q.txt", 2), 0x1234u);
    EXPECT_EQ(FileSystem::GetArchivedSize("none"), 0u);
    CvpArchive* archive = nullptr;
    int32_t index = -1;
    EXPECT_TRUE(FileSystem::FindArchiveEntry("q.txt", &archive, &index));
    EXPECT_EQ(index, 0);
    CorvInputFile* file = nullptr;
    EXPECT_TRUE(FileSystem::OpenArchivedFile("q.txt", nullptr, &file));
    EXPECT_EQ(ContentsText(file), "twelve bytes");
}

class CapturingRequest final : public RawEntryRequest
{
public:
    uint8_t* PrepareRawEntry(uint32_t unpackedSize, uint32_t storedSize, uint16_t mode) override
    {
        m_unpackedSize = unpackedSize;
        m_mode = mode;
        m_stored.assign(storedSize, 0);
        return m_stored.data();
    }
    void RawEntryFailed() override { m_failed = true; }

    Bytes Unpack() const
    {
        Bytes out(m_unpackedSize);
        if (!CvpArchive::UnpackBuffer(m_stored.data(), static_cast<uint32_t>(m_stored.size()), m_mode,
                                      out.data(), m_unpackedSize))
            return TextBytes("<failed>");
        return out;
    }

    Bytes m_stored;
    uint32_t m_unpackedSize = 0;
    uint16_t m_mode = 0;
    bool m_failed = false;
};

TEST_F(FileSystemTest, CompressedEntriesGoRawToARequestAndUnpackTheSame)
{
    const Bytes payload = MakeTestBytes(5000, 3, 11);
    QmpWriter writer;
    for (uint16_t mode = 0; mode < 4; ++mode)
        writer.Add("m" + std::to_string(mode), payload, mode);
    ASSERT_TRUE(m_folder.WriteFile("pack.qmp", writer.Build()));
    ASSERT_TRUE(FileSystem::MountArchive("pack.qmp"));
    for (uint16_t mode = 0; mode < 4; ++mode)
    {
        const std::string name = "m" + std::to_string(mode);
        CapturingRequest request;
        std::unique_ptr<CorvInputFile> file(FileSystem::OpenFile(name.c_str(), 2, &request));
        if (mode == 1 || mode == 3)
        {
            EXPECT_EQ(file, nullptr);
            EXPECT_FALSE(request.m_failed);
            EXPECT_EQ(request.Unpack(), payload) << name;
        }
        else
        {
            ASSERT_NE(file, nullptr);
            EXPECT_TRUE(request.m_stored.empty());
            EXPECT_EQ(file->GetSize(), payload.size());
        }
    }
}

TEST_F(FileSystemTest, RangedReadsNeedEveryByte)
{
    WriteArchive("pack.qmp", {{"r.bin", "0123456789"}}, 0);
    ASSERT_TRUE(m_folder.WriteFile("l.bin", std::string("abcdefghij")));
    ASSERT_TRUE(FileSystem::MountArchive("pack.qmp"));
    char out[8] = {};
    EXPECT_TRUE(FileSystem::ReadFileRange("r.bin", 3, 4, 2, out));
    EXPECT_EQ(std::string(out, 4), "3456");
    EXPECT_FALSE(FileSystem::ReadFileRange("r.bin", 8, 4, 2, out));
    EXPECT_TRUE(FileSystem::ReadFileRange("l.bin", 6, 4, 1, out));
    EXPECT_EQ(std::string(out, 4), "ghij");
    EXPECT_FALSE(FileSystem::ReadFileRange("l.bin", 8, 4, 1, out));
    EXPECT_FALSE(FileSystem::ReadFileRange("l.bin", 0, 4, 2, out));
}

TEST_F(FileSystemTest, FileHandleIsPositionedAtTheData)
{
    WriteArchive("pack.qmp", {{"h.bin", "handle data"}}, 0);
    ASSERT_TRUE(FileSystem::MountArchive("pack.qmp"));
    const int fd = FileSystem::OpenFileHandle("h.bin", 2);
    ASSERT_GE(fd, 0);
    char out[6] = {};
    EXPECT_EQ(read(fd, out, 6), 6);
    close(fd);
    EXPECT_EQ(std::string(out, 6), "handle");
}

TEST_F(FileSystemTest, PathPieces)
{
    EXPECT_STREQ(FileSystem::GetFolderPart("a/b\\c"), "a/b\\");
    EXPECT_STREQ(FileSystem::GetParentFolder("a/b\\c"), "a/b");
    EXPECT_STREQ(FileSystem::GetFileNamePart("a/b\\c"), "c");
    EXPECT_STREQ(FileSystem::GetExtension("a.b.c"), "c");
    EXPECT_STREQ(FileSystem::StripExtension("dir/name.ext"), "dir/name");
    EXPECT_STREQ(FileSystem::GetFolderPart("plain"), "");
    EXPECT_STREQ(FileSystem::GetFileNamePart("plain"), "plain");
    EXPECT_EQ(FileSystem::GetExtension("noext"), nullptr);
    EXPECT_EQ(FileSystem::GetFolderPart(nullptr), nullptr);
}

TEST_F(FileSystemTest, FoldersAreCreatedListedAndSearched)
{
    EXPECT_TRUE(FileSystem::CreateDirectoryPath("one/two\\three"));
    ASSERT_TRUE(m_folder.WriteFile("one/a.LUA", std::string("x")));
    ASSERT_TRUE(m_folder.WriteFile("one/two/b.lua", std::string("x")));
    ASSERT_TRUE(m_folder.WriteFile("one/two/c.xml", std::string("x")));
    ASSERT_TRUE(m_folder.WriteFile("one/.hidden.lua", std::string("x")));
    std::vector<std::string> list;
    FileSystem::ListFolder("one", list);
    EXPECT_EQ(list, (std::vector<std::string>{"a.LUA", "two"}));
    std::vector<std::string> found;
    FileSystem::FindFilesByExtension("one", "lua", found);
    EXPECT_EQ(found, (std::vector<std::string>{"one/a.LUA", "one/two/b.lua"}));
}

TEST_F(FileSystemTest, OutputFilesCreateTheirFoldersOnlyWhenAsked)
{
    EXPECT_EQ(FileSystem::CreateOutputFile("logs/deep/out.txt", false, false), nullptr);
    std::unique_ptr<CorvDiskOutputFile> file(
        FileSystem::CreateOutputFile("logs\\deep\\out.txt", false, true));
    ASSERT_TRUE(file);
    file->Printf("%d", 42);
    file->Close();
    EXPECT_EQ(ContentsText(FileSystem::OpenFile("logs/deep/out.txt", 1)), "42");
}

TEST_F(FileSystemTest, FileBuffersComeFromTheAllocationHooks)
{
    CountingFileHooks::Install();
    WriteArchive("pack.qmp", {{"Hooked.TXT", "hooked"}});
    ASSERT_TRUE(FileSystem::MountArchive("pack.qmp"));
    EXPECT_EQ(ContentsText(FileSystem::OpenFile("Hooked.TXT", 2)), "hooked");
    EXPECT_EQ(CountingFileHooks::allocations, 1);
    EXPECT_EQ(CountingFileHooks::frees, 1);
    EXPECT_EQ(CountingFileHooks::lastTag, "hooked.txt");
}

TEST_F(FileSystemTest, ConcurrentOpensOfOneArchiveEachGetTheirOwnBytes)
{
    QmpWriter writer;
    for (int i = 0; i < 16; ++i)
        writer.Add("c" + std::to_string(i), MakeTestBytes(3000 + i * 100, i, 9), i % 4);
    ASSERT_TRUE(m_folder.WriteFile("pack.qmp", writer.Build()));
    ASSERT_TRUE(FileSystem::MountArchive("pack.qmp"));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&wrong, t]
            {
                for (int round = 0; round < 40; ++round)
                {
                    const int i = (round + t * 5) % 16;
                    const Bytes want = MakeTestBytes(3000 + i * 100, i, 9);
                    std::unique_ptr<CorvInputFile> file(
                        FileSystem::OpenFile(("c" + std::to_string(i)).c_str(), 2));
                    Bytes got(want.size() + 1);
                    if (file)
                        file->Read(got.data(), 1, got.size());
                    got.resize(file ? file->Tell() : 0);
                    wrong += got != want ? 1 : 0;
                    uint8_t range[8];
                    wrong +=
                        FileSystem::ReadFileRange(("c" + std::to_string(i)).c_str(), 1, 8, 2, range) ? 0 : 1;
                    wrong += FileSystem::FileExists(("c" + std::to_string(i)).c_str(), 0) ? 0 : 1;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
