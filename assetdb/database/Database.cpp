// The database object: loading "tessmor.db", checking and attaching its image, the string
// pool, the derived-file folders and the process-wide instance.
#include "assetdb/database/Database.h"

#include "assetdb/database/SortedIndex.h"
#include "assetdb/database/SourceKeyIndex.h"
#include "core/text/SafeString.h"
#include "core/text/StringCompare.h"
#include "files/assets/FileLoadJobRequest.h"
#include "files/fs/FileSystem.h"
#include "files/fs/FileView.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace CorvAssets
{
namespace
{
struct FixedTable
{
    int descriptor;
    uint32_t stride;
    int sourceWord; // -1: no source link
    RecordTable Database::*table;
};

// In the order they are attached.
constexpr FixedTable kFixedTables[] = {
    {kDescCharacterArts, 72, 0, &Database::characterArts},
    {kDescFigureParts, 48, 0, &Database::figureParts},
    {kDescArtSwitches, 164, 1, &Database::artSwitches},
    {kDescCharacterMeshes, 20, 0, &Database::characterMeshes},
    {kDescDecals, 60, -1, &Database::decals},
    {kDescTextures, 60, 0, &Database::textures},
    {kDescTexturePairs, 60, -1, &Database::texturePairs},
    {kDescFixtures, 56, 0, &Database::fixtures},
    {kDescLightmaps, 40, 5, &Database::lightmaps},
    {kDescPatches, 12, -1, &Database::patches},
    {kDescRegions, 32, -1, &Database::regions},
};

struct SelfSizedTable
{
    int descriptor;
    uint32_t minimumSize;
    RecordTable Database::*table;
};

constexpr SelfSizedTable kSelfSizedTables[] = {
    {kDescSkyDomes, kMinSkyDomeSize, &Database::skyDomes},
    {kDescSkyLights, kMinSkyLightSize, &Database::skyLights},
    {kDescSkySchedules, kMinSkySchedulesSize, &Database::skySchedules},
};

constexpr uint32_t kNoSource = 0xFFFFFFFFu;
// How many records ahead the checking pass asks for memory: far enough for a record to arrive
// from main memory while those before it are checked.
constexpr uint32_t kSkyFetchAhead = 32;
constexpr uint32_t kFixedFetchAhead = 32;
constexpr uint32_t kKeyFetchAhead = 16;
constexpr uint32_t kPairFetchAhead = 64;

std::mutex s_globalLock;
std::atomic<Database*> s_database{nullptr};

uint32_t HeaderWord(const uint8_t* image, uint32_t offset)
{
    return ReadRecordWord(image + offset, 0);
}

// A table's records lie inside the image: from its offset, count records of the stride.
bool FitsInImage(uint64_t offset, uint64_t count, uint64_t stride, uint64_t size)
{
    return count == 0 || (offset <= size && count * stride <= size - offset);
}
} // namespace

uint32_t DescriptorStride(int descriptor)
{
    for (const FixedTable& table : kFixedTables)
    {
        if (table.descriptor == descriptor)
            return table.stride;
    }
    return 0;
}

Database::Database() = default;

Database::~Database()
{
    if (regionLoader != nullptr && regionLoaderDeleter != nullptr)
        regionLoaderDeleter(regionLoader);
    regionLoader = nullptr;
    ReleaseContent();
}

void Database::ReleaseContent()
{
    for (const FixedTable& table : kFixedTables)
        (this->*table.table).ReleaseOwned(image, imageEnd);
    for (const SelfSizedTable& table : kSelfSizedTables)
        (this->*table.table).ReleaseOwned(image, imageEnd);
    skyPosts.ReleaseOwned(image, imageEnd);
    for (SourceEntry& entry : sources)
    {
        if (entry.key != nullptr && !IsInImage(entry.key))
            delete[] entry.key;
    }
    sources.clear();
    sourceIndexByKey.Clear();
    for (char* text : strings)
    {
        if (text != nullptr && !IsInImage(text))
            StrFree(text);
    }
    strings.clear();
    stringOrder.clear();
    for (char* folder : sourceFolders)
        StrFree(folder);
    sourceFolders.clear();
    decalOrder.clear();
    patchOrder.clear();
    regionOrder.clear();
    texturePairIndex.Clear();
    m_imageBytes.Reset();
    image = nullptr;
    imageEnd = nullptr;
}

bool Database::Load()
{
    SetBaseFolder();
    const std::string name = baseFolder + "tessmor.db";
    // The file is used in place: an entry stored unpacked is mapped rather than copied.
    FileView file;
    if (!FileSystem::OpenFileView(name.c_str(), FileSystem::kLookupDefault, file) ||
        file.GetSize() < kDatabaseHeaderSize)
        return FinishEmpty();
    return LoadImage(std::move(file));
}

bool Database::LoadFromMemory(uint8_t* buffer, uint32_t size, bool fileFromDisk, bool fileFromPackage)
{
    return LoadImage(FileView(buffer, size, fileFromDisk, fileFromPackage));
}

bool Database::LoadImage(FileView file)
{
    SetBaseFolder();
    if (image != nullptr)
        ReleaseContent(); // a database holds one image
    if (file.GetData() == nullptr || file.GetSize() < kDatabaseHeaderSize)
        return FinishEmpty();
    const uint8_t* bytes = file.GetData();
    const uint32_t size = file.GetSize();
    fromDisk = file.IsDiskFile();
    packed = file.IsArchiveFile();
    const char* prefix = packed ? "Packed" : "Raw";
    const uint32_t totalSize = HeaderWord(bytes, 8);
    const uint32_t version = HeaderWord(bytes, 4);
    bool usable = false;
    if (HeaderWord(bytes, 0) != kDatabaseMagic)
        SafeFormat(m_diagnostic, sizeof(m_diagnostic), "%s asset database is invalid.", prefix);
    else if (totalSize != size)
        SafeFormat(m_diagnostic, sizeof(m_diagnostic), "%s database is wrong size. Expected %d, file was %d.",
                   prefix, static_cast<int>(totalSize), static_cast<int>(size));
    else if (version != kDatabaseVersion)
        SafeFormat(m_diagnostic, sizeof(m_diagnostic), "%s database v%d not loadable by code v%d.", prefix,
                   static_cast<int>(version), static_cast<int>(kDatabaseVersion));
    else
        usable = true;
    if (usable)
    {
        image = file.GetData();
        if (Attach())
        {
            m_imageBytes = std::move(file);
            return true;
        }
        image = nullptr;
        imageEnd = nullptr;
        SafeFormat(m_diagnostic, sizeof(m_diagnostic), "%s asset database is invalid.", prefix);
    }
    file.Reset();
    return FinishEmpty();
}

bool Database::FinishEmpty()
{
    CreateEmpty();
    char missing[256] = {};
    for (int kind = 1; kind < kSourceKindCount; ++kind)
    {
        if (kindFound[kind] != 0)
            continue;
        if (missing[0] != 0)
            SafeStrCat(missing, sizeof(missing), " or ");
        SafeStrCat(missing, sizeof(missing), KindSingularName(kind));
    }
    if (missing[0] != 0)
        SafeFormat(m_diagnostic, sizeof(m_diagnostic), "No source data for %s. They'll be missing.", missing);
    SetBaseFolder();
    return false;
}

void Database::CreateEmpty()
{
    if (image != nullptr)
        ReleaseContent();
    auto* header = static_cast<uint8_t*>(FileSystem::AllocateBuffer(kDatabaseHeaderSize, "EmptyDBHeader"));
    fromDisk = false;
    packed = false;
    baseFolder.clear();
    if (header == nullptr)
        return;
    std::memset(header, 0, kDatabaseHeaderSize);
    WriteRecordWord(header, 0, kDatabaseMagic);
    WriteRecordWord(header, 1, kDatabaseVersion);
    WriteRecordWord(header, 2, kDatabaseHeaderSize);
    m_imageBytes = FileView(header, kDatabaseHeaderSize, false, false);
    image = header;
    Attach();
}

bool Database::Attach()
{
    if (image == nullptr)
        return false;
    const uint32_t size = HeaderWord(image, 8);
    if (size < kDatabaseHeaderSize)
        return false;
    CriticalSectionLock guard(lock);
    imageEnd = image + size;
    // One pass that checks as it attaches, so that each record is read once; any fault in the
    // image takes back everything attached.
    if (AttachChecked(size))
        return true;
    DetachAll();
    imageEnd = nullptr;
    return false;
}

void Database::DetachAll()
{
    for (const FixedTable& table : kFixedTables)
        (this->*table.table).ReleaseOwned(image, imageEnd);
    for (const SelfSizedTable& table : kSelfSizedTables)
        (this->*table.table).ReleaseOwned(image, imageEnd);
    sources.clear();
    sourceIndexByKey.Clear();
    strings.clear();
    decalOrder.clear();
    texturePairIndex.Clear();
}

bool Database::AttachChecked(uint32_t size)
{
    // Bounds come from the image's own size; a key or string must end before the image does.
    const uint32_t sourceCount = DescriptorCountOf(kDescSources);
    uint64_t at = DescriptorOffsetOf(kDescSources);
    if (!FitsInImage(at, sourceCount, kSourceKeyExtraSize, size))
        return false;
    sources.assign(sourceCount, SourceEntry{});
    // Each key is hashed while the scan has its bytes at hand and its name's length known.
    std::vector<uint32_t> keyHashes(sourceCount);
    for (uint32_t j = 0; j < sourceCount; ++j)
    {
        if (at + kSourceKeyExtraSize > size || image[at + 4] >= kSourceKindCount)
            return false;
        const uint8_t* key = image + at;
        const auto* end = static_cast<const uint8_t*>(
            std::memchr(key + kSourceKeyHeadSize, 0, size - (at + kSourceKeyHeadSize)));
        if (end == nullptr || static_cast<uint64_t>(end - image) + 2 > size)
            return false;
        sources[j].key = key;
        keyHashes[j] = HashSourceKey(key, static_cast<size_t>(end - key) - kSourceKeyHeadSize);
        at = static_cast<uint64_t>(end - image) + 2;
    }
    // In file order, so that of two equal keys the first stays. The table does not grow past the
    // reserve, so the slots of the keys ahead can be fetched while the one at hand goes in.
    sourceIndexByKey.Reserve(sourceCount);
    for (uint32_t j = 0; j < sourceCount; ++j)
    {
        if (j + kKeyFetchAhead < sourceCount)
            sourceIndexByKey.FetchSlot(keyHashes[j + kKeyFetchAhead]);
        sourceIndexByKey.InsertHashed(sources[j].key, keyHashes[j], static_cast<int32_t>(j));
    }

    const uint32_t stringCount = DescriptorCountOf(kDescStrings);
    at = DescriptorOffsetOf(kDescStrings);
    if (!FitsInImage(at, stringCount, 1, size))
        return false;
    strings.assign(stringCount, nullptr);
    for (uint32_t k = 0; k < stringCount; ++k)
    {
        const auto* end = static_cast<const uint8_t*>(std::memchr(image + at, 0, size - at));
        if (end == nullptr)
            return false;
        strings[k] = reinterpret_cast<char*>(image + at);
        at = static_cast<uint64_t>(end - image) + 1;
    }

    auto linkSource = [&](uint32_t source, uint32_t j)
    {
        if (source == kNoSource)
            return true;
        if (source >= sourceCount)
            return false;
        sources[source].record = static_cast<int32_t>(j);
        return true;
    };

    for (const FixedTable& table : kFixedTables)
    {
        RecordTable& records = this->*table.table;
        const uint32_t n = DescriptorCountOf(table.descriptor);
        if (!FitsInImage(DescriptorOffsetOf(table.descriptor), n, table.stride, size))
            return false;
        uint8_t* record = n > 0 ? image + DescriptorOffsetOf(table.descriptor) : nullptr;
        uint8_t** entries = records.AttachImageRecords(n);
        for (uint32_t j = 0; j < n; ++j, record += table.stride)
        {
            if (table.sourceWord >= 0 && j + kFixedFetchAhead < n)
                __builtin_prefetch(record + static_cast<size_t>(table.stride) * kFixedFetchAhead);
            entries[j] = record;
            if (table.sourceWord >= 0 &&
                !linkSource(ReadRecordWord(record, static_cast<uint32_t>(table.sourceWord)), j))
                return false;
        }
        if (table.descriptor == kDescTexturePairs)
        {
            // The keys are read in file order, fetched far enough ahead to arrive from main memory
            // while the index takes the ones before them.
            const uint8_t* pairs = entries != nullptr && n > 0 ? entries[0] : nullptr;
            texturePairIndex.Reserve(n);
            texturePairIndex.InsertInOrder(
                n,
                [pairs, n, stride = table.stride](uint32_t j)
                {
                    const uint8_t* pair = pairs + static_cast<size_t>(j) * stride;
                    if (j + kPairFetchAhead < n)
                        __builtin_prefetch(pair + size_t{stride} * kPairFetchAhead);
                    return std::array<uint32_t, 3>{ReadRecordWord(pair, 0), ReadRecordWord(pair, 4),
                                                   ReadRecordWord(pair, 8)};
                });
        }
        if (table.descriptor == kDescDecals)
        {
            decalOrder.resize(n);
            for (uint32_t j = 0; j < n; ++j)
                decalOrder[j] = static_cast<int32_t>(j);
            if (n > 1)
                SortDecalOrder();
        }
    }

    for (const SelfSizedTable& table : kSelfSizedTables)
    {
        RecordTable& records = this->*table.table;
        const uint32_t n = DescriptorCountOf(table.descriptor);
        at = DescriptorOffsetOf(table.descriptor);
        if (!FitsInImage(at, n, table.minimumSize, size))
            return false;
        uint8_t** entries = records.AttachImageRecords(n);
        for (uint32_t j = 0; j < n;)
        {
            if (at + table.minimumSize > size)
                return false;
            uint8_t* record = image + at;
            const uint32_t recordSize = ReadRecordWord(record, kSelfSizeWord);
            if (recordSize < table.minimumSize || recordSize > size - at)
                return false;
            entries[j] = record;
            if (!linkSource(ReadRecordWord(record, 0), j))
                return false;
            at += recordSize;
            ++j;
            // Each record is found through the size of the one before, so the reads would wait on
            // one another. Records of this one's size are walked with that size instead, checked
            // against their own size words: the places no longer wait on the reads, and the
            // records ahead are fetched.
            for (;
                 j < n && recordSize <= size - at && ReadRecordWord(image + at, kSelfSizeWord) == recordSize;
                 ++j, at += recordSize)
            {
                record = image + at;
                if (recordSize <= (size - at) / kSkyFetchAhead)
                    __builtin_prefetch(record + static_cast<size_t>(recordSize) * kSkyFetchAhead);
                entries[j] = record;
                if (!linkSource(ReadRecordWord(record, 0), j))
                    return false;
            }
        }
    }
    return true;
}

void Database::SortDecalOrder()
{
    std::sort(decalOrder.begin(), decalOrder.end(),
              [this](int32_t a, int32_t b) { return DecalOrderLess(decals.Get(a), decals.Get(b)); });
}

void Database::SetBaseFolder()
{
    baseFolder = "assetdb";
    if (baseFolder.size() > 1 && baseFolder.back() != '\\')
        baseFolder += '\\';
}

void Database::SetKindFolder(int kind, const char* path)
{
    if (kind < 0 || kind >= kDerivedKindCount)
        return;
    std::string& folder = kindFolders[kind];
    folder = path != nullptr ? path : "";
    if (folder.size() >= 2 && folder.back() != '\\')
        folder += '\\';
}

const char* Database::GetDerivedFolder(int kind) const
{
    if (kind >= 0 && kind < kDerivedKindCount && !kindFolders[kind].empty())
        return kindFolders[kind].c_str();
    return baseFolder.c_str();
}

int Database::InternString(const char* text)
{
    if (text == nullptr || text[0] == 0)
        return -1;
    CriticalSectionLock guard(lock);
    const int32_t found = FindInLazyIndex(
        stringOrder, static_cast<uint32_t>(strings.size()),
        [this](int32_t a, int32_t b)
        { return StrICompare(strings[static_cast<size_t>(a)], strings[static_cast<size_t>(b)]) < 0; },
        [&](int32_t index) { return StrICompare(text, strings[static_cast<size_t>(index)]); });
    if (found >= 0)
        return found;
    strings.push_back(StrDup(text));
    return static_cast<int>(strings.size() - 1);
}

const char* Database::GetString(int index)
{
    CriticalSectionLock guard(lock);
    return static_cast<uint32_t>(index) < strings.size() ? strings[static_cast<uint32_t>(index)] : nullptr;
}

bool Database::IsInImage(const void* p) const
{
    const auto* bytes = static_cast<const uint8_t*>(p);
    return image != nullptr && bytes >= image && bytes < imageEnd;
}

uint32_t Database::DescriptorCountOf(int descriptor) const
{
    if (image == nullptr || descriptor < 0 || descriptor >= static_cast<int>(kDescriptorCount))
        return 0;
    return HeaderWord(image, 12 + kDescriptorSize * static_cast<uint32_t>(descriptor));
}

uint32_t Database::DescriptorOffsetOf(int descriptor) const
{
    if (image == nullptr || descriptor < 0 || descriptor >= static_cast<int>(kDescriptorCount))
        return 0;
    return HeaderWord(image, 16 + kDescriptorSize * static_cast<uint32_t>(descriptor));
}

uint8_t* Database::GetImageRecord(int descriptor, uint32_t index) const
{
    const uint32_t stride = DescriptorStride(descriptor);
    if (stride == 0 || index >= DescriptorCountOf(descriptor))
        return nullptr;
    return image + DescriptorOffsetOf(descriptor) + static_cast<size_t>(index) * stride;
}

int32_t Database::AppendRecord(RecordTable& table, uint8_t* record)
{
    CriticalSectionLock guard(lock);
    return table.Append(record);
}

int Database::FindTexturePairIndex(int key0, int first, int second) const
{
    if (first < 0 || second < 0)
        return -1;
    return texturePairIndex.Find(static_cast<uint32_t>(key0), static_cast<uint32_t>(first),
                                 static_cast<uint32_t>(second));
}

void Database::OpenDerivedFile(const char* path, std::unique_ptr<CorvInputFile>& handle)
{
    handle = FileSystem::OpenInputFile(path, FileSystem::kLookupArchives);
}

bool Database::DerivedFileExists(const char* path)
{
    return FileSystem::FileExists(path, FileSystem::kLookupArchives);
}

void Database::SubmitFileRequest(FileLoadJobRequest* request, const char* path)
{
    request->SetFileName(path);
    request->SetLookupMode(FileSystem::kLookupArchives);
    request->Submit();
}

void Database::SubmitFileRangeRequest(FileLoadJobRequest* request, int mode, const char* path, int offset,
                                      int length)
{
    if (request == nullptr)
        return;
    // A negative offset from a caller's table loads nothing rather than other bytes.
    request->SetRange(mode, path, offset < 0 ? UINT32_MAX : static_cast<uint32_t>(offset),
                      static_cast<uint32_t>(std::max(length, 0)));
    request->Submit();
}

void Database::WaitForFileRequest(FileLoadJobRequest* request)
{
    if (request != nullptr)
        request->GetJob().Wait();
}

void OpenDatabase()
{
    std::lock_guard guard(s_globalLock);
    if (s_database.load() != nullptr)
        return;
    auto database = std::make_unique<Database>();
    database->Load();
    s_database.store(database.release());
}

void CloseDatabase()
{
    std::lock_guard guard(s_globalLock);
    std::unique_ptr<Database> database(s_database.exchange(nullptr));
}

Database* GetDatabase()
{
    return s_database.load();
}

void SwapWords(void* words, size_t count)
{
    auto* bytes = static_cast<uint8_t*>(words);
    for (size_t i = 0; i < count; ++i, bytes += 4)
    {
        std::swap(bytes[0], bytes[3]);
        std::swap(bytes[1], bytes[2]);
    }
}

void SwapThreeWords(void* words)
{
    SwapWords(words, 3);
}

void SwapSourceSlot(void* slot)
{
    SwapWords(slot, 4);
}

void SwapThreeSourceSlots(void* slots)
{
    SwapWords(slots, 12);
}

void SwapWordBlock39(void* words)
{
    SwapWords(words, 39);
}
} // namespace CorvAssets
