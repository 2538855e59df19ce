// The scene node through which one running copy of a particle script is placed in the world: its
// owner moves it, and the emitter it runs reads its world transform and its velocity between
// updates each frame. Made only by the particle manager.
#pragma once

#include "effects/framework/Effect.h"
#include "effects/particles/EmitterGroup.h"
#include "engine/core/math/NiPoint3.h"

class EmitterEffect : public Effect
{
    NiDeclareRTTI;

public:
    explicit EmitterEffect(EmitterGroup* group);
    ~EmitterEffect() override;

    // The emitter is advanced by the particle manager, not through the effect.
    bool Initialize() override { return false; }
    bool Update(uint32_t /*elapsedMs*/) override { return false; }
    void Hook() override {}
    // Starts an emitter of the group (or the assigned one again, when it has finished) with the
    // emit time and flag of Emitter::Start; false without a group or a free emitter.
    bool Start(float seconds, bool flag) override;
    // Stops the assigned emitter: its StayAtEmitter particles vanish, the others live on.
    bool Stop() override;
    // 0 without a group; the script's minimum emit time when it has one, else 1.
    float GetDefaultDuration() const override;

    // The world velocity since the last call, `step` seconds ago; with no positive step, the
    // last velocity measured.
    NiPoint3 ComputeVelocity(float step);
    EmitterGroupPtr GetEmitterGroup() const { return m_group; }

private:
    EmitterGroupPtr m_group;
    NiPoint3 m_previousPosition{0.0f, 0.0f, 0.0f};
    NiPoint3 m_velocity{0.0f, 0.0f, 0.0f};
};

NiSmartPointer(EmitterEffect);
