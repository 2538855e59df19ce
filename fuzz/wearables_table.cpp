// Fuzz target: "Data/wearables.xml" from an archive built in memory of the input and read through
// WearablesTable::Load, then every look-up the equipment and paperdoll code make of it.
#include "files/fs/FileLog.h"
#include "files/fs/FileSystem.h"
#include "render/components/WearablesTable.h"
#include "tools/datalib/QmpWriter.h"

#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetFileLogSink([](FileLogLevel, const char*) {});
    QmpWriter writer;
    writer.Add(WearablesTable::kFileName, std::vector<uint8_t>(data, data + size), 0);
    static const std::string path = "/tmp/fuzz_wearables_table_" + std::to_string(getpid()) + ".qmp";
    if (!writer.WriteFile(path) || !FileSystem::MountArchive(path.c_str()))
        return 0;

    WearablesTable table;
    table.Load();
    std::vector<int32_t> worn(WearablesTable::kLayerCount, 0);
    for (size_t i = 0; i < worn.size() && i < size; ++i)
        worn[i] = data[i] % 4 == 0 ? 0 : data[i];
    for (int32_t race = -1; race <= 2; ++race)
        for (int32_t direction = -1; direction <= 9; ++direction)
            table.ComputeLayerOrder(worn, WearablesKey{race, 0, direction, direction});
    table.GetPaperdollLayerOrder(0, 1, worn);
    table.Clear();
    FileSystem::UnmountAllArchives();
    return 0;
}
