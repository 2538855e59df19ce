#include "files/assets/FileLoadJobRequest.h"
#include "core/threads/ThreadManager.h"
#include "files/fs/CorvCvpInputFile.h"
#include "files/fs/CorvMemoryDiskInputFile.h"
#include "files/fs/CorvMemoryInputFile.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes Contents(CorvInputFile* file)
{
    Bytes out(file->GetSize());
    file->Read(out.data(), 1, out.size());
    return out;
}

class FileLoadJobRequestTest : public ::testing::TestWithParam<uint16_t>
{
protected:
    ScopedWorkingFolder m_working;
};

TEST_P(FileLoadJobRequestTest, JobGivesTheSameBytesAsADirectOpen)
{
    const uint16_t mode = GetParam();
    const Bytes bytes = MakeTestBytes(5000, 17 + mode, 16);
    QmpWriter writer;
    writer.Add("data/entry.bin", bytes, mode);
    ASSERT_TRUE(writer.WriteFile(m_working.Folder() / "pack.qmp"));
    ASSERT_TRUE(FileSystem::MountArchive("pack.qmp"));

    std::unique_ptr<CorvInputFile> direct = FileSystem::OpenInputFile("data/entry.bin", 2);
    ASSERT_NE(direct, nullptr);
    EXPECT_NE(dynamic_cast<CorvCvpInputFile*>(direct.get()), nullptr);
    EXPECT_EQ(Contents(direct.get()), bytes);

    FileLoadJobRequest request(9, 5000);
    request.SetFileName("data/entry.bin");
    EXPECT_EQ(request.GetLookupMode(), 0);
    EXPECT_EQ(request.GetSchedulerKind(), JobRequest::kDisk);
    EXPECT_EQ(request.OnComplete(), 1); // the job's work, run here rather than on a disk thread
    EXPECT_FALSE(request.HasRawBuffer());
    std::unique_ptr<CorvInputFile> loaded;
    request.TakeFile(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Contents(loaded.get()), bytes);
    // Compressed entries are unpacked by the job into a plain memory file.
    const bool unpackedByJob = mode == 1 || mode == 3;
    EXPECT_EQ(dynamic_cast<CorvCvpInputFile*>(loaded.get()) == nullptr, unpackedByJob);
    EXPECT_NE(dynamic_cast<CorvMemoryInputFile*>(loaded.get()), nullptr);
    request.TakeFile(loaded);
    EXPECT_EQ(loaded, nullptr);
}

