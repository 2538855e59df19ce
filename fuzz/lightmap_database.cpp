// Fuzz target: arbitrary bytes as the lightmap database file "00_LIGHTMAP_DB", as they come and
// with the code and version words made right, and as the mesh image merged into it; every
// attached entry, name and record is then looked up, read and updated, and records are added
// under the keys found.
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "tools/assetdb/zones/LightmapDatabase.h"

#include <cstring>
#include <string>

using tessmor::LightmapDatabase;

namespace
{
volatile uint32_t g_sink = 0;

void Exercise(LightmapDatabase& db)
{
    for (uint32_t i = 0; i < db.EntryCount(); ++i)
    {
        const char* name = db.GetEntry(i).name;
        g_sink =
            g_sink + static_cast<uint32_t>(std::strlen(name)) + static_cast<uint32_t>(db.FindEntry(name));
        float a[3];
        float b[3];
        db.GetEntryVectors(i, a, b);
        g_sink = g_sink + db.GetEntryDigest(i)[15];
        if (db.OpenEntryFile(i) != nullptr)
            g_sink = g_sink + 1;
    }
    for (uint32_t i = 0; i < db.AuxNameCount(); ++i)
    {
        const std::string name = db.GetAuxName(i).name;
        g_sink = g_sink + static_cast<uint32_t>(db.FindOrAddAuxName(name.c_str()));
    }
    const auto count = static_cast<uint32_t>(db.RecordCount());
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* record = db.GetRecord(i);
        uint32_t group;
        uint32_t entry;
        uint32_t item;
        uint16_t x;
        uint16_t y;
        std::memcpy(&group, record + tessmor::kLightmapRecordGroup, 4);
        std::memcpy(&entry, record + tessmor::kLightmapRecordEntry, 4);
        std::memcpy(&item, record + tessmor::kLightmapRecordItem, 4);
        std::memcpy(&x, record + tessmor::kLightmapRecordCellX, 2);
        std::memcpy(&y, record + tessmor::kLightmapRecordCellY, 2);
        g_sink = g_sink + static_cast<uint32_t>(db.FindOrAddRecord(false, group, entry, item)) +
                 static_cast<uint32_t>(db.FindOrAddCellRecord(false, group, x, y)) + db.GetBuildCount(i) +
                 db.GetBuiltStamp(i) + db.GetLevel(i) + (db.GetOptionA(i) ? 1 : 0) +
                 (db.GetOptionB(i) ? 1 : 0) + (db.IsStale(i) ? 1 : 0) + db.GetRecordDigest(i)[0];
        db.MarkStale(i);
        db.ClearStale(i);
        db.MarkBuilt(i, (i & 1) != 0, (i & 2) != 0, i);
        db.FindOrAddRecord(true, group, entry + 1, item);
        db.FindOrAddCellRecord(true, group + 1, x, y);
    }
    for (const int32_t index : db.RecordsInKeyOrder())
        g_sink = g_sink + static_cast<uint32_t>(index);
    db.FindOrAddAuxName("added name");
}

uint8_t* Copy(const uint8_t* data, size_t size)
{
    auto* buffer = static_cast<uint8_t*>(FileSystem::AllocateBuffer(size + 1, "fuzz"));
    if (size != 0)
        std::memcpy(buffer, data, size);
    return buffer;
}

void AttachAndExercise(const uint8_t* data, size_t size, bool makeHeaderRight)
{
    uint8_t* buffer = Copy(data, size);
    if (makeHeaderRight)
    {
        const uint32_t words[2] = {tessmor::kLightmapDbMagic, tessmor::kLightmapDbVersion};
        for (size_t i = 0; i < 8; ++i)
            buffer[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
    }
    LightmapDatabase db;
    db.SetChangeTimeout(1.0f);
    db.AttachImage(buffer, size);
    // The same bytes as the mesh image, whose names then meet the entries' own.
    db.AttachMeshImage(Copy(data, size), size);
    Exercise(db);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    AttachAndExercise(data, size, false);
    if (size >= tessmor::kLightmapDbHeaderSize)
        AttachAndExercise(data, size, true);
    return 0;
}
