// Every disk reader of the file layer refuses a FIFO or a directory put where its file belongs:
// at once (no open() waiting for a writer), with one log line naming the path and what it is.
#include "files/fs/CorvMemoryDiskInputFile.h"
#include "files/fs/CorvStreamDiskInputFile.h"
#include "files/fs/CorvStreamDiskInputOutputFile.h"
#include "files/fs/CvpArchive.h"
#include "files/fs/DiskFileOpen.h"
#include "files/fs/ReadOnlyMemoryMappedFile.h"
#include "files/fs/WritableMemoryMappedFile.h"
#include "tests/support/FileLogCapture.h"
#include "tests/support/ScopedFifo.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>

namespace
{
struct Reader
{
    const char* name;
    // True when the reader accepted the path.
    std::function<bool(const std::string&)> open;
};

const Reader kReaders[] = {
    {"streamed file",
     [](const std::string& path) { return CorvStreamDiskInputFile(path.c_str()).IsValid(); }},
    {"streamed file, writable",
     [](const std::string& path) { return CorvStreamDiskInputOutputFile(path.c_str()).IsOpen(); }},
    {"whole file",
     [](const std::string& path) { return CorvMemoryDiskInputFile(path.c_str()).GetData() != nullptr; }},
    {"package archive", [](const std::string& path) { return CvpArchive(path.c_str()).IsOpen(); }},
    {"mapped file",
     [](const std::string& path)
     {
         ReadOnlyMemoryMappedFile file;
         file.SetFilename(path.c_str());
         return file.Open() != nullptr;
     }},
    {"mapped file, writable",
     [](const std::string& path)
     {
         WritableMemoryMappedFile file;
         file.SetFilename(path.c_str());
         return file.Open() != nullptr;
     }},
    {"read whole",
     [](const std::string& path)
     {
         std::string bytes;
         return ReadDiskFile(path.c_str(), bytes, 1 << 20);
     }},
};

TEST(NonRegularDiskFile, FifoAndDirectoryAreRefusedAtOnceWithALogLine)
{
    ScopedTempFolder folder;
    ScopedFifo fifo(folder / "pipe.cvp");
    ASSERT_TRUE(fifo.IsMade());
    const std::string directory = folder / "folder.cvp";
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    for (const Reader& reader : kReaders)
    {
        for (const auto& [path, kind] : {std::pair{fifo.Path(), std::string("a FIFO")},
                                         std::pair{directory, std::string("a directory")}})
        {
            FileLogCapture log;
            EXPECT_FALSE(reader.open(path)) << reader.name << ": " << kind;
            bool named = false;
            for (const std::string& line : log.Texts())
            {
                named =
                    named || (line.find(path) != std::string::npos && line.find(kind) != std::string::npos);
            }
            EXPECT_TRUE(named) << reader.name << ": no log line names " << path << " as " << kind;
        }
    }
    EXPECT_FALSE(fifo.WatchdogFired()) << "a reader blocked on the FIFO";
}

TEST(NonRegularDiskFile, RegularFileStillReadsWhole)
{
    ScopedTempFolder folder;
    ASSERT_TRUE(folder.WriteFile("data.bin", std::string("payload")));
    FileLogCapture log;
    std::string bytes;
    ASSERT_TRUE(ReadDiskFile((folder / "data.bin").c_str(), bytes, 1 << 20));
    EXPECT_EQ(bytes, "payload");
    EXPECT_FALSE(ReadDiskFile((folder / "data.bin").c_str(), bytes, 6)) << "over the cap";
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadDiskFile((folder / "missing").c_str(), bytes, 1 << 20));
    EXPECT_EQ(log.ErrorCount(), 0u) << "a missing file is not a refused one";
}
} // namespace
