// What the bloom and HDR bloom effects share: glow inputs in place of the base's inputs (each
// object once, with its intensity and near-plane pull) and the glow switch. Main thread only.
#pragma once

#include "effects/postprocess/GlowInputList.h"
#include "effects/postprocess/PostProcessEffect.h"

class GlowInputPostProcessEffect : public PostProcessEffect
{
public:
    using BloomObjectInfo = ::BloomObjectInfo;

    // A glow input of intensity 1 without the near-plane pull.
    void AddInput(NiAVObject* object) override;
    // Every glow input of the object.
    void RemoveInput(NiAVObject* object) override;
    void RemoveAllInputs() override;
    bool HasInputs() const override;
    // Each object once; the bloom drops an object nothing else holds any more at its next glow
    // pass.
    virtual void AddGlowInput(NiAVObject* object, float intensity, bool nearPlane);

    const GlowInputList& GetGlowInputs() const { return m_glowInputs; }
    bool GetGlowEnabled() const { return m_glowEnabled; }
    void SetGlowEnabled(bool enabled) { m_glowEnabled = enabled; }

protected:
    GlowInputList m_glowInputs;
    bool m_glowEnabled = true;
};
