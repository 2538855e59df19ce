// The lightmap database: paths, the checked attach of "00_LIGHTMAP_DB", lookups, record marks,
// entry files and the process-wide instance.
#include "tools/assetdb/zones/LightmapDatabase.h"

#include "core/text/SafeString.h"
#include "core/text/StringCompare.h"
#include "core/threads/Clock.h"
#include "files/fs/CorvMemoryInputFile.h"
#include "files/fs/FileSystem.h"

#include <cstring>
#include <new>

namespace tessmor
{
namespace
{
constexpr uint8_t kLightmapZeroDigest[kLightmapDigestSize] = {};

LightmapDatabase* s_lightmapDatabase = nullptr;

uint32_t ReadLmdbWord(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint16_t ReadLmdbHalf(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

void WriteLmdbWord(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

void WriteLmdbHalf(uint8_t* bytes, uint16_t value)
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

float ReadLmdbFloat(const uint8_t* bytes)
{
    const uint32_t word = ReadLmdbWord(bytes);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// Removes trailing separators but never the last character.
std::string TrimLmdbRoot(const char* root)
{
    std::string text = root != nullptr ? root : "";
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\'))
        text.pop_back();
    return text;
}

// A byte range [begin, end) of the image.
struct LmdbSpan
{
    uint64_t begin;
    uint64_t end;
};

bool LmdbSpansOverlap(const LmdbSpan& a, const LmdbSpan& b)
{
    return a.begin < a.end && b.begin < b.end && a.begin < b.end && b.begin < a.end;
}

// Collects `count` NUL-terminated strings from `offset` on; false when one runs past the end.
// `end` receives the offset after the last string.
bool CollectLmdbNames(const uint8_t* image, uint64_t size, uint64_t offset, uint64_t count,
                      std::vector<const char*>& names, uint64_t& end)
{
    end = offset;
    if (count == 0)
        return true;
    // Every string takes at least its NUL.
    if (offset >= size || count > size - offset)
        return false;
    names.reserve(names.size() + static_cast<size_t>(count));
    const auto* cursor = reinterpret_cast<const char*>(image + offset);
    const auto* last = reinterpret_cast<const char*>(image + size);
    for (uint64_t i = 0; i < count; ++i)
    {
        const auto* nul =
            static_cast<const char*>(std::memchr(cursor, 0, static_cast<size_t>(last - cursor)));
        if (nul == nullptr)
            return false;
        names.push_back(cursor);
        cursor = nul + 1;
    }
    end = static_cast<uint64_t>(reinterpret_cast<const uint8_t*>(cursor) - image);
    return true;
}

// A name that stays inside the folder it is appended to.
bool IsPlainEntryName(const char* name)
{
    if (std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr)
        return false;
    if (std::strstr(name, "..") != nullptr)
        return false;
    const bool letter = (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z');
    return !(letter && name[1] == ':');
}
} // namespace

bool LightmapDatabase::NameLess::operator()(const char* a, const char* b) const
{
    for (;; ++a, ++b)
    {
        const auto left = static_cast<unsigned char>(AsciiLower(*a));
        const auto right = static_cast<unsigned char>(AsciiLower(*b));
        if (left != right)
            return left < right;
        if (left == 0)
            return false;
    }
}

LightmapDatabase::RecordKey LightmapDatabase::KeyOf(const uint8_t* record)
{
    const uint32_t group = ReadLmdbWord(record + kLightmapRecordGroup);
    const uint32_t entry = ReadLmdbWord(record + kLightmapRecordEntry);
    if (entry == kLightmapCellEntry)
        return {group, 0, ReadLmdbHalf(record + kLightmapRecordCellX),
                ReadLmdbHalf(record + kLightmapRecordCellY)};
    return {group, 1, entry, ReadLmdbWord(record + kLightmapRecordItem)};
}

LightmapDatabase::~LightmapDatabase()
{
    Release();
}

void LightmapDatabase::Release()
{
    // Run-time names and records are the database's; those inside the image are the image's.
    for (Entry& entry : m_entries)
    {
        if (entry.name != nullptr && !IsInEitherImage(entry.name))
            StrFree(const_cast<char*>(entry.name));
    }
    for (AuxName& aux : m_auxNames)
    {
        if (aux.name != nullptr && !IsInEitherImage(aux.name))
            StrFree(const_cast<char*>(aux.name));
    }
    for (uint8_t* record : m_records)
    {
        if (!IsInImage(record))
            delete[] record;
    }
    FileSystem::FreeBuffer(m_meshImage);
    m_meshImage = nullptr;
    m_meshImageEnd = nullptr;
    FileSystem::FreeBuffer(m_image);
    m_image = nullptr;
    m_imageEnd = nullptr;
    m_entryIndex.clear();
    m_entries.clear();
    m_auxIndex.clear();
    m_auxNames.clear();
    m_recordIndex.clear();
    m_records.clear();
}

bool LightmapDatabase::IsInImage(const void* pointer) const
{
    const auto* bytes = static_cast<const uint8_t*>(pointer);
    return m_image != nullptr && bytes >= m_image && bytes < m_imageEnd;
}

bool LightmapDatabase::IsInMeshImage(const void* pointer) const
{
    const auto* bytes = static_cast<const uint8_t*>(pointer);
    return m_meshImage != nullptr && bytes >= m_meshImage && bytes < m_meshImageEnd;
}

void LightmapDatabase::Open(uint32_t newStamp, const char* lightmapRootPath, const char* meshRootPath)
{
    lightmapRoot = TrimLmdbRoot(lightmapRootPath);
    convertedNifsPath = lightmapRoot + "/converted_nifs";
    databasePath = lightmapRoot + "/database";
    lightmapDatabasePath = lightmapRoot + "/database/00_LIGHTMAP_DB";
    meshRoot = TrimLmdbRoot(meshRootPath);
    meshDatabasePath = meshRoot + "/00_MESH_DB";
    nifsPath = meshRoot + "/nifs";
    texturesPath = meshRoot + "/textures";
    stamp = newStamp;

    Release();
    std::unique_ptr<CorvInputFile> file =
        FileSystem::OpenInputFile(lightmapDatabasePath.c_str(), FileSystem::kLookupDefault);
    auto* memory = dynamic_cast<CorvMemoryInputFile*>(file.get());
    if (memory == nullptr || memory->GetData() == nullptr || memory->GetSize() < kLightmapDbHeaderSize)
        return;
    const size_t size = memory->GetSize();
    uint8_t* buffer = memory->Detach();
    file.reset();
    AttachImage(buffer, size);
}

bool LightmapDatabase::AttachImage(uint8_t* buffer, size_t size)
{
    Release();
    if (buffer == nullptr || size < kLightmapDbHeaderSize || ReadLmdbWord(buffer) != kLightmapDbMagic ||
        ReadLmdbWord(buffer + 4) != kLightmapDbVersion)
    {
        FileSystem::FreeBuffer(buffer);
        return false;
    }
    const uint64_t entryCount = ReadLmdbWord(buffer + 8);
    const uint64_t entryOffset = ReadLmdbWord(buffer + 12);
    const uint64_t auxCount = ReadLmdbWord(buffer + 16);
    const uint64_t recordCount = ReadLmdbWord(buffer + 20);
    const uint64_t recordOffset = ReadLmdbWord(buffer + 24);
    const uint64_t stringOffset = ReadLmdbWord(buffer + 28);

    // Every table and string must lie in the bytes present. Records are written in place, so
    // they may share no byte with the header, the entries or the names they are found by.
    const LmdbSpan header{0, kLightmapDbHeaderSize};
    const LmdbSpan entryTable{entryOffset, entryOffset + entryCount * kLightmapDbEntrySize};
    const LmdbSpan recordTable{recordOffset, recordOffset + recordCount * kLightmapDbRecordSize};
    bool fits = (entryCount == 0 || entryTable.end <= size) && (recordCount == 0 || recordTable.end <= size);
    std::vector<const char*> names;
    LmdbSpan stringTable{stringOffset, stringOffset};
    if (fits)
        fits = CollectLmdbNames(buffer, size, stringOffset, entryCount + auxCount, names, stringTable.end);
    if (fits)
    {
        fits = !LmdbSpansOverlap(recordTable, header) && !LmdbSpansOverlap(recordTable, entryTable) &&
               !LmdbSpansOverlap(recordTable, stringTable);
    }
    if (!fits)
    {
        FileSystem::FreeBuffer(buffer);
        return false;
    }

    m_image = buffer;
    m_imageEnd = buffer + size;
    m_entries.reserve(static_cast<size_t>(entryCount));
    const uint8_t* information = buffer + entryOffset;
    for (uint64_t i = 0; i < entryCount; ++i, information += kLightmapDbEntrySize)
    {
        const char* name = names[static_cast<size_t>(i)];
        m_entryIndex.insert_or_assign(name, static_cast<int32_t>(m_entries.size()));
        const bool hasInformation = !IsZeroDigest(information + kLightmapEntryContentDigest);
        m_entries.push_back({nullptr, hasInformation ? information : nullptr, name});
    }
    m_auxNames.reserve(static_cast<size_t>(auxCount));
    for (uint64_t i = 0; i < auxCount; ++i)
    {
        const char* name = names[static_cast<size_t>(entryCount + i)];
        m_auxNames.push_back({nullptr, name});
        m_auxIndex.insert_or_assign(name, static_cast<int32_t>(i));
    }
    m_records.reserve(static_cast<size_t>(recordCount));
    uint8_t* record = buffer + recordOffset;
    for (uint64_t i = 0; i < recordCount; ++i, record += kLightmapDbRecordSize)
    {
        m_records.push_back(record);
        m_recordIndex.insert_or_assign(KeyOf(record), static_cast<int32_t>(i));
    }
    return true;
}

bool LightmapDatabase::AttachMeshImage(uint8_t* buffer, size_t size)
{
    if (buffer == nullptr || size < kMeshDbHeaderSize || m_meshImage != nullptr)
    {
        FileSystem::FreeBuffer(buffer);
        return false;
    }
    const uint64_t meshCount = ReadLmdbWord(buffer + 8);
    const uint64_t meshOffset = ReadLmdbWord(buffer + 12);
    const uint64_t auxCount = ReadLmdbWord(buffer + 16);
    const uint64_t auxOffset = ReadLmdbWord(buffer + 20);
    const uint64_t stringOffset = ReadLmdbWord(buffer + 24);
    // Nothing writes into this image, so its tables may share bytes; they must only be there.
    std::vector<const char*> names;
    uint64_t stringEnd = 0;
    if ((meshCount != 0 && meshOffset + meshCount * kMeshDbRecordSize > size) ||
        (auxCount != 0 && auxOffset + auxCount * kMeshDbRecordSize > size) ||
        !CollectLmdbNames(buffer, size, stringOffset, meshCount + auxCount, names, stringEnd))
    {
        FileSystem::FreeBuffer(buffer);
        return false;
    }
    m_meshImage = buffer;
    m_meshImageEnd = buffer + size;
    const uint8_t* mesh = buffer + meshOffset;
    for (uint64_t i = 0; i < meshCount; ++i, mesh += kMeshDbRecordSize)
    {
        const char* name = names[static_cast<size_t>(i)];
        const auto found = m_entryIndex.find(name);
        if (found != m_entryIndex.end())
        {
            m_entries[static_cast<size_t>(found->second)].meshRecord = mesh;
            continue;
        }
        m_entryIndex.emplace(name, static_cast<int32_t>(m_entries.size()));
        m_entries.push_back({mesh, nullptr, name});
    }
    const uint8_t* auxMesh = buffer + auxOffset;
    for (uint64_t i = 0; i < auxCount; ++i, auxMesh += kMeshDbRecordSize)
    {
        const char* name = names[static_cast<size_t>(meshCount + i)];
        const auto found = m_auxIndex.find(name);
        int32_t index = 0;
        if (found == m_auxIndex.end())
        {
            index = static_cast<int32_t>(m_auxNames.size());
            m_auxNames.push_back({nullptr, name});
        }
        else
        {
            // The pair takes this spelling; the index is keyed by the name it now holds.
            index = found->second;
            m_auxIndex.erase(found);
            AuxName& pair = m_auxNames[static_cast<size_t>(index)];
            if (!IsInEitherImage(pair.name))
                StrFree(const_cast<char*>(pair.name));
            pair.name = name;
        }
        m_auxNames[static_cast<size_t>(index)].meshRecord = auxMesh;
        m_auxIndex.emplace(name, index);
    }
    return true;
}

int32_t LightmapDatabase::FindEntry(const char* name) const
{
    if (name == nullptr)
        return -1;
    const auto found = m_entryIndex.find(name);
    return found != m_entryIndex.end() ? found->second : -1;
}

int32_t LightmapDatabase::FindOrAddAuxName(const char* name)
{
    if (name == nullptr)
        return -1;
    const auto found = m_auxIndex.find(name);
    if (found != m_auxIndex.end())
        return found->second;
    const char* copy = StrDup(name);
    const auto index = static_cast<int32_t>(m_auxNames.size());
    m_auxNames.push_back({nullptr, copy});
    m_auxIndex.emplace(copy, index);
    return index;
}

std::unique_ptr<CorvInputFile> LightmapDatabase::OpenEntryFile(uint32_t entry) const
{
    if (entry >= m_entries.size() || !IsPlainEntryName(m_entries[entry].name))
        return nullptr;
    // A path cut to the limit would name another file: too long opens nothing.
    const std::string path = convertedNifsPath + "/" + m_entries[entry].name;
    if (path.size() >= kLightmapEntryPathSize)
        return nullptr;
    return FileSystem::OpenInputFile(path.c_str(), FileSystem::kLookupDefault);
}

std::unique_ptr<CorvInputFile> LightmapDatabase::OpenEntryFileFlagged(uint32_t entry, bool* opened) const
{
    if (opened != nullptr)
        *opened = true;
    return OpenEntryFile(entry);
}

void LightmapDatabase::GetEntryVectors(uint32_t entry, float* vectorA, float* vectorB) const
{
    const uint8_t* information = entry < m_entries.size() ? m_entries[entry].information : nullptr;
    for (int i = 0; i < 3; ++i)
    {
        const size_t at = 4 * static_cast<size_t>(i);
        if (vectorA != nullptr)
            vectorA[i] =
                information != nullptr ? ReadLmdbFloat(information + kLightmapEntryVectorA + at) : 0.0f;
        if (vectorB != nullptr)
            vectorB[i] =
                information != nullptr ? ReadLmdbFloat(information + kLightmapEntryVectorB + at) : 0.0f;
    }
}

const uint8_t* LightmapDatabase::GetEntryDigest(uint32_t entry) const
{
    if (entry >= m_entries.size() || m_entries[entry].information == nullptr)
        return ZeroDigest();
    const Entry& found = m_entries[entry];
    if (found.meshRecord != nullptr)
    {
        const uint8_t* meshDigest = found.meshRecord + kMeshRecordDigest;
        if (IsZeroDigest(meshDigest) ||
            std::memcmp(meshDigest, found.information + kLightmapEntrySourceDigest, kLightmapDigestSize) != 0)
            return ZeroDigest();
    }
    return found.information + kLightmapEntryContentDigest;
}

int32_t LightmapDatabase::FindOrAdd(bool create, const RecordKey& key, uint32_t group, uint32_t entry,
                                    uint32_t item, uint16_t cellX, uint16_t cellY)
{
    const auto found = m_recordIndex.find(key);
    if (found != m_recordIndex.end())
        return found->second;
    if (!create)
        return -1;
    auto* record = new uint8_t[kLightmapDbRecordSize]{};
    WriteLmdbWord(record + kLightmapRecordGroup, group);
    WriteLmdbWord(record + kLightmapRecordEntry, entry);
    WriteLmdbWord(record + kLightmapRecordItem, item);
    WriteLmdbHalf(record + kLightmapRecordCellX, cellX);
    WriteLmdbHalf(record + kLightmapRecordCellY, cellY);
    WriteLmdbWord(record + kLightmapRecordFlags, kLightmapFlagStale);
    const auto index = static_cast<int32_t>(m_records.size());
    m_records.push_back(record);
    m_recordIndex.emplace(key, index);
    return index;
}

int32_t LightmapDatabase::FindOrAddRecord(bool create, uint32_t group, uint32_t entry, uint32_t item)
{
    // An entry word of 0xFFFFFFFF makes the record a cell record at cell (0, 0), as it reads back.
    const RecordKey key =
        entry == kLightmapCellEntry ? RecordKey{group, 0, 0, 0} : RecordKey{group, 1, entry, item};
    return FindOrAdd(create, key, group, entry, item, 0, 0);
}

int32_t LightmapDatabase::FindOrAddCellRecord(bool create, uint32_t group, uint16_t cellX, uint16_t cellY)
{
    return FindOrAdd(create, {group, 0, cellX, cellY}, group, kLightmapCellEntry, 0, cellX, cellY);
}

uint8_t* LightmapDatabase::RecordAt(uint32_t record) const
{
    return record < m_records.size() ? m_records[record] : nullptr;
}

const uint8_t* LightmapDatabase::GetRecord(uint32_t record) const
{
    return RecordAt(record);
}

std::vector<int32_t> LightmapDatabase::RecordsInKeyOrder() const
{
    std::vector<int32_t> order;
    order.reserve(m_recordIndex.size());
    for (const auto& [key, index] : m_recordIndex)
        order.push_back(index);
    return order;
}

uint32_t LightmapDatabase::GetBuildCount(uint32_t record) const
{
    const uint8_t* bytes = RecordAt(record);
    return bytes != nullptr ? ReadLmdbWord(bytes + kLightmapRecordBuildCount) : 0;
}

uint32_t LightmapDatabase::GetBuiltStamp(uint32_t record) const
{
    const uint8_t* bytes = RecordAt(record);
    return bytes != nullptr ? ReadLmdbWord(bytes + kLightmapRecordBuiltStamp) : 0;
}

bool LightmapDatabase::GetOptionA(uint32_t record) const
{
    const uint8_t* bytes = RecordAt(record);
    return bytes != nullptr && (ReadLmdbWord(bytes + kLightmapRecordFlags) & kLightmapFlagOptionA) != 0;
}

bool LightmapDatabase::GetOptionB(uint32_t record) const
{
    const uint8_t* bytes = RecordAt(record);
    return bytes != nullptr && (ReadLmdbWord(bytes + kLightmapRecordFlags) & kLightmapFlagOptionB) != 0;
}

uint32_t LightmapDatabase::GetLevel(uint32_t record) const
{
    const uint8_t* bytes = RecordAt(record);
    return bytes != nullptr
               ? (ReadLmdbWord(bytes + kLightmapRecordFlags) >> kLightmapLevelShift) & kLightmapLevelMask
               : 0;
}

bool LightmapDatabase::IsStale(uint32_t record) const
{
    const uint8_t* bytes = RecordAt(record);
    return bytes == nullptr || (ReadLmdbWord(bytes + kLightmapRecordFlags) & kLightmapFlagStale) != 0;
}

void LightmapDatabase::MarkStale(uint32_t record)
{
    uint8_t* bytes = RecordAt(record);
    if (bytes == nullptr)
        return;
    const uint32_t flags = ReadLmdbWord(bytes + kLightmapRecordFlags);
    if ((flags & kLightmapFlagStale) != 0)
        return;
    WriteLmdbWord(bytes + kLightmapRecordFlags, flags | kLightmapFlagStale);
    MarkRecordsChanged();
}

void LightmapDatabase::ClearStale(uint32_t record)
{
    uint8_t* bytes = RecordAt(record);
    if (bytes == nullptr)
        return;
    const uint32_t flags = ReadLmdbWord(bytes + kLightmapRecordFlags);
    if ((flags & kLightmapFlagStale) == 0)
        return;
    WriteLmdbWord(bytes + kLightmapRecordFlags, flags & ~kLightmapFlagStale);
    MarkRecordsChanged();
}

uint32_t LightmapDatabase::MarkBuilt(uint32_t record, bool optionA, bool optionB, uint32_t level)
{
    uint8_t* bytes = RecordAt(record);
    if (bytes == nullptr)
        return 0;
    const uint32_t entry = ReadLmdbWord(bytes + kLightmapRecordEntry);
    if (entry != kLightmapCellEntry)
        std::memcpy(bytes + kLightmapRecordDigest, GetEntryDigest(entry), kLightmapDigestSize);
    const uint32_t buildCount = ReadLmdbWord(bytes + kLightmapRecordBuildCount) + 1;
    WriteLmdbWord(bytes + kLightmapRecordBuildCount, buildCount);
    // The level is stored unmasked, as built records always were; only bits 3-6 are read back.
    const uint32_t flags = (optionA ? kLightmapFlagOptionA : 0) | (optionB ? kLightmapFlagOptionB : 0) |
                           (level << kLightmapLevelShift);
    WriteLmdbWord(bytes + kLightmapRecordFlags, flags);
    WriteLmdbWord(bytes + kLightmapRecordBuiltStamp, stamp);
    MarkRecordsChanged();
    return buildCount;
}

const uint8_t* LightmapDatabase::GetRecordDigest(uint32_t record) const
{
    const uint8_t* bytes = RecordAt(record);
    if (bytes == nullptr || ReadLmdbWord(bytes + kLightmapRecordEntry) == kLightmapCellEntry)
        return ZeroDigest();
    return bytes + kLightmapRecordDigest;
}

void LightmapDatabase::MarkChanged()
{
    if (changed || !(changeTimeout > 0.0f))
        return;
    changed = true;
    changedTime = GetService<IClock>().WallMs() / 1000;
}

void LightmapDatabase::MarkRecordsChanged()
{
    if (recordsChanged || !(changeTimeout > 0.0f))
        return;
    recordsChanged = true;
    recordsChangedTime = GetService<IClock>().WallMs() / 1000;
}

const uint8_t* LightmapDatabase::ZeroDigest()
{
    return kLightmapZeroDigest;
}

bool LightmapDatabase::IsZeroDigest(const uint8_t* digest)
{
    return std::memcmp(digest, kLightmapZeroDigest, kLightmapDigestSize) == 0;
}

bool CreateLightmapDatabase()
{
    if (s_lightmapDatabase == nullptr)
        s_lightmapDatabase = new (std::nothrow) LightmapDatabase();
    return s_lightmapDatabase != nullptr;
}

LightmapDatabase* GetLightmapDatabase()
{
    return s_lightmapDatabase;
}

bool HasLightmapDatabase()
{
    return s_lightmapDatabase != nullptr;
}

void DestroyLightmapDatabase()
{
    delete s_lightmapDatabase;
    s_lightmapDatabase = nullptr;
}

} // namespace tessmor
