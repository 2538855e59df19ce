// The database's lightmap records and the helpers of lightmap pages.
#include "tools/assetdb/zones/LightmapRecords.h"

#include "assetdb/database/Database.h"
#include "files/assets/FileLoadJobRequest.h"
#include "files/fs/CorvInputFile.h"

#include <cstdio>
#include <cstring>

namespace tessmor
{
namespace
{
constexpr uint8_t kLightmapSourceKind = CorvAssets::kKindLightmaps;
constexpr const char* kLightmapSourceExtension = "lmin";

uint16_t LightmapPageHalf(const uint8_t* page, size_t offset)
{
    return static_cast<uint16_t>(page[offset] | page[offset + 1] << 8);
}

bool IsPowerOfTwoSide(uint16_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}
} // namespace

int32_t GetLightmapIndex(CorvAssets::Database& db, bool create, uint16_t zone, const char* name)
{
    const int source = db.GetSourceIndex(name, create, kLightmapSourceKind, zone, kLightmapSourceExtension);
    if (source < 0)
        return -1;
    CorvAssets::SourceEntry& entry = db.sources[static_cast<size_t>(source)];
    if (entry.record >= 0)
        return entry.record;
    auto* record = new uint8_t[kLightmapRecordSize]();
    DependencyEntry::Clear(record + kLightmapDependencyOffset);
    WriteRecordWord(record + kLightmapDependencyOffset, 0, static_cast<uint32_t>(source));
    WriteRecordWord(record + kLightmapLastOffset, 0, UINT32_MAX);
    entry.record = static_cast<int32_t>(db.lightmaps.Count());
    AppendLightmap(db, record);
    return entry.record;
}

uint8_t* GetLightmap(CorvAssets::Database& db, int32_t index)
{
    return db.lightmaps.Get(index);
}

uint32_t GetLightmapCount(const CorvAssets::Database& db)
{
    return db.lightmaps.Count();
}

int32_t AppendLightmap(CorvAssets::Database& db, uint8_t* record)
{
    return db.AppendRecord(db.lightmaps, record);
}

void CopyLightmapRecord(uint8_t* destination, const uint8_t* source)
{
    std::memcpy(destination, source, kLightmapRecordSize);
}

int32_t LightmapSource(const uint8_t* record)
{
    return static_cast<int32_t>(ReadRecordWord(record + kLightmapDependencyOffset, 0));
}

bool GetLightmapFileName(CorvAssets::Database& db, int32_t index, char* out, size_t capacity)
{
    if (out == nullptr || capacity == 0)
        return false;
    out[0] = '\0';
    const uint8_t* record = db.lightmaps.Get(index);
    if (record == nullptr)
        return false;
    char stem[CorvAssets::Database::kSourceStemSize] = {};
    if (!db.FormatSourceStem(LightmapSource(record), stem))
        return false;
    std::snprintf(out, capacity, "%slightmaps/%s.lmp", db.GetDerivedFolder(CorvAssets::kDerivedLightmaps),
                  stem);
    return true;
}

void RequestLightmapFile(int32_t index, FileLoadJobRequest* request, CorvAssets::Database& db)
{
    if (request == nullptr)
        return;
    request->SetScheduling(kLightmapRequestJobType, kLightmapRequestPriority);
    char name[kLightmapFileNameCapacity];
    if (GetLightmapFileName(db, index, name))
    {
        db.SubmitFileRequest(request, name);
        return;
    }
    // Nothing to load: the base completion only runs the request's completion callback.
    request->JobRequest::OnComplete();
}

std::unique_ptr<CorvInputFile>& LoadLightmapFile(CorvAssets::Database& db, int32_t index,
                                                 std::unique_ptr<CorvInputFile>& out)
{
    FileLoadJobRequest request(kLightmapRequestJobType, kLightmapRequestPriority);
    RequestLightmapFile(index, &request, db);
    CorvAssets::Database::WaitForFileRequest(&request);
    request.TakeFile(out);
    return out;
}

bool LightmapNeedsUpdating(CorvAssets::Database& /*db*/, int32_t /*index*/)
{
    return false;
}

bool RebuildLightmap(CorvAssets::Database& /*db*/, int32_t /*index*/)
{
    return false;
}

void SwapLightmapRecord(uint8_t* record)
{
    CorvAssets::SwapWords(record + kLightmapDependencyOffset, DependencyEntry::kSize / 4);
    SwapLightmapWord(record);
}

void SwapLightmapWord(uint8_t* record)
{
    CorvAssets::SwapWords(record + kLightmapWordOffset, 1);
}

bool AgreePageSize(const uint8_t* page, LightmapPageSize& chosen, uint32_t first, uint32_t second)
{
    if (ReadRecordWord(page, 2) != first || ReadRecordWord(page, 3) != second)
        return false;
    const uint16_t width = LightmapPageHalf(page, 16);
    const uint16_t height = LightmapPageHalf(page, 18);
    if (chosen.width == 0 && chosen.height == 0)
    {
        if (!IsPowerOfTwoSide(width) || !IsPowerOfTwoSide(height))
            return false;
        chosen.width = width;
        chosen.height = height;
        return true;
    }
    return chosen.width == width && chosen.height == height;
}

uint8_t ChannelToByte(float x)
{
    const float scaled = x * 255.0f + 0.5f;
    // Negative and NaN both fail this test; the integer part of anything below 1 is 0 after the
    // clamp either way.
    if (!(scaled >= 1.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint8_t>(scaled);
}

} // namespace tessmor
