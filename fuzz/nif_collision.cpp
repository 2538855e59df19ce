// Fuzz target: scene files with collision data: every object's collision data is brought into
// world space, its triangles read through the vertex cache, and its volume tested against every
// other object's volume and triangles, still and moving.
#include "engine/collision/NiBoundingVolume.h"
#include "engine/collision/NiBoundingVolumeTests.h"
#include "engine/collision/NiCollisionData.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiNode.h"
#include "fuzz/SceneFileFuzz.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
void Gather(NiAVObject* object, std::vector<NiCollisionData*>& found, uint32_t depth)
{
    if (object == nullptr || depth > 64)
    {
        return;
    }
    if (auto* data = NiDynamicCast(NiCollisionData, object->GetCollisionObject()))
    {
        found.push_back(data);
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            Gather(node->GetAt(i), found, depth + 1);
        }
    }
}

void Exercise(NiObject* object)
{
    NiAVObject* root = NiDynamicCast(NiAVObject, object);
    if (root == nullptr)
    {
        return;
    }
    root->Update(0.0f);
    std::vector<NiCollisionData*> found;
    Gather(root, found, 0);
    for (NiCollisionData* data : found)
    {
        data->UpdateWorldData();
        data->CreateWorldVertices();
        data->UpdateWorldVertices();
        data->CreateWorldNormals();
        data->UpdateWorldNormals();
    }
    const NiPoint3 still = NiPoint3::ZERO;
    const NiPoint3 moving(0.5f, -1.0f, 2.0f);
    for (NiCollisionData* a : found)
    {
        const NiBoundingVolume* va = a->GetWorldSpaceABV();
        for (NiCollisionData* b : found)
        {
            const NiBoundingVolume* vb = b->GetWorldSpaceABV();
            if (va != nullptr && vb != nullptr)
            {
                float time = 0.0f;
                NiPoint3 point;
                NiPoint3 na;
                NiPoint3 nb;
                NiBoundingVolumeTests::TestBoundingVolumes(1.0f, *va, still, *vb, moving);
                NiBoundingVolumeTests::FindBoundingVolumes(1.0f, *va, moving, *vb, still, time, point, true,
                                                           na, nb);
            }
            for (uint16_t t = 0; va != nullptr && t < b->GetTriangleCount() && t < 64; ++t)
            {
                NiPoint3* p0 = nullptr;
                NiPoint3* p1 = nullptr;
                NiPoint3* p2 = nullptr;
                if (b->GetWorldTriangle(t, p0, p1, p2))
                {
                    float time = 0.0f;
                    NiPoint3 point;
                    NiPoint3 nv;
                    NiPoint3 nt;
                    NiBoundingVolumeTests::TestVolumeTriangle(1.0f, *va, moving, p0, p1, p2, still);
                    NiBoundingVolumeTests::FindVolumeTriangle(1.0f, *va, moving, p0, p1, p2, still, time,
                                                              point, true, nv, nt);
                }
            }
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSceneFile(data, size, Exercise);
}
