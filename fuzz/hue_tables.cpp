// Fuzz target: the hue list and hue bitmaps, from an archive built in memory of the input and
// read through HueManager::Load. The first byte gives the list's length; the list follows, and
// the rest is the bitmap of hues 0, 1 and 2 (hue 2 gets only its first half).
#include "files/fs/FileLog.h"
#include "files/fs/FileSystem.h"
#include "render/components/HueManager.h"
#include "tools/datalib/QmpWriter.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetFileLogSink([](FileLogLevel, const char*) {});
    if (size == 0)
        return 0;
    const size_t listLength = std::min<size_t>(data[0], size - 1);
    const std::vector<uint8_t> list(data + 1, data + 1 + listLength);
    const std::vector<uint8_t> image(data + 1 + listLength, data + size);

    QmpWriter writer;
    writer.Add("data/definitions/hues/huenames.csv", list, 0);
    for (int number = 0; number < 3; ++number)
    {
        char name[64];
        std::snprintf(name, sizeof name, "data/definitions/hues/hue%04d.bmp", number);
        std::vector<uint8_t> bytes = image;
        if (number == 2)
            bytes.resize(bytes.size() / 2);
        writer.Add(name, bytes, 0);
    }
    static const std::string path = "/tmp/fuzz_hue_tables_" + std::to_string(getpid()) + ".qmp";
    if (!writer.WriteFile(path) || !FileSystem::MountArchive(path.c_str()))
        return 0;

    HueManager::Load(true);
    for (const uint32_t id : {0u, 1u, 2u, 3u, 0x8001u, 0x4001u, 0xFFFFu})
    {
        if (const HueManager::HueTable* table = HueManager::GetHueTable(id))
        {
            volatile uint32_t sink = table->colours[255] ^ table->representativeColour;
            (void)sink;
        }
        uint8_t r = 0, g = 0, b = 0, a = 0;
        HueManager::GetHueColor(id, r, g, b, a);
    }
    HueManager::FindNearestHue(data[0], 128, 255);
    HueManager::Clear();
    FileSystem::UnmountAllArchives();
    return 0;
}
