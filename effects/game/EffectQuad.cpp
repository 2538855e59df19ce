// The camera-facing quads of the player and hued effects.
#include "effects/game/EffectQuad.h"

#include "engine/core/NiCamera.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/math/NiColor.h"
#include "render/terrain/GeomDataWriter.h"
#include "render/world/QMWorldViewer.h"

namespace
{
constexpr uint32_t kCorners = 4;
constexpr unsigned short kTriangles[] = {0, 2, 1, 1, 2, 3};
} // namespace

NiMatrix3 GetWorldCameraRotation()
{
    const QMWorldViewer* const viewer = QMWorldViewer::GetInstance();
    const NiCamera* const camera = viewer != nullptr ? viewer->GetCamera() : nullptr;
    return camera != nullptr ? camera->GetRotate() : NiMatrix3::IDENTITY;
}

NiPoint3 GetWorldViewDirection()
{
    const QMWorldViewer* const viewer = QMWorldViewer::GetInstance();
    return viewer != nullptr ? viewer->GetViewDirection() : NiPoint3(0.0f, 0.0f, -1.0f);
}

NiTriShapeData* MakeEffectQuadData(const NiPoint3 (&corners)[4], const NiColorA& colour, const NiPoint2* sets,
                                   uint16_t setCount)
{
    GeomDataWriter<NiPoint3> positions(kCorners);
    GeomDataWriter<NiColorA> colours(kCorners);
    GeomDataWriter<NiPoint2> coordinates(kCorners * setCount);
    GeomDataWriterNonNi<unsigned short> indices(static_cast<uint32_t>(std::size(kTriangles)));
    for (const NiPoint3& corner : corners)
    {
        positions.Push(corner);
        colours.Push(colour);
    }
    for (uint32_t i = 0; i < kCorners * setCount; ++i)
    {
        coordinates.Push(sets[i]);
    }
    for (const unsigned short index : kTriangles)
    {
        indices.Push(index);
    }
    return new NiTriShapeData(static_cast<uint16_t>(positions.GetCount()), positions.CreateArray(), nullptr,
                              colours.CreateArray(), coordinates.CreateArray(), setCount, 0,
                              static_cast<uint16_t>(indices.GetCount() / 3), indices.CreateArray());
}

NiTexturingProperty::ShaderMap* MakeEffectShaderMap(uint32_t id, NiTexture* texture, uint16_t flags)
{
    auto* const map = new NiTexturingProperty::ShaderMap(id);
    map->SetTexture(texture);
    map->SetTextureIndex(flags & 0xFFu);
    map->SetFilterMode((flags >> 8) & 0xFu);
    map->SetClampMode((flags >> 12) & 0x3u);
    return map;
}
