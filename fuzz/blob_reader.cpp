// Fuzz target: arbitrary bytes as a binary record read field by field with the bounded reader
// (widths and group counts taken from the record itself), and as a string dictionary.
#include "files/assets/AssetManager.h"
#include "files/assets/Blob.h"
#include "files/fs/FileSystem.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Blob blob;
    if (size > 0)
    {
        auto* copy = static_cast<uint8_t*>(FileSystem::AllocateBuffer(size, "fuzz"));
        std::memcpy(copy, data, size);
        blob.Assign(copy, static_cast<uint32_t>(size));
    }
    // A record decoder in the shape of the game's: a head, then counted groups of mixed fields,
    // stopping as soon as the ok flag is cleared.
    uint32_t cursor = 0;
    bool ok = true;
    uint32_t id = 0;
    uint16_t groups = 0;
    ReadBlobValue(blob, cursor, id, ok);
    ReadBlobValue(blob, cursor, groups, ok);
    std::string text;
    for (uint32_t g = 0; ok && g < groups; ++g)
    {
        uint8_t width = 0;
        float value = 0;
        uint64_t wide = 0;
        uint8_t scratch[256];
        ReadBlobValue(blob, cursor, width, ok);
        ReadBlobBytes(blob, cursor, width, scratch, ok);
        ReadBlobValue(blob, cursor, value, ok);
        ReadBlobValue(blob, cursor, wide, ok);
        ReadBlobDictionaryString(blob, cursor, text, ok);
    }
    uint32_t tail = 0;
    ReadBlobBytes(blob, cursor, 0, nullptr, ok);
    ReadBlobBytes(blob, cursor, 0xFFFFFFFFu, &tail, ok);

    AssetManager manager;
    manager.LoadStringDictionaryFrom(blob);
    for (uint32_t i = 0; i < 4; ++i)
        manager.GetDictionaryString(i);
    Blob::AppendTerminator(blob);
    return 0;
}
