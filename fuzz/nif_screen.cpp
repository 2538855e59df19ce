// Fuzz target: scene files holding screen drawing objects (screen elements, screen geometry,
// screen polygons, screen-space cameras) loaded from memory; loaded screen elements have quads
// inserted, edited and removed, screen geometry has its elements walked, and everything is
// saved back.
#include "engine/core/NiScreenElements.h"
#include "engine/scene/NiScreenGeometryData.h"
#include "engine/scene/NiScreenPolygon.h"
#include "fuzz/SceneFileFuzz.h"

#include <cstddef>
#include <cstdint>

namespace
{
void ExerciseElements(NiScreenElementsData& data)
{
    // Existing polygons: every access stays inside the polygon or is refused.
    for (int32_t handle = 0; handle < data.GetMaxPolygons() && handle < 64; ++handle)
    {
        data.SetRectangle(handle, 0.0f, 0.0f, 1.0f, 1.0f);
        data.SetColors(handle, NiColorA(1.0f, 1.0f, 1.0f, 1.0f));
        data.SetTextures(handle, 0.0f, 0.0f, 1.0f, 1.0f);
        data.SetVertex(handle, 2, NiPoint2(0.5f, 0.5f));
        data.SetNormals(handle, NiPoint3(0.0f, 0.0f, 1.0f));
        const uint16_t* indices = data.GetIndices(handle);
        uint32_t sum = 0;
        for (uint32_t i = 0; indices != nullptr && i < 3u * data.GetNumTriangles(handle); ++i)
        {
            sum += indices[i];
        }
        (void)sum;
    }
    const int32_t first = data.Insert();
    const int32_t second = data.Insert();
    data.SetRectangle(second, 0.25f, 0.25f, 0.5f, 0.5f);
    data.Remove(first);
    data.Remove(0);
    data.Insert();
    data.Resize(2.0f, 0.5f);
    data.UpdateBound();
}

void Exercise(NiObject* object)
{
    if (auto* geometry = NiDynamicCast(NiGeometry, object))
    {
        // The shape's data first, then the shape with whatever the data became.
        Exercise(geometry->GetModelData());
        geometry->Update(0.0f);
    }
    else if (auto* data = NiDynamicCast(NiScreenElementsData, object))
    {
        ExerciseElements(*data);
    }
    else if (auto* geometry = NiDynamicCast(NiScreenGeometryData, object))
    {
        float sum = 0.0f;
        for (uint32_t e = 0; e < geometry->GetElementArraySize(); ++e)
        {
            const NiScreenGeometryData::ScreenElement* element = geometry->GetElement(e);
            if (element != nullptr && element->m_pkVertex != nullptr)
            {
                sum += element->m_pkVertex[element->m_usNumVertices - 1u].x;
            }
        }
        (void)sum;
    }
    else if (auto* polygon = NiDynamicCast(NiScreenPolygon, object))
    {
        NiScreenPolygonPtr copy = static_cast<NiScreenPolygon*>(polygon->Clone());
        (void)copy->IsEqual(polygon);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSceneFile(data, size, [](NiObject* object) { Exercise(object); });
}
