// Fuzz target: a package archive from arbitrary bytes, opened, indexed and every entry read,
// directly and through the file-system front end; the transform decoder on the raw bytes too.
#include "files/fs/CorvInputFile.h"
#include "files/fs/CvpArchive.h"
#include "files/fs/CvpTransform.h"
#include "files/fs/FileLog.h"
#include "files/fs/FileSystem.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetFileLogSink([](FileLogLevel, const char*) {});
    static const std::string path = "/tmp/fuzz_cvp_archive_" + std::to_string(getpid()) + ".qmp";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    std::vector<uint8_t> decoded(1 << 16);
    CvpTransformDecode(data, size, decoded.data(), decoded.size());

    {
        CvpArchive archive(path.c_str());
        if (archive.IsOpen())
        {
            const uint32_t count = std::min<uint32_t>(archive.GetEntryCount(), 64);
            for (uint32_t i = 0; i < count; ++i)
            {
                const int32_t index = static_cast<int32_t>(i);
                FileSystem::FreeBuffer(archive.ReadEntryAlloc(index, "fuzz"));
                char name[64];
                archive.GetEntryName(index, name, sizeof(name));
                archive.GetEntryTime(index);
                uint32_t length = 0;
                archive.GetMetadata(index, 4, &length);
                archive.GetMetadata(index, 2, &length);
                uint8_t range[16];
                archive.ReadStoredRange(index, 1, sizeof(range), range);
            }
            archive.FindEntry(FileSystem::MakeNameHash("data/assetmap.xml"));
        }
    }

    if (FileSystem::MountArchive(path.c_str()))
    {
        CvpArchive* archive = nullptr;
        int32_t index = -1;
        FileSystem::FindArchiveEntry("a", &archive, &index);
        delete FileSystem::OpenFile("a", 2);
        delete FileSystem::OpenFile("data/one.bin", 2);
        FileSystem::UnmountAllArchives();
    }
    return 0;
}
