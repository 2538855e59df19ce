// Region build records and the distant-scene operations.
#include "tools/assetdb/zones/RegionBuilds.h"

#include "assetdb/database/Database.h"
#include "assetdb/database/SortedIndex.h"
#include "assetdb/database/SourceKinds.h"
#include "core/threads/CriticalSection.h"
#include "engine/core/NiFixedString.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/core/NiTriShape.h"
#include "files/assets/FileLoadJobRequest.h"
#include "files/fs/CorvInputFile.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "tools/assetdb/character/FixturePreparation.h"

#include <cstdio>

namespace tessmor
{
namespace
{
constexpr uint32_t kRegionDependencyOffset = 32;

int32_t RegionNumberAt(const CorvAssets::Database& db, int32_t index)
{
    const uint8_t* record = db.regions.Get(index);
    return record != nullptr ? RegionNumberOf(record) : 0;
}

int CompareRegionNumbers(int32_t a, int32_t b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}
} // namespace

int32_t RegionNumberOf(const uint8_t* record)
{
    return static_cast<int32_t>(ReadRecordWord(record, kRegionNumberWord));
}

void AddRegion(CorvAssets::Database& db, int32_t regionNumber)
{
    const int32_t found = FindInLazyIndex(
        db.regionOrder, db.regions.Count(),
        [&db](int32_t a, int32_t b) { return RegionNumberAt(db, a) < RegionNumberAt(db, b); },
        [&db, regionNumber](int32_t i) { return CompareRegionNumbers(regionNumber, RegionNumberAt(db, i)); });
    if (found >= 0)
        return;

    char name[40];
    std::snprintf(name, sizeof name, "region%03d", regionNumber);
    const int source = db.GetSourceIndex(name, false, CorvAssets::kKindZones, 0, "layout");
    if (source < 0)
        return;
    auto* record = new uint8_t[kRegionRecordSize]();
    WriteRecordWord(record, 0, 1);
    WriteRecordWord(record, 1, 1);
    WriteRecordWord(record, kRegionDependencyWord, kRegionDependencyOffset);
    WriteRecordWord(record, kRegionNumberWord, static_cast<uint32_t>(regionNumber));
    WriteRecordWord(record, 4, UINT32_MAX);
    WriteRecordWord(record, 5, UINT32_MAX);
    DependencyEntry::Clear(record + kRegionDependencyOffset);
    WriteRecordWord(record + kRegionDependencyOffset, 0, static_cast<uint32_t>(source));
    AppendRegion(db, record);
}

uint8_t* GetRegion(CorvAssets::Database& db, int32_t index)
{
    return db.regions.Get(index);
}

uint32_t GetRegionCount(CorvAssets::Database& db)
{
    return db.regions.Count();
}

int32_t AppendRegion(CorvAssets::Database& db, uint8_t* record)
{
    return db.AppendRecord(db.regions, record);
}

bool GetRegionFileName(CorvAssets::Database& db, int32_t index, char* out)
{
    out[0] = '\0';
    const uint8_t* record = GetRegion(db, index);
    if (record == nullptr)
        return false;
    std::snprintf(out, kRegionFileNameCapacity, "%sregions/0.%d.distant.nif",
                  db.GetDerivedFolder(CorvAssets::kDerivedRegions), RegionNumberOf(record));
    return true;
}

void RequestRegionFile(CorvAssets::Database& db, FileLoadJobRequest* request, int32_t index)
{
    if (request == nullptr)
        return;
    request->SetScheduling(kRegionRequestJobType, kRegionRequestPriority);
    {
        CriticalSectionLock guard(db.lock);
        char name[kRegionFileNameCapacity];
        if (GetRegionFileName(db, index, name))
        {
            db.SubmitFileRequest(request, name);
            return;
        }
    }
    // Nothing to load: the base completion only runs the request's completion callback.
    request->JobRequest::OnComplete();
}

std::unique_ptr<CorvInputFile>& LoadRegionFile(CorvAssets::Database& db, int32_t index,
                                               std::unique_ptr<CorvInputFile>& out)
{
    FileLoadJobRequest request(kRegionRequestJobType, kRegionRequestPriority);
    RequestRegionFile(db, &request, index);
    CorvAssets::Database::WaitForFileRequest(&request);
    request.TakeFile(out);
    return out;
}

bool RegionNeedsUpdating(CorvAssets::Database& /*db*/, int32_t /*index*/)
{
    return false;
}

bool RebuildRegion(CorvAssets::Database& /*db*/, int32_t /*index*/)
{
    return false;
}

NiAVObject* FindFarDrawObject(NiAVObject* object)
{
    if (object == nullptr)
        return nullptr;
    if (NameStartsWith(object, "fardraw"))
        return object;
    auto* node = NiDynamicCast(NiNode, object);
    if (node == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
    {
        if (NiAVObject* found = FindFarDrawObject(node->GetAt(i)))
            return found;
    }
    return nullptr;
}

void AttachDistantGeometry(NiNode* parent, NiAVObject* object, int32_t zone, int32_t id)
{
    if (parent == nullptr || object == nullptr)
        return;
    if (NiIsKindOfClass(NiTriShape, object))
    {
        char name[200];
        const char* old = object->GetName();
        if (old != nullptr && old[0] != '\0')
            std::snprintf(name, sizeof name, "zone %d id %d (%s)", zone, id, old);
        else
            std::snprintf(name, sizeof name, "zone %d id %d", zone, id);
        object->SetName(NiFixedString(name));
        NiShaderFactory* factory = NiShaderFactory::GetInstance();
        if (NiShader* shader =
                factory != nullptr ? factory->RetrieveShader("CorvelColorShader", 0, true) : nullptr)
            ApplyShaderToSceneTree(object, shader);
        object->DetachAllProperties();
        parent->AttachChild(object, true);
        return;
    }
    auto* node = NiDynamicCast(NiNode, object);
    if (node == nullptr)
        return;
    // Shapes leave the node as they are attached elsewhere: the slots are walked as they were.
    const uint32_t count = node->GetArrayCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        NiAVObjectPtr child = node->GetAt(i);
        AttachDistantGeometry(parent, child, zone, id);
    }
}
} // namespace tessmor
