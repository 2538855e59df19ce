// Field readers shared by the definition records.
#include "world/definitions/DefinitionRecordReader.h"

#include "files/assets/AssetManager.h"
#include "files/assets/Blob.h"

bool ReadRecordString(const Blob& blob, uint32_t& cursor, std::string& out, bool& ok)
{
    uint32_t index = 0;
    if (!ReadBlobValue(blob, cursor, index, ok))
        return false;
    const AssetManager* manager = GetAssetManager();
    if (manager == nullptr || index >= manager->GetDictionarySize())
    {
        out.clear();
        ok = false;
        return true;
    }
    out = manager->GetDictionaryString(index);
    return true;
}

bool ReadRecordFlag01(const Blob& blob, uint32_t& cursor, bool& value, bool& ok)
{
    uint8_t byte = 0;
    if (!ReadBlobValue(blob, cursor, byte, ok))
        return false;
    if (byte > 1)
        ok = false;
    value = byte == 1;
    return true;
}

uint32_t RecordEntriesLeft(const Blob& blob, uint32_t cursor, uint32_t entrySize)
{
    if (cursor >= blob.GetSize() || entrySize == 0)
        return 0;
    return (blob.GetSize() - cursor) / entrySize;
}
