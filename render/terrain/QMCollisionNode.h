// Pick nodes: invisible triangle shapes in the pick layer whose kind tells picking how to turn a
// ray hit into a target. Object nodes hold their world object weakly, terrain nodes their chunk
// key, stencil nodes nothing.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/math/NiPoint3.h"

#include <cstdint>
#include <memory>

class IQMObject;

class QMCollisionNode : public NiTriShape
{
    NiDeclareRTTI;

public:
    enum Kind : int32_t
    {
        kKindObject = 0,
        kKindTerrain = 1,
        kKindStencil = 2,
        kKindNone = 4,
    };

    QMCollisionNode() = default;
    explicit QMCollisionNode(NiTriShapeData* data) : NiTriShape(data) {}

    virtual int32_t GetKind() const { return kKindNone; }
};

NiSmartPointer(QMCollisionNode);

class QMObjectCollisionNode final : public QMCollisionNode
{
    NiDeclareRTTI;

public:
    // A quad over the four corners with their texture coordinates; the node never keeps the
    // object alive.
    QMObjectCollisionNode(const std::shared_ptr<IQMObject>& object, const NiPoint3 (&corners)[4],
                          const NiPoint2 (&uvs)[4]);

    int32_t GetKind() const override { return kKindObject; }
    // Null once the object is gone.
    std::shared_ptr<IQMObject> GetObject() const { return m_object.lock(); }

private:
    std::weak_ptr<IQMObject> m_object;
};

class QMTerrainCollisionNode final : public QMCollisionNode
{
    NiDeclareRTTI;

public:
    QMTerrainCollisionNode(uint32_t chunkKey, NiTriShapeData* data)
        : QMCollisionNode(data), m_chunkKey(chunkKey)
    {
    }

    int32_t GetKind() const override { return kKindTerrain; }
    // Facet in bits 20-23, chunk x / 32 in bits 10-19, chunk y / 32 in bits 0-9.
    uint32_t GetChunkKey() const { return m_chunkKey; }
    // The world cell of a hit at texture coordinates (u, v): one unit of u or v is one cell.
    void GetHitCell(float u, float v, int32_t& cellX, int32_t& cellY) const;

private:
    uint32_t m_chunkKey;
};

class QMStencilCollisionNode final : public QMCollisionNode
{
    NiDeclareRTTI;

public:
    explicit QMStencilCollisionNode(NiTriShapeData* data) : QMCollisionNode(data) {}

    int32_t GetKind() const override { return kKindStencil; }
};

// The quad of a sprite as its render record holds it: four corners, their texture coordinates
// and the sprite's rotation in radians about the camera's view direction.
struct QMSpriteQuad
{
    NiPoint3 corners[4];
    NiPoint2 uvs[4];
    float rotation = 0.0f;
};

// A corner rotated about a unit axis by the angle.
NiPoint3 RotateAboutAxis(const NiPoint3& point, const NiPoint3& axis, float angle);

// A new object pick node over the quad, its corners rotated about the view direction when the
// quad is rotated; null without a quad.
NiPointer<QMObjectCollisionNode> CreateObjectCollisionNode(const QMSpriteQuad* quad,
                                                           const std::shared_ptr<IQMObject>& object,
                                                           const NiPoint3& viewDirection);
