#include "render/terrain/QMCollisionNode.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiTriShapeData.h"

#include <cmath>
#include <cstring>

NiImplementRTTI(QMCollisionNode, NiTriShape);
NiImplementRTTI(QMObjectCollisionNode, QMCollisionNode);
NiImplementRTTI(QMTerrainCollisionNode, QMCollisionNode);
NiImplementRTTI(QMStencilCollisionNode, QMCollisionNode);

namespace
{
constexpr uint16_t kQuadTriangles[6] = {0, 2, 1, 1, 2, 3};
constexpr int32_t kChunkCells = 32;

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
    const auto chunkX = static_cast<int32_t>((m_chunkKey >> 10) & 0x3FF) * kChunkCells;
    const auto chunkY = static_cast<int32_t>(m_chunkKey & 0x3FF) * kChunkCells;
    cellX = chunkX + static_cast<int32_t>(u);
    cellY = chunkY + static_cast<int32_t>(v);
}

uint32_t MakeChunkKey(int32_t facet, int32_t chunkX, int32_t chunkY)
{
    return (static_cast<uint32_t>(facet & 0xF) << 20) | (static_cast<uint32_t>((chunkX / kChunkCells) & 0x3FF) << 10) |
           static_cast<uint32_t>((chunkY / kChunkCells) & 0x3FF);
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
        corners[i] = quad->rotation == 0.0f ? quad->corners[i]
                                            : RotateAboutAxis(quad->corners[i], viewDirection, quad->rotation);
    }
    return new QMObjectCollisionNode(object, corners, quad->uvs);
}
