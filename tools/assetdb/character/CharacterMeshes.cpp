// Character mesh records, their derived files and the skinned geometry block accessors.
#include "tools/assetdb/character/CharacterMeshes.h"

#include "assetdb/database/Database.h"
#include "core/text/SafeString.h"
#include "files/assets/FileLoadJobRequest.h"
#include "files/fs/CorvInputFile.h"
#include "tools/assetdb/character/Decals.h"
#include "tools/assetdb/character/RecordSwaps.h"
#include "tools/assetdb/character/XmlReading.h"

namespace tessmor
{
using CorvAssets::Database;

int32_t GetGeometryIndex(Database& db, int32_t source)
{
    if (static_cast<uint32_t>(source) >= db.sources.size())
        return -1;
    CorvAssets::SourceEntry& entry = db.sources[static_cast<size_t>(source)];
    const int32_t cached = entry.record;
    if (static_cast<uint32_t>(cached) < db.characterMeshes.Count())
    {
        const uint8_t* mesh = db.characterMeshes.Get(cached);
        return mesh != nullptr && GetInt32(mesh) == source ? cached : -1;
    }
    auto* record = new uint8_t[kCharacterMeshRecordSize]();
    PutInt32(record, source);
    PutInt32(record + 16, -1);
    entry.record = static_cast<int32_t>(db.characterMeshes.Count());
    return AppendCharacterMesh(db, record);
}

int32_t GetGeometryIndexByName(Database& db, const char* name, bool create)
{
    return GetGeometryIndex(db, db.GetSourceIndex(name, create, CorvAssets::kKindFigures, 0, "nif"));
}

uint8_t* GetCharacterMesh(Database& db, int32_t index)
{
    return db.characterMeshes.Get(index);
}

int32_t GetCharacterMeshSource(Database& db, int32_t index)
{
    const uint8_t* record = db.characterMeshes.Get(index);
    return record != nullptr ? GetInt32(record) : -1;
}

bool GetCharacterMeshFileName(Database& db, int32_t index, char* name)
{
    name[0] = 0;
    const uint8_t* record = db.characterMeshes.Get(index);
    if (record == nullptr)
        return false;
    char stem[Database::kSourceStemSize];
    if (!db.FormatSourceStem(GetInt32(record), stem))
        return false;
    SafeFormat(name, kDerivedNameSize, "%scharmesh/%s.geom",
               db.GetDerivedFolder(CorvAssets::kDerivedCharacterMeshes), stem);
    return true;
}

void RequestCharacterMeshFile(Database& db, FileLoadJobRequest* request, int32_t index)
{
    if (request == nullptr)
        return;
    request->SetScheduling(kCharacterMeshRequestJobType, kDerivedRequestPriority);
    char name[kDerivedNameSize];
    GetCharacterMeshFileName(db, index, name);
    db.SubmitFileRequest(request, name);
}

std::unique_ptr<CorvInputFile> OpenCharacterMeshFile(Database& db, int32_t index)
{
    FileLoadJobRequest request(kCharacterMeshRequestJobType, kDerivedRequestPriority);
    RequestCharacterMeshFile(db, &request, index);
    Database::WaitForFileRequest(&request);
    std::unique_ptr<CorvInputFile> file;
    request.TakeFile(file);
    return file;
}

bool DiscardCharacterMeshFile(Database& /*db*/, int32_t /*index*/, std::unique_ptr<CorvInputFile> file,
                              int32_t /*a*/, int32_t /*b*/, int32_t /*c*/)
{
    file.reset();
    return false;
}

bool CharacterMeshNeedsUpdating(Database& /*db*/, int32_t /*index*/)
{
    return false;
}

bool RebuildCharacterMesh(Database& /*db*/, int32_t /*index*/)
{
    return false;
}

void SwapCharacterMeshRecord(uint8_t* record)
{
    for (uint32_t offset = 0; offset < kCharacterMeshRecordSize; offset += 4)
        SwapInt32At(record + offset);
}

int32_t AppendCharacterMesh(Database& db, uint8_t* record)
{
    return db.AppendRecord(db.characterMeshes, record);
}

uint8_t* GetSkinnedGeometryBones(uint8_t* block)
{
    return block + GetInt32(block + 20);
}

uint8_t* GetSkinnedGeometryBone(uint8_t* block, int32_t bone)
{
    return GetSkinnedGeometryBones(block) + 108 * static_cast<ptrdiff_t>(bone);
}

uint8_t* GetSkinnedGeometryMeshes(uint8_t* block)
{
    return block + GetInt32(block + 28);
}

uint8_t* GetSkinnedGeometryMesh(uint8_t* block, int32_t mesh)
{
    return GetSkinnedGeometryMeshes(block) + 32 * static_cast<ptrdiff_t>(mesh);
}

uint8_t* GetMeshVertices(uint8_t* mesh)
{
    return mesh + GetInt32(mesh + 4);
}

uint8_t* GetMeshIndices(uint8_t* mesh)
{
    return mesh + GetInt32(mesh + 12);
}

uint8_t* GetWeightListEntries(uint8_t* weightList)
{
    return weightList + GetInt32(weightList + 4);
}
} // namespace tessmor
