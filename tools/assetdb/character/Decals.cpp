// Decal records: names and loads of their derived files, byte order.
#include "tools/assetdb/character/Decals.h"

#include "assetdb/database/Database.h"
#include "core/text/SafeString.h"
#include "files/assets/FileLoadJobRequest.h"
#include "files/fs/CorvInputFile.h"
#include "tools/assetdb/character/RecordSwaps.h"

namespace CorvAssets
{
bool RebuildDecal(Database& /*db*/, int32_t /*index*/)
{
    return false;
}
} // namespace CorvAssets

namespace tessmor
{
using CorvAssets::Database;

uint8_t* GetDecal(Database& db, int32_t index)
{
    return db.decals.Get(index);
}

const char* GetDecalChannelName(uint32_t code)
{
    switch (code)
    {
    case CorvAssets::kDecalDiffuse:
        return "diffuse";
    case CorvAssets::kDecalGlow:
        return "glow";
    case CorvAssets::kDecalMask:
        return "mask";
    case CorvAssets::kDecalNormal:
        return "normal";
    case CorvAssets::kDecalSpecular:
        return "specular";
    case CorvAssets::kDecalTint:
        return "tint";
    default:
        return "";
    }
}

bool GetDecalFileName(Database& db, int32_t index, char* name)
{
    name[0] = 0;
    const uint8_t* record = db.decals.Get(index);
    if (record == nullptr)
        return false;
    char stems[3][Database::kSourceStemSize];
    const uint32_t slotWords[3] = {3, 7, 11};
    for (int slot = 0; slot < 3; ++slot)
        db.FormatSourceStem(static_cast<int32_t>(ReadRecordWord(record, slotWords[slot])), stems[slot]);
    SafeFormat(name, kDerivedNameSize, "%sdecals/%u.%s.%s.%s.%s",
               db.GetDerivedFolder(CorvAssets::kDerivedDecals), static_cast<unsigned>(record[8]), stems[0],
               stems[1], stems[2], GetDecalChannelName(ReadRecordWord(record, 0)));
    return true;
}

void RequestDecalFile(Database& db, FileLoadJobRequest* request, int32_t index)
{
    if (request == nullptr)
        return;
    request->SetScheduling(kDecalRequestJobType, kDerivedRequestPriority);
    char name[kDerivedNameSize];
    if (GetDecalFileName(db, index, name))
    {
        db.SubmitFileRequest(request, name);
        return;
    }
    // Nothing to load: the base completion only runs the request's completion callback.
    request->JobRequest::OnComplete();
}

std::unique_ptr<CorvInputFile> OpenDecalFile(Database& db, int32_t index)
{
    std::unique_ptr<CorvInputFile> file;
    if (static_cast<uint32_t>(index) >= db.decals.Count())
        return file;
    FileLoadJobRequest request(kDecalRequestJobType, kDerivedRequestPriority);
    RequestDecalFile(db, &request, index);
    Database::WaitForFileRequest(&request);
    request.TakeFile(file);
    return file;
}

bool DiscardDecalFile(Database& /*db*/, int32_t /*index*/, std::unique_ptr<CorvInputFile> file, int32_t /*a*/,
                      int32_t /*b*/, int32_t /*c*/)
{
    file.reset();
    return false;
}

bool DecalNeedsUpdating(Database& /*db*/, int32_t /*index*/)
{
    return false;
}

void SwapDecalRecord(uint8_t* record)
{
    ByteSwap32InPlace(reinterpret_cast<uint32_t*>(record));
    SwapInt32InPlace(reinterpret_cast<int32_t*>(record + 4));
    for (uint32_t offset = 12; offset < kDecalRecordSize; offset += 4)
        SwapInt32At(record + offset);
}

int32_t AppendDecal(Database& db, uint8_t* record)
{
    return db.AppendRecord(db.decals, record);
}
} // namespace tessmor
