// Texture records, their derived-file names and reads.
#include "tools/assetdb/zones/TextureRecords.h"

#include "assetdb/database/Database.h"
#include "core/threads/CriticalSection.h"
#include "files/assets/FileLoadJobRequest.h"
#include "files/fs/CorvInputFile.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace tessmor
{
namespace
{
void ReverseBytes(uint8_t* field, size_t size)
{
    for (size_t i = 0; i < size / 2; ++i)
        std::swap(field[i], field[size - 1 - i]);
}

// The path of the request operations, made under the lock so that no append moves the table
// while it is read.
bool LockedTextureFileName(CorvAssets::Database* db, int32_t index, char* path)
{
    CriticalSectionLock guard(db->lock);
    return GetTextureFileName(db, index, path);
}

// A request that cannot be filled only completes: its callback (a deleter hands it back) runs.
void CompleteUnfilled(FileLoadJobRequest* request)
{
    request->JobRequest::OnComplete();
}
} // namespace

int32_t GetTextureIndex(CorvAssets::Database* db, const char* name, bool create, uint8_t kind, uint16_t zone)
{
    if (db == nullptr)
        return -1;
    const int source = db->GetSourceIndex(name, create, kind, zone, "dds");
    if (source < 0)
        return -1;
    CorvAssets::SourceEntry& entry = db->sources[static_cast<size_t>(source)];
    if (entry.record >= 0)
        return entry.record;
    auto* record = new (std::nothrow) uint8_t[kTextureRecordSize];
    if (record == nullptr)
        return entry.record;
    std::memset(record, 0, kTextureRecordSize);
    WriteRecordWord(record, 0, static_cast<uint32_t>(source));
    for (size_t block = 0; block < kTexturePreviewBlocks; ++block)
    {
        uint8_t* colours = record + kTexturePreviewOffset + block * 8;
        colours[0] = colours[2] = static_cast<uint8_t>(kTexturePreviewGrey & 0xFF);
        colours[1] = colours[3] = static_cast<uint8_t>(kTexturePreviewGrey >> 8);
    }
    entry.record = static_cast<int32_t>(db->textures.Count());
    AppendTexture(db, record);
    return entry.record;
}

uint32_t GetTextureCount(const CorvAssets::Database* db)
{
    return db != nullptr ? db->textures.Count() : 0;
}

uint8_t* GetTexture(CorvAssets::Database* db, int32_t index)
{
    return db != nullptr ? db->textures.Get(index) : nullptr;
}

int32_t AppendTexture(CorvAssets::Database* db, uint8_t* record)
{
    return db->AppendRecord(db->textures, record);
}

bool GetTextureFileName(CorvAssets::Database* db, int32_t index, char* out, size_t capacity)
{
    if (out == nullptr || capacity == 0)
        return false;
    out[0] = '\0';
    const uint8_t* record = GetTexture(db, index);
    if (record == nullptr)
        return false;
    char stem[CorvAssets::Database::kSourceStemSize] = {};
    if (!db->FormatSourceStem(static_cast<int>(ReadRecordWord(record, 0)), stem))
        return false;
    std::snprintf(out, capacity, "%stextures/%s.stx", db->GetDerivedFolder(CorvAssets::kDerivedTextures),
                  stem);
    return true;
}

std::unique_ptr<CorvInputFile>& OpenTextureFile(CorvAssets::Database* db, int32_t index,
                                                std::unique_ptr<CorvInputFile>& out)
{
    out.reset();
    if (db == nullptr)
        return out;
    CriticalSectionLock guard(db->lock);
    char path[kTextureFileNameCapacity];
    if (GetTextureFileName(db, index, path))
        db->OpenDerivedFile(path, out);
    return out;
}

void RequestTextureFile(CorvAssets::Database* db, int32_t index, FileLoadJobRequest* request)
{
    if (request == nullptr)
        return;
    char path[kTextureFileNameCapacity];
    if (db != nullptr && LockedTextureFileName(db, index, path))
    {
        db->SubmitFileRequest(request, path);
        return;
    }
    CompleteUnfilled(request);
}

void RequestTextureFileRange(CorvAssets::Database* db, int32_t index, FileLoadJobRequest* request,
                             int32_t offset, int32_t length, int32_t mode)
{
    if (request == nullptr)
        return;
    char path[kTextureFileNameCapacity];
    if (db != nullptr && LockedTextureFileName(db, index, path))
    {
        CorvAssets::Database::SubmitFileRangeRequest(request, mode, path, offset, length);
        return;
    }
    CompleteUnfilled(request);
}

bool TextureNeedsUpdating(CorvAssets::Database* /*db*/, int32_t /*index*/)
{
    return false;
}

bool RebuildTexture(CorvAssets::Database* /*db*/, int32_t /*index*/)
{
    return false;
}

void SwapTextureRecord(uint8_t* record)
{
    if (record == nullptr)
        return;
    for (size_t word = 0; word < 4; ++word)
        ReverseBytes(record + 4 * word, 4);
    ReverseBytes(record + 16, 2);
    ReverseBytes(record + 18, 2);
    ReverseBytes(record + 20, 4);
    ReverseBytes(record + 24, 4);
}

} // namespace tessmor
