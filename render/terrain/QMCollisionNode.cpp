// The pick nodes of objects, terrain and stencils, and the quads they are made of.
#include "render/terrain/QMCollisionNode.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiTriShapeData.h"
#include "world/data/WorldCoordinates.h"

#include <cmath>
#include <cstring>

NiImplementRTTI(QMCollisionNode, NiTriShape);
NiImplementRTTI(QMObjectCollisionNode, QMCollisionNode);
NiImplementRTTI(QMTerrainCollisionNode, QMCollisionNode);
NiImplementRTTI(QMStencilCollisionNode, QMCollisionNode);

namespace
{
constexpr uint16_t kQuadTriangles[6] = {0, 2, 1, 1, 2, 3};

NiTriShapeData* MakeQuadData(const NiPoint3 (&corners)[4], const NiPoint2 (&uvs)[4])
{
    auto* const vertices = static_cast<NiPoint3*>(NiMalloc(sizeof(NiPoint3) * 4));
    auto* const texture = static_cast<NiPoint2*>(NiMalloc(sizeof(NiPoint2) * 4));
    auto* const indices = static_cast<uint16_t*>(NiMalloc(sizeof(kQuadTriangles)));
    for (int i = 0; i < 4; ++i)
    {
        vertices[i] = corners[i];
        texture[i] = uvs[i];
    }
    std::memcpy(indices, kQuadTriangles, sizeof(kQuadTriangles));
    return new NiTriShapeData(4, vertices, nullptr, nullptr, texture, 1, 0, 2, indices);
}
} // namespace

QMObjectCollisionNode::QMObjectCollisionNode(const std::shared_ptr<IQMObject>& object,
                                             const NiPoint3 (&corners)[4], const NiPoint2 (&uvs)[4])
    : QMCollisionNode(MakeQuadData(corners, uvs)), m_object(object)
{
}

void QMTerrainCollisionNode::GetHitCell(float u, float v, int32_t& cellX, int32_t& cellY) const
{
    int32_t facet = 0;
    int32_t chunkX = 0;
    int32_t chunkY = 0;
    UnpackChunkKey(m_chunkKey, facet, chunkX, chunkY);
    cellX = chunkX + static_cast<int32_t>(u);
    cellY = chunkY + static_cast<int32_t>(v);
}

NiPoint3 RotateAboutAxis(const NiPoint3& p, const NiPoint3& axis, float angle)
{
    const float a = axis.x;
    const float b = axis.y;
    const float c = axis.z;
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    const float l = 1.0f - cosine;
    return NiPoint3(p.x * (a * a * l + cosine) + p.y * (a * b * l - c * sine) + p.z * (a * c * l + b * sine),
                    p.x * (a * b * l + c * sine) + p.y * (b * b * l + cosine) + p.z * (b * c * l - a * sine),
                    p.x * (a * c * l - b * sine) + p.y * (b * c * l + a * sine) + p.z * (c * c * l + cosine));
}

NiPointer<QMObjectCollisionNode> CreateObjectCollisionNode(const QMSpriteQuad* quad,
                                                           const std::shared_ptr<IQMObject>& object,
                                                           const NiPoint3& viewDirection)
{
    if (quad == nullptr)
    {
        return nullptr;
    }
    NiPoint3 corners[4];
    for (int i = 0; i < 4; ++i)
    {
        corners[i] = quad->rotation == 0.0f
                         ? quad->corners[i]
                         : RotateAboutAxis(quad->corners[i], viewDirection, quad->rotation);
    }
    return new QMObjectCollisionNode(object, corners, quad->uvs);
}
