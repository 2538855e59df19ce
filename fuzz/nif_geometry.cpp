// Fuzz target: scene files holding geometry (shapes, triangle lists, strips, dynamic and
// additional data, object groups) loaded from memory; every loaded geometry has its triangles
// walked and its normals computed, and the graph is saved back.
#include "engine/core/NiGeometry.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriBasedGeom.h"
#include "engine/core/NiTriBasedGeomData.h"
#include "engine/scene/NiSceneLibrary.h"

#include <cstddef>
#include <cstdint>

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = []
    {
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
        return true;
    }();
    (void)started;
    if (size > 0x7FFFFFFF)
    {
        return 0;
    }
    NiStream stream;
    if (!stream.Load(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size)))
    {
        return 0;
    }
    NiStream writer;
    for (uint32_t i = 0; i < stream.GetObjectCount(); ++i)
    {
        Exercise(stream.GetObjectAt(i));
        writer.InsertObject(stream.GetObjectAt(i));
    }
    char* buffer = nullptr;
    uint32_t written = 0;
    writer.Save(buffer, written);
    NiFree(buffer);
    return 0;
}
