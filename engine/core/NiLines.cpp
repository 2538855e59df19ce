// Polyline geometry: construction from arrays, drawing, the lights-only effect state, cloning and
// the check that loaded lines point at line data.
#include "engine/core/NiLines.h"

#include "engine/core/NiRenderer.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiLines, NiGeometry);

NiLines::NiLines(uint16_t vertices, NiPoint3* vertex, NiColorA* color, uint8_t* flags)
    : NiGeometry(new NiLinesData(vertices, vertex, color, flags))
{
}

void NiLines::RenderImmediate(NiRenderer* renderer)
{
    NiGeometry::RenderImmediate(renderer);
    if (renderer != nullptr)
    {
        renderer->RenderLines(this);
    }
}

NiDynamicEffectStatePtr NiLines::MakeLightsOnlyState(NiDynamicEffectState* parentState)
{
    if (parentState == nullptr)
    {
        return nullptr;
    }
    if (parentState->GetProjectedLights() == nullptr && parentState->GetProjectedShadows() == nullptr &&
        parentState->GetEnvironmentMap() == nullptr && parentState->GetFogMap() == nullptr)
    {
        return parentState;
    }
    NiDynamicEffectStatePtr lightsOnly = new NiDynamicEffectState;
    for (const NiDynamicEffectState::ListItem* item = parentState->GetLights(); item != nullptr;
         item = item->m_pNext)
    {
        lightsOnly->AddEffect(item->m_pkEffect);
    }
    return lightsOnly;
}

void NiLines::UpdateEffectsDownward(NiDynamicEffectState* parentState)
{
    // Unlike other geometry, the materials are not asked to update: lines take no texture effects.
    SetEffectState(MakeLightsOnlyState(parentState));
}

void NiLines::LinkObject(NiStream& stream)
{
    NiGeometry::LinkObject(stream);
    // The renderer reads the connection flags of the data; other data would be read as if it had them.
    if (m_spModelData != nullptr && !NiIsKindOf(NiGetRTTI(NiLinesData), m_spModelData))
    {
        stream.MarkCorrupt();
    }
}

NiObject* NiLines::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiLines;
    CopyMembers(clone, cloning);
    return clone;
}

void NiLines::CopyMembers(NiLines* dest, NiCloningProcess& cloning)
{
    NiGeometry::CopyMembers(dest, cloning);
}

void NiLines::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiGeometry::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiLines"));
}
