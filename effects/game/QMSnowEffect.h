// The snow around the player: a particle scene effect whose scene is the snow, played from its
// start without wrapping (its own animation loops) and kept out of the roof cut-off; it leaves
// the effects layer as the particle scene effect does.
#pragma once

#include "effects/game/QMParticleEffectNif.h"

class QMSnowEffectDefinition;

class QMSnowEffect final : public QMParticleEffectNif
{
public:
    static constexpr const char* kSceneName = "00070000_Snow.nif";
    static constexpr int32_t kType = 14;

    // Loads the scene into the effects layer; false without it.
    bool Initialize(const QMSnowEffectDefinition& definition);
    bool Update(float elapsedSeconds) override;
    int32_t GetType() const override { return kType; }
};
