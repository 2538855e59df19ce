// The glow inputs of the bloom effects, standing in for the base's inputs.
#include "effects/postprocess/GlowInputPostProcessEffect.h"

void GlowInputPostProcessEffect::AddInput(NiAVObject* object)
{
    AddGlowInput(object, 1.0f, false);
}

void GlowInputPostProcessEffect::AddGlowInput(NiAVObject* object, float intensity, bool nearPlane)
{
    m_glowInputs.Add(object, intensity, nearPlane);
}

void GlowInputPostProcessEffect::RemoveInput(NiAVObject* object)
{
    m_glowInputs.Remove(object);
}

void GlowInputPostProcessEffect::RemoveAllInputs()
{
    m_glowInputs.RemoveAll();
}

bool GlowInputPostProcessEffect::HasInputs() const
{
    return m_glowInputs.HasInputs();
}
