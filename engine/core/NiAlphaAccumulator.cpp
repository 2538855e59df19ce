// The alpha accumulator: immediate drawing of opaque, unsortable and never-sort geometry, and
// the optional nearest-point depth.
#include "engine/core/NiAlphaAccumulator.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/NiVisibleArray.h"

#include "engine/core/NiGeometry.h"

NiImplementRTTI(NiAlphaAccumulator, NiBackToFrontAccumulator);

NiObject* NiAlphaAccumulator::CreateClone(NiCloningProcess&)
{
    auto* clone = new NiAlphaAccumulator;
    clone->m_bObserveNoSortHint = m_bObserveNoSortHint;
    clone->m_bSortByClosestPoint = m_bSortByClosestPoint;
    return clone;
}

void NiAlphaAccumulator::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiBackToFrontAccumulator::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiAlphaAccumulator"));
    NiAddViewerString(strings, NiGetViewerString("m_bObserveNoSortHint", m_bObserveNoSortHint));
    NiAddViewerString(strings, NiGetViewerString("m_bSortByClosestPoint", m_bSortByClosestPoint));
}

float NiAlphaAccumulator::GetDepth(NiGeometry& geometry, const NiPoint3& viewDirection) const
{
    float depth = NiBackToFrontAccumulator::GetDepth(geometry, viewDirection);
    if (m_bSortByClosestPoint)
    {
        depth -= geometry.GetWorldBound().GetRadius();
    }
    return depth;
}

void NiAlphaAccumulator::RegisterObjectArray(NiVisibleArray& visibleSet)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    const uint32_t count = visibleSet.GetCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        NiGeometry& geometry = visibleSet.GetAt(i);
        // A geometry that never had its properties updated has no state: it counts as opaque.
        const NiPropertyStatePtr state = geometry.GetPropertyState();
        const auto* alpha = state != nullptr
                                ? static_cast<const NiAlphaProperty*>(state->GetProperty(NiProperty::ALPHA))
                                : nullptr;
        const bool blended = alpha != nullptr && alpha->GetAlphaBlending();
        const bool drawNow = !blended || (m_bObserveNoSortHint && alpha->GetNoSorter()) ||
                             (geometry.GetFlags() & NiAVObject::NEVER_SORT_MASK) != 0;
        if (drawNow)
        {
            if (renderer != nullptr)
            {
                geometry.RenderImmediate(renderer);
            }
            continue;
        }
        m_kItems.AddTail(&geometry);
    }
}
