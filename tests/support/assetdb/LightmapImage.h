// Builder of lightmap database images ("00_LIGHTMAP_DB") for the lightmap database's tests and
// fuzz seeds: a 32-byte header, the 64-byte entry records, the 44-byte lightmap records and the
// string table of entry names then auxiliary names, in that order, with the layout recorded so
// that tests can damage a chosen field; and of the mesh database images merged into it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lightmaptest
{

using Digest = std::array<uint8_t, 16>;

struct EntryLayout
{
    std::string name;
    Digest sourceDigest{};
    Digest contentDigest{}; // all zero: the entry has no lightmap information
    float vectorA[3] = {0, 0, 0};
    float vectorB[3] = {0, 0, 0};
};

struct RecordLayout
{
    uint32_t group = 0;
    uint32_t entry = 0; // 0xFFFFFFFF: a cell record
    uint32_t item = 0;
    Digest digest{};
    uint16_t cellX = 0;
    uint16_t cellY = 0;
    uint32_t buildCount = 0;
    uint32_t builtStamp = 0;
    uint32_t flags = 0;
};

struct ImageLayout
{
    uint32_t entryOffset = 0;
    uint32_t recordOffset = 0;
    uint32_t stringOffset = 0;
};

inline void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t GetWord(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<size_t>(i)];
    return value;
}

class LightmapImage
{
public:
    std::vector<EntryLayout> entries;
    std::vector<std::string> auxNames;
    std::vector<RecordLayout> records;
    uint32_t version = 8;

    std::vector<uint8_t> Build(ImageLayout* layout = nullptr) const
    {
        ImageLayout where;
        where.entryOffset = 32;
        where.recordOffset = where.entryOffset + static_cast<uint32_t>(64 * entries.size());
        where.stringOffset = where.recordOffset + static_cast<uint32_t>(44 * records.size());
        std::vector<uint8_t> bytes(where.stringOffset, 0);
        const uint8_t magic[4] = {0x42, 0x44, 0x4D, 0x4C}; // 'LMDB' as a little-endian word
        std::memcpy(bytes.data(), magic, sizeof magic);
        PutWord(bytes, 4, version);
        PutWord(bytes, 8, static_cast<uint32_t>(entries.size()));
        PutWord(bytes, 12, where.entryOffset);
        PutWord(bytes, 16, static_cast<uint32_t>(auxNames.size()));
        PutWord(bytes, 20, static_cast<uint32_t>(records.size()));
        PutWord(bytes, 24, where.recordOffset);
        PutWord(bytes, 28, where.stringOffset);
        size_t at = where.entryOffset;
        for (const EntryLayout& entry : entries)
        {
            std::memcpy(&bytes[at], entry.sourceDigest.data(), 16);
            std::memcpy(&bytes[at + 16], entry.contentDigest.data(), 16);
            for (int i = 0; i < 3; ++i)
            {
                PutFloat(bytes, at + 32 + 4 * static_cast<size_t>(i), entry.vectorA[i]);
                PutFloat(bytes, at + 44 + 4 * static_cast<size_t>(i), entry.vectorB[i]);
            }
            at += 64;
        }
        for (const RecordLayout& record : records)
        {
            PutWord(bytes, at, record.group);
            PutWord(bytes, at + 4, record.entry);
            PutWord(bytes, at + 8, record.item);
            std::memcpy(&bytes[at + 12], record.digest.data(), 16);
            bytes[at + 28] = static_cast<uint8_t>(record.cellX);
            bytes[at + 29] = static_cast<uint8_t>(record.cellX >> 8);
            bytes[at + 30] = static_cast<uint8_t>(record.cellY);
            bytes[at + 31] = static_cast<uint8_t>(record.cellY >> 8);
            PutWord(bytes, at + 32, record.buildCount);
            PutWord(bytes, at + 36, record.builtStamp);
            PutWord(bytes, at + 40, record.flags);
            at += 44;
        }
        for (const EntryLayout& entry : entries)
            bytes.insert(bytes.end(), entry.name.c_str(), entry.name.c_str() + entry.name.size() + 1);
        for (const std::string& name : auxNames)
            bytes.insert(bytes.end(), name.c_str(), name.c_str() + name.size() + 1);
        if (layout != nullptr)
            *layout = where;
        return bytes;
    }

private:
    static void PutFloat(std::vector<uint8_t>& bytes, size_t at, float value)
    {
        uint32_t word;
        std::memcpy(&word, &value, sizeof word);
        PutWord(bytes, at, word);
    }
};

// A mesh database image: a 32-byte header ('SMDB', version 2, then the words the lightmap
// database reads), the 28-byte mesh records, the auxiliary mesh records and the names.
struct MeshSpec
{
    std::string name;
    Digest digest{};
};

struct MeshImageLayout
{
    uint32_t meshOffset = 0;
    uint32_t auxOffset = 0;
    uint32_t stringOffset = 0;
};

class MeshImage
{
public:
    std::vector<MeshSpec> meshes;
    std::vector<MeshSpec> auxMeshes;

    std::vector<uint8_t> Build(MeshImageLayout* layout = nullptr) const
    {
        MeshImageLayout where;
        where.meshOffset = 32;
        where.auxOffset = where.meshOffset + static_cast<uint32_t>(28 * meshes.size());
        where.stringOffset = where.auxOffset + static_cast<uint32_t>(28 * auxMeshes.size());
        std::vector<uint8_t> bytes(where.stringOffset, 0);
        const uint8_t magic[4] = {0x42, 0x44, 0x4D, 0x53}; // 'SMDB' as a little-endian word
        std::memcpy(bytes.data(), magic, sizeof magic);
        PutWord(bytes, 4, 2);
        PutWord(bytes, 8, static_cast<uint32_t>(meshes.size()));
        PutWord(bytes, 12, where.meshOffset);
        PutWord(bytes, 16, static_cast<uint32_t>(auxMeshes.size()));
        PutWord(bytes, 20, where.auxOffset);
        PutWord(bytes, 24, where.stringOffset);
        size_t at = where.meshOffset;
        for (const std::vector<MeshSpec>* list : {&meshes, &auxMeshes})
        {
            for (const MeshSpec& mesh : *list)
            {
                std::memcpy(&bytes[at + 12], mesh.digest.data(), 16);
                at += 28;
            }
        }
        for (const std::vector<MeshSpec>* list : {&meshes, &auxMeshes})
        {
            for (const MeshSpec& mesh : *list)
                bytes.insert(bytes.end(), mesh.name.c_str(), mesh.name.c_str() + mesh.name.size() + 1);
        }
        if (layout != nullptr)
            *layout = where;
        return bytes;
    }
};

} // namespace lightmaptest
