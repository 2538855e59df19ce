// The database's terrain patch records and their sorted index.
#include "tools/assetdb/zones/PatchRecords.h"

#include "assetdb/database/Database.h"
#include "assetdb/database/SortedIndex.h"
#include "core/threads/CriticalSection.h"
#include "files/assets/FileLoadJobRequest.h"
#include "files/fs/CorvInputFile.h"
#include "tools/assetdb/zones/RegionLoader.h"

#include <cstdio>
#include <utility>

namespace tessmor
{
namespace
{
// Zone, then column, then row: every key apart, whatever the column and row.
uint32_t PatchKey(uint16_t zone, uint8_t x, uint8_t y)
{
    return static_cast<uint32_t>(zone) << 16 | static_cast<uint32_t>(x) << 8 | y;
}

uint32_t RecordKey(const uint8_t* record)
{
    return record == nullptr ? 0 : PatchKey(PatchZone(record), PatchColumn(record), PatchRow(record));
}

void ReversePatchField(uint8_t* field, size_t size)
{
    for (size_t i = 0; i < size / 2; ++i)
        std::swap(field[i], field[size - 1 - i]);
}
} // namespace

uint16_t PatchZone(const uint8_t* record)
{
    return static_cast<uint16_t>(record[8] | record[9] << 8);
}

uint8_t PatchColumn(const uint8_t* record)
{
    return record[10];
}

uint8_t PatchRow(const uint8_t* record)
{
    return record[11];
}

uint8_t* PatchDependency(uint8_t* record)
{
    return record + ReadRecordWord(record, 1);
}

void SwapPatchRecord(uint8_t* record, size_t extent)
{
    if (record == nullptr || extent < 12)
        return;
    // A record in the other order holds its leading 1 as 00 01; its offset then reads backwards.
    const bool otherOrder = record[0] == 0 && record[1] == 1;
    uint32_t offset = ReadRecordWord(record, 1);
    if (otherOrder)
        offset = (offset >> 24) | ((offset >> 8) & 0xFF00u) | ((offset << 8) & 0xFF0000u) | (offset << 24);
    ReversePatchField(record, 2);
    ReversePatchField(record + 4, 4);
    ReversePatchField(record + 8, 2);
    if (offset < 12 || offset > extent || extent - offset < DependencyEntry::kSize)
        return;
    for (uint32_t word = 0; word < 4; ++word)
        ReversePatchField(record + offset + 4 * word, 4);
}

int32_t GetPatchIndex(CorvAssets::Database& db, uint16_t zone, uint8_t x, uint8_t y)
{
    const uint32_t key = PatchKey(zone, x, y);
    const int32_t found = FindInLazyIndex(
        db.patchOrder, db.patches.Count(),
        [&db](int32_t a, int32_t b) { return RecordKey(db.patches.Get(a)) < RecordKey(db.patches.Get(b)); },
        [&db, key](int32_t i)
        {
            const uint32_t other = RecordKey(db.patches.Get(i));
            return key < other ? -1 : key > other ? 1 : 0;
        });
    if (found >= 0)
        return found;

    const int source = db.GetSourceIndex("sector", true, CorvAssets::kKindZones, zone, "dat");
    auto* record = new uint8_t[kPatchRecordSize]();
    record[0] = 1;
    record[2] = 15;
    record[3] = 1;
    WriteRecordWord(record, 1, 12);
    record[8] = static_cast<uint8_t>(zone);
    record[9] = static_cast<uint8_t>(zone >> 8);
    record[10] = x;
    record[11] = y;
    DependencyEntry::Clear(record + 12);
    WriteRecordWord(record + 12, 0, static_cast<uint32_t>(source));
    return db.AppendRecord(db.patches, record);
}

uint8_t* GetPatch(CorvAssets::Database& db, int32_t index)
{
    return db.patches.Get(index);
}

bool GetPatchFileName(CorvAssets::Database& db, int32_t index, char* out, size_t capacity)
{
    if (capacity == 0)
        return false;
    out[0] = '\0';
    const uint8_t* record = db.patches.Get(index);
    if (record == nullptr)
        return false;
    std::snprintf(out, capacity, "%spatches/0.%d.%d.%d.patch",
                  db.GetDerivedFolder(CorvAssets::kDerivedPatches), PatchZone(record), PatchColumn(record),
                  PatchRow(record));
    return true;
}

void RequestPatchFile(CorvAssets::Database& db, FileLoadJobRequest* request, int32_t index)
{
    if (request == nullptr)
        return;
    request->SetScheduling(kPatchRequestJobType, kPatchRequestPriority);
    char name[kPatchFileNameCapacity];
    bool named = false;
    {
        // No append may move the table while the path is made from it.
        CriticalSectionLock guard(db.lock);
        named = GetPatchFileName(db, index, name);
    }
    if (named)
    {
        db.SubmitFileRequest(request, name);
        return;
    }
    // Nothing to load: the base completion only runs the request's completion callback.
    request->JobRequest::OnComplete();
}

std::unique_ptr<CorvInputFile>& LoadPatchFile(CorvAssets::Database& db, int32_t index,
                                              std::unique_ptr<CorvInputFile>& out)
{
    FileLoadJobRequest request(kPatchRequestJobType, kPatchRequestPriority);
    RequestPatchFile(db, &request, index);
    CorvAssets::Database::WaitForFileRequest(&request);
    request.TakeFile(out);
    return out;
}

bool PatchNeedsUpdating(CorvAssets::Database& /*db*/, int32_t /*index*/)
{
    return false;
}

bool RebuildIHMPatch(CorvAssets::Database& /*db*/, int32_t /*index*/)
{
    return false;
}

float PatchHeightSample(const PatchCursor& cursor, int32_t x, int32_t y)
{
    if (cursor.region == nullptr)
        return kNoHeight;
    return cursor.region->HeightSample(x + cursor.column * kPatchSamples, y + cursor.row * kPatchSamples);
}

} // namespace tessmor
