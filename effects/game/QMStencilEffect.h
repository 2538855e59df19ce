// The player's circle of transparency: a camera-facing textured quad in the stencil layer that
// writes 255 into the stencil buffer wherever its textured pixels lie behind something already
// drawn (the world viewer then draws what stands in front of the player see-through there), and
// an invisible quad of the same shape in the pick scene that makes the circle a pick target. It
// floats 2.1 units up the screen from the place it is given and plays until it is stopped. Main
// thread only.
#pragma once

#include "engine/core/NiNode.h"
#include "engine/core/NiPointer.h"
#include "engine/core/math/NiPoint3.h"
#include "world/definitions/IQMEffect.h"

class IQMEffectDefinition;

class QMStencilEffect final : public IQMEffect
{
public:
    static constexpr int32_t kType = 8;
    static constexpr const char* kTexturePath = "Data\\Textures\\00000016_circle_of_trans.tga";
    static constexpr float kLift = 2.1f;
    // The quad reaches kTop above and kBottom below its centre on the screen, kSide to each side.
    static constexpr float kTop = 2.625f;
    static constexpr float kBottom = 2.25f;
    static constexpr float kSide = 2.625f;
    static constexpr uint32_t kStencilReference = 255;

    QMStencilEffect() = default;
    // Releases the nodes only.
    ~QMStencilEffect() override = default;
    QMStencilEffect(const QMStencilEffect&) = delete;
    QMStencilEffect& operator=(const QMStencilEffect&) = delete;

    // The circle into the stencil layer and the pick quad into the pick scene; true.
    bool Initialize(const IQMEffectDefinition& definition);

    bool Start() override;
    bool Stop() override;
    void SetHidden(bool) override {}
    bool IsHidden() const override { return false; }
    bool IsFinished() const override { return !m_playing; }
    bool Update(float) override { return true; }
    // Stop; both quads leave their layers.
    bool Shutdown() override;
    // The first node's place less the offset.
    NiPoint3 GetPosition() const override;
    void SetPosition(const NiPoint3& point) override;
    int32_t GetType() const override { return kType; }
    NiAVObject* GetPickNode() const override { return m_pickNode; }

    NiNode* GetCircleNode() const { return m_circleNode; }
    const NiPoint3& GetOffset() const { return m_offset; }

private:
    NiNodePtr m_circleNode;
    NiNodePtr m_pickNode;
    NiPoint3 m_offset{0.0f, 0.0f, 0.0f};
    bool m_playing = false;
};
