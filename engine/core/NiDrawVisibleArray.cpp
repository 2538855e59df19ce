// Drawing a visible array: through the renderer's accumulator when one is installed, else in
// array order.
#include "engine/core/NiAccumulator.h"

#include "engine/core/NiRenderListProcessor.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiVisibleArray.h"

uint32_t NiDrawVisibleArray(NiCamera* camera, NiVisibleArray& visibleSet)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || camera == nullptr)
    {
        return 0;
    }
    // Held for the pass: the sorter may be replaced on the renderer while it draws.
    const NiAccumulatorPtr sorter = renderer->GetSorter();
    if (sorter != nullptr)
    {
        sorter->StartAccumulating(camera);
    }
    NiDrawVisibleArrayAppend(visibleSet);
    if (sorter != nullptr)
    {
        sorter->FinishAccumulating();
    }
    return visibleSet.GetCount();
}

void NiDrawVisibleArrayAppend(NiVisibleArray& visibleSet)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
    {
        return;
    }
    NiAccumulator* sorter = renderer->GetSorter();
    if (sorter != nullptr)
    {
        sorter->RegisterObjectArray(visibleSet);
    }
    else
    {
        NiRenderVisibleArrayImmediate(visibleSet);
    }
}
