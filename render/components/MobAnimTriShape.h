// The two shapes of a mobile: the sprite (a camera-facing quad and four lower slices that step
// down toward the viewer, 20 vertices) and its shadow (one quad whose top is skewed on the
// ground). Both take their owner's composed texture from the cache when they are drawn and rewrite
// their fixed vertex arrays in place; without an owner or a texture they draw nothing.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiTriShape.h"

#include <atomic>
#include <cstdint>

class MobAnimTexture;
class QMObjectComponentAnimationMob;
struct MobDrawBounds;

class MobAnimTriShape : public NiTriShape
{
    NiDeclareRTTI;

public:
    static constexpr float kTexelSize = 0.021427423f;
    static constexpr float kCornerBase = 0.71f;
    static constexpr float kSliceTop = 2.124f;
    static constexpr float kSliceTexels = 65.990204f;
    static constexpr float kShadowSkew = -0.19634375f;
    static constexpr int32_t kFlyingHeight = 50;
    static constexpr float kCellHeight = 0.12856454f;

    // Takes the NiMalloc arrays.
    MobAnimTriShape(uint16_t vertices, NiPoint3* positions, NiColorA* colours, NiPoint2* coordinates,
                    uint16_t triangles, uint16_t* indices);
    ~MobAnimTriShape() override;
    // The sprite shape (20 vertices, 10 triangles) and the shadow shape (4 and 2).
    static MobAnimTriShape* CreateSprite(QMObjectComponentAnimationMob* owner);
    static MobAnimTriShape* CreateShadow(QMObjectComponentAnimationMob* owner);

    void RenderImmediate(NiRenderer* renderer) override;

    // The owning component, cleared when it takes its nodes out of the scene.
    QMObjectComponentAnimationMob* GetOwner() const { return m_pkOwner.load(std::memory_order_acquire); }
    void SetOwner(QMObjectComponentAnimationMob* owner) { m_pkOwner.store(owner, std::memory_order_release); }
    MobAnimTexture* GetTexture() const { return m_spTexture; }

    // The geometry for the owner's current records and the texture; false (nothing written)
    // without an owner or a texture. The draw calls it; tests call it without a renderer.
    virtual bool PrepareDraw();

protected:
    // Fetches the owner's texture into m_spTexture; the bounds of its records.
    bool TakeTexture(MobDrawBounds& bounds);

    std::atomic<QMObjectComponentAnimationMob*> m_pkOwner{nullptr};
    NiPointer<MobAnimTexture> m_spTexture;
};

class MobAnimTriShapeShadow final : public MobAnimTriShape
{
    NiDeclareRTTI;

public:
    using MobAnimTriShape::MobAnimTriShape;
    ~MobAnimTriShapeShadow() override;
    bool PrepareDraw() override;
};