TEST_P(FileLoadJobRequestTest, RangeGivesOnlyItsBytesCutToTheFile)
{
    const uint16_t mode = GetParam();
    const Bytes bytes = MakeTestBytes(5000, 23 + mode, 16);
    QmpWriter writer;
    writer.Add("data/entry.bin", bytes, mode);
    ASSERT_TRUE(writer.WriteFile(m_working.Folder() / "pack.qmp"));
    ASSERT_TRUE(FileSystem::MountArchive("pack.qmp"));

    struct Case
    {
        uint32_t m_offset;
        uint32_t m_length;
        size_t m_expected; // bytes loaded from m_offset; 0: no file
    };
    for (const Case c : {Case{100, 250, 250}, Case{0, 5000, 5000}, Case{4900, 1000, 100}, Case{5000, 10, 0},
                         Case{70000, 10, 0}})
    {
        FileLoadJobRequest request(9, 5000);
        request.SetRange(FileSystem::kLookupArchives, "data/entry.bin", c.m_offset, c.m_length);
        EXPECT_TRUE(request.HasRange());
        request.OnComplete();
        std::unique_ptr<CorvInputFile> loaded;
        request.TakeFile(loaded);
        if (c.m_expected == 0)
        {
            EXPECT_EQ(loaded, nullptr) << c.m_offset;
            continue;
        }
        ASSERT_NE(loaded, nullptr) << c.m_offset;
        EXPECT_EQ(Contents(loaded.get()), Bytes(bytes.begin() + c.m_offset,
                                                bytes.begin() + c.m_offset + static_cast<long>(c.m_expected)))
            << c.m_offset;
        EXPECT_TRUE(loaded->IsArchiveFile());
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FileLoadJobRequestTest, ::testing::Values(0, 1, 2, 3));

TEST(FileLoadJobRequestLooseTest, LooseFileLoadsWithoutUnpacking)
{
    ScopedWorkingFolder working;
    ASSERT_TRUE(working.Folder().WriteFile("Loose/File.txt", std::string("loose bytes")));
    FileLoadJobRequest request(9, 5000);
    request.SetFileName("loose/file.txt");
    request.SetLookupMode(FileSystem::kLookupLooseThenArchives);
    request.OnComplete();
    std::unique_ptr<CorvInputFile> loaded;
    request.TakeFile(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(dynamic_cast<CorvMemoryDiskInputFile*>(loaded.get()), nullptr);
    EXPECT_EQ(Contents(loaded.get()), TextBytes("loose bytes"));
}

TEST(FileLoadJobRequestLooseTest, MissingOrDamagedEntryGivesNoFile)
{
    ScopedWorkingFolder working;
    QmpWriter writer;
    writer.Add("good.bin", MakeTestBytes(300, 3, 8), 1);
    QmpEntrySpec bad;
    bad.name = "bad.bin";
    bad.bytes = MakeTestBytes(300, 4, 8);
    bad.mode = 1;
    bad.unpackedSizeOverride = 400; // inflates to fewer bytes than the record claims
    writer.Add(bad);
    ASSERT_TRUE(writer.WriteFile(working.Folder() / "pack.qmp"));
    ASSERT_TRUE(FileSystem::MountArchive("pack.qmp"));
    for (const char* name : {"absent.bin", "bad.bin"})
    {
        FileLoadJobRequest request(9, 5000);
        request.SetFileName(name);
        request.OnComplete();
        std::unique_ptr<CorvInputFile> loaded;
        request.TakeFile(loaded);
        EXPECT_EQ(loaded, nullptr) << name;
    }
}

TEST(FileLoadJobRequestLooseTest, RangeOfALooseFileKeepsAShortenedPath)
{
    ScopedWorkingFolder working;
    ASSERT_TRUE(working.Folder().WriteFile("Loose/File.txt", std::string("loose bytes")));
    FileLoadJobRequest request(9, 5000);
    request.SetRange(FileSystem::kLookupLooseThenArchives, "loose/file.txt", 6, 100);
    EXPECT_EQ(request.GetLookupMode(), FileSystem::kLookupLooseThenArchives);
    request.OnComplete();
    std::unique_ptr<CorvInputFile> loaded;
    request.TakeFile(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Contents(loaded.get()), TextBytes("bytes"));

    const std::string longPath(300, 'p');
    request.SetRange(FileSystem::kLookupArchives, longPath.c_str(), 0, 1);
    EXPECT_EQ(request.GetFileName(), std::string(FileLoadJobRequest::kMaxRangePath, 'p'));
}

TEST(FileLoadJobRequestLooseTest, ResetReturnsTheRequestToItsConstructedState)
{
    ScopedWorkingFolder working;
    ASSERT_TRUE(working.Folder().WriteFile("a.txt", std::string("a")));
    FileLoadJobRequest request(9, 5000);
    request.SetRange(1, "a.txt", 0, 1);
    request.OnComplete();
    request.Reset();
    EXPECT_EQ(request.GetFileName(), "");
    EXPECT_EQ(request.GetLookupMode(), 0);
    EXPECT_FALSE(request.HasRange());
    std::unique_ptr<CorvInputFile> loaded;
    request.TakeFile(loaded);
    EXPECT_EQ(loaded, nullptr);
}

TEST(FileLoadJobRequestLooseTest, RunsOnADiskThreadAndIsLoadedWhenFinished)
{
    ScopedWorkingFolder working;
    QmpWriter writer;
    const Bytes bytes = MakeTestBytes(4096, 9, 4);
    writer.Add("z.bin", bytes, 3);
    ASSERT_TRUE(writer.WriteFile(working.Folder() / "pack.qmp"));
    ASSERT_TRUE(FileSystem::MountArchive("pack.qmp"));
    thread_monitor::ThreadManager manager(true);
    auto request = std::make_unique<FileLoadJobRequest>(9, 5000);
    request->SetFileName("z.bin");
    ASSERT_TRUE(SubmitFileLoadRequest(request.get()));
    manager.WaitForIdle();
    ASSERT_TRUE(request->IsLoaded());
    std::unique_ptr<CorvInputFile> loaded;
    request->TakeFile(loaded);
    EXPECT_EQ(Contents(loaded.get()), bytes);

    // The decompress job inflates a load's raw bytes on a worker and marks the file as archived.
    FileLoadJobRequest owner(9, 5000);
    const Bytes stored = QmpWriter::Pack(bytes, 1);
    uint8_t* raw =
        owner.PrepareRawEntry(static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(stored.size()), 1);
    std::copy(stored.begin(), stored.end(), raw);
    FileLoadJobRequest::DecompressJobRequest decompress(&owner, 9, 5000);
    ASSERT_TRUE(SubmitDecompressRequest(&decompress));
    manager.WaitForIdle();
    ASSERT_TRUE(decompress.IsFinished());
    owner.TakeFile(loaded);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsArchiveFile());
    EXPECT_EQ(Contents(loaded.get()), bytes);
}
} // namespace
