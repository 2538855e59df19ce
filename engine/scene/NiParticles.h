// Particle geometry: the renderer draws one camera-facing sprite per live particle of its data.
// Its data is always volatile, and it takes lights but no texture effects.
#pragma once

#include "engine/core/NiGeometry.h"
#include "engine/scene/NiParticlesData.h"

class NiParticles : public NiGeometry
{
    NiDeclareRTTI;

public:
    NiParticles() = default;
    explicit NiParticles(NiParticlesData* data) : NiGeometry(data) {}

    void RenderImmediate(NiRenderer* renderer) override;
    void UpdateEffectsDownward(NiDynamicEffectState* parentState) override;
    // Particle data changes every frame whatever the controllers are.
    void UpdateDataConsistency(bool assumeHardwareSkinning) override;
    void LinkObject(NiStream& stream) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    void CopyMembers(NiParticles* dest, NiCloningProcess& cloning);
};

NiSmartPointer(NiParticles);
