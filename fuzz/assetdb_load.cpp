// Fuzz target: arbitrary bytes as the asset database file "tessmor.db", through the load
// after the open and, with the header's size word made to match, straight through Attach;
// then every attached record is touched over its whole stride and the lookups run.
#include "assetdb/database/Database.h"
#include "files/fs/FileSystem.h"

#include <cstring>
#include <string>

using namespace CorvAssets;

namespace
{
volatile uint32_t g_sink = 0;

void Touch(const uint8_t* bytes, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += bytes[i];
    g_sink = g_sink + sum;
}

void TouchTable(const RecordTable& table, uint32_t stride)
{
    for (uint32_t j = 0; j < table.Count(); ++j)
    {
        if (const uint8_t* record = table.Get(static_cast<int32_t>(j)))
            Touch(record, stride != 0 ? stride : ReadRecordWord(record, kSelfSizeWord));
    }
}

void Exercise(Database& db)
{
    for (size_t i = 0; i < db.sources.size(); ++i)
    {
        char stem[Database::kSourceStemSize];
        db.FormatSourceStem(static_cast<int>(i), stem);
        const char* name = db.GetSourceName(static_cast<int>(i));
        g_sink = g_sink + static_cast<uint32_t>(std::strlen(name));
    }
    for (const char* text : db.strings)
        g_sink = g_sink + static_cast<uint32_t>(std::strlen(text));
    const struct
    {
        const RecordTable* table;
        int descriptor;
    } fixed[] = {{&db.characterArts, kDescCharacterArts},
                 {&db.figureParts, kDescFigureParts},
                 {&db.artSwitches, kDescArtSwitches},
                 {&db.decals, kDescDecals},
                 {&db.characterMeshes, kDescCharacterMeshes},
                 {&db.textures, kDescTextures},
                 {&db.texturePairs, kDescTexturePairs},
                 {&db.fixtures, kDescFixtures},
                 {&db.lightmaps, kDescLightmaps},
                 {&db.patches, kDescPatches},
                 {&db.regions, kDescRegions}};
    for (const auto& entry : fixed)
        TouchTable(*entry.table, DescriptorStride(entry.descriptor));
    TouchTable(db.skyDomes, 0);
    TouchTable(db.skyLights, 0);
    TouchTable(db.skySchedules, 0);
    for (int32_t index : db.decalOrder)
        g_sink = g_sink + (db.decals.Get(index) != nullptr ? 1u : 0u);
    if (db.sources.size() >= 2)
    {
        const std::string first = db.GetSourceName(0);
        const std::string second = db.GetSourceName(1);
        FindTexturePair(first.c_str(), &db, second.c_str());
    }
    db.InternString("Default");
    FindTexturePair("Tex\\A.TGA", &db, "b.png");
}

uint8_t* Copy(const uint8_t* data, size_t size)
{
    auto* buffer = static_cast<uint8_t*>(FileSystem::AllocateBuffer(size, "fuzz"));
    std::memcpy(buffer, data, size);
    return buffer;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    {
        Database db;
        db.LoadFromMemory(Copy(data, size), static_cast<uint32_t>(size), false, true);
        Exercise(db);
    }
    if (size >= kDatabaseHeaderSize)
    {
        // Past the header checks: the size word matches the bytes present. The image stays the
        // harness's: a database releases only the images it loaded itself.
        uint8_t* image = Copy(data, size);
        WriteRecordWord(image, 2, static_cast<uint32_t>(size));
        {
            Database db;
            db.image = image;
            if (db.Attach())
                Exercise(db);
        }
        FileSystem::FreeBuffer(image);
    }
    return 0;
}
