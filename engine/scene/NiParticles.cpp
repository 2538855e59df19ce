// Particle geometry: drawing, the lights-only effect state, volatile data, cloning and the check
// that loaded particles point at particle data.
#include "engine/scene/NiParticles.h"

#include "engine/core/NiLines.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiParticles, NiGeometry);

void NiParticles::RenderImmediate(NiRenderer* renderer)
{
    NiGeometry::RenderImmediate(renderer);
    if (renderer != nullptr)
    {
        renderer->RenderParticles(this);
    }
}

void NiParticles::UpdateEffectsDownward(NiDynamicEffectState* parentState)
{
    SetEffectState(NiLines::MakeLightsOnlyState(parentState));
}

void NiParticles::UpdateDataConsistency(bool)
{
    if (m_spModelData != nullptr)
    {
        m_spModelData->SetConsistency(NiGeometryData::VOLATILE);
    }
}

void NiParticles::LinkObject(NiStream& stream)
{
    NiGeometry::LinkObject(stream);
    // The renderer reads radii and sizes per live particle; other data has none.
    if (m_spModelData != nullptr && !NiIsKindOf(NiGetRTTI(NiParticlesData), m_spModelData))
    {
        stream.MarkCorrupt();
    }
}

NiObject* NiParticles::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiParticles;
    CopyMembers(clone, cloning);
    return clone;
}

void NiParticles::CopyMembers(NiParticles* dest, NiCloningProcess& cloning)
{
    NiGeometry::CopyMembers(dest, cloning);
}

void NiParticles::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiGeometry::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiParticles"));
}
