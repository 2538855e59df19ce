// Fuzz target: the sound library's file callbacks over an archive built of the input. The first two
// bytes give the file's length and the file follows; the rest is a list of operations (open, close,
// seek with a mode and an offset, read of a count) run against it. Every position must stay within
// the file and every read must give exactly the file's bytes from there, never more than are left.
#include "audio/system/ArchiveFileAccess.h"
#include "files/fs/FileSystem.h"
#include "platform/sound/SoundCalls.h"
#include "tools/datalib/QmpWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
int32_t ReadI32(const uint8_t* bytes)
{
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 |
                                static_cast<uint32_t>(bytes[3]) << 24);
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t length = std::min<size_t>(static_cast<size_t>(data[0] | data[1] << 8), size - 2);
    const std::vector<uint8_t> file(data + 2, data + 2 + length);
    QmpWriter writer;
    writer.Add("music/fuzz.ogg", file, 0);
    static const std::string path = "/tmp/fuzz_audio_file_callbacks_" + std::to_string(getpid()) + ".qmp";
    if (!writer.WriteFile(path) || !FileSystem::MountArchive(path.c_str()))
        return 0;

    CorvAudio::ResetArchiveFiles();
    uint32_t handle = 0;
    int64_t position = 0;
    bool open = false;
    std::vector<uint8_t> buffer;
    for (size_t at = 2 + length; at + 5 <= size; at += 5)
    {
        const uint8_t op = data[at];
        const int32_t argument = ReadI32(data + at + 1);
        switch (op % 4)
        {
        case 0:
            if (!open)
            {
                Check(CorvAudio::ArchiveFileOpen("music/fuzz.ogg", &handle) == 1);
                open = true;
                position = 0;
            }
            break;
        case 1:
            CorvAudio::ArchiveFileClose(handle);
            open = false;
            break;
        case 2:
        {
            const int32_t got = CorvAudio::ArchiveFileSeek(handle, argument, (op >> 2) % 4);
            if (!open)
            {
                Check(got == 0);
                break;
            }
            Check(got >= 0 && static_cast<size_t>(got) <= file.size());
            position = got;
            break;
        }
        default:
        {
            const uint32_t count = static_cast<uint32_t>(argument) % 8192;
            buffer.assign(count + 16, 0xA5);
            const uint32_t got = CorvAudio::ArchiveFileRead(handle, buffer.data(), count);
            if (!open)
            {
                Check(got == 0);
                break;
            }
            const size_t left = file.size() - static_cast<size_t>(position);
            Check(got == std::min<size_t>(count, left));
            Check(got == 0 || std::memcmp(buffer.data(), file.data() + position, got) == 0);
            Check(buffer[got] == 0xA5);
            position += got;
            break;
        }
        }
    }
    CorvAudio::ResetArchiveFiles();
    FileSystem::UnmountAllArchives();
    return 0;
}
