// Fuzz target: scene files holding geometry (shapes, triangle lists, strips, dynamic and
// additional data, object groups, skins and their partitions) loaded from memory; every loaded
// geometry has its triangles walked and its normals computed, node trees are updated, skinned
// geometry is deformed and partitioned, and the graph is saved back.
#include "engine/core/NiGeometry.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSkinData.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiTriBasedGeom.h"
#include "engine/core/NiTriBasedGeomData.h"
#include "engine/scene/NiSwitchNode.h"
#include "fuzz/SceneFileFuzz.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
void Exercise(NiObject* object)
{
    auto* data = NiDynamicCast(NiTriBasedGeomData, object);
    if (auto* geometry = NiDynamicCast(NiGeometry, object))
    {
        data = NiDynamicCast(NiTriBasedGeomData, static_cast<NiGeometryData*>(geometry->GetModelData()));
        if (auto* triangles = NiDynamicCast(NiTriBasedGeom, object))
        {
            for (uint32_t t = 0; t < triangles->GetTriangleCount() && t < 4096; ++t)
            {
                NiPoint3* p0 = nullptr;
                NiPoint3* p1 = nullptr;
                NiPoint3* p2 = nullptr;
                triangles->GetTriangleVertices(static_cast<uint16_t>(t), p0, p1, p2);
            }
        }
        geometry->Update(0.0f);
    }
    if (data != nullptr)
    {
        uint32_t sum = 0;
        for (uint32_t t = 0; t < data->GetTriangleCount() && t < 4096; ++t)
        {
            uint16_t i0 = 0;
            uint16_t i1 = 0;
            uint16_t i2 = 0;
            data->GetTriangleIndices(static_cast<uint16_t>(t), i0, i1, i2);
            sum += i0 + i1 + i2;
        }
        (void)sum;
        data->CalculateNormals();
    }
}

void ExerciseSkins(NiObject* object, int depth)
{
    if (depth > 32)
    {
        return;
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        if (depth == 0)
        {
            node->Update(0.0f);
            node->UpdateNodeBound();
        }
        if (auto* switchNode = NiDynamicCast(NiSwitchNode, object))
        {
            switchNode->PrepareVisibleChild();
        }
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            ExerciseSkins(node->GetAt(i), depth + 1);
        }
        return;
    }
    auto* geometry = NiDynamicCast(NiGeometry, object);
    NiSkinInstance* skin = geometry != nullptr ? geometry->GetSkinInstance() : nullptr;
    auto* data = geometry != nullptr ? NiDynamicCast(NiTriBasedGeomData,
                                                     static_cast<NiGeometryData*>(geometry->GetModelData()))
                                     : nullptr;
    if (skin == nullptr || data == nullptr || data->GetVertices() == nullptr)
    {
        return;
    }
    const uint32_t n = data->GetVertexCount();
    std::vector<NiPoint3> out(3 * static_cast<size_t>(n) + 1);
    std::vector<NiPoint3> nbt(3 * static_cast<size_t>(n) + 1);
    NiSkinInstance::DeformVertices(out.data(), nbt.data(), skin, data->GetVertices(), n, out.data() + n,
                                   out.data() + 2 * static_cast<size_t>(n),
                                   out.data() + 2 * static_cast<size_t>(n), 12);
    if (skin->GetSkinData() != nullptr && skin->GetSkinData()->GetBoneCount() < 64)
    {
        NiSkinPartitionPtr partition = new NiSkinPartition;
        if (partition->MakePartitions(data, skin->GetSkinData(), 4, true))
        {
            partition->MergePartitions(32, 4);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSceneFile(data, size,
                         [](NiObject* object)
                         {
                             Exercise(object);
                             ExerciseSkins(object, 0);
                         });
}
