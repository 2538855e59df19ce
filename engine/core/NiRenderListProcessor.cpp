// The base render-list processor, the default processor slot and immediate drawing of an array.
#include "engine/core/NiRenderListProcessor.h"

#include "engine/core/NiRenderer.h"
#include "engine/core/NiVisibleArray.h"

#include "engine/core/NiGeometry.h"

const NiRTTI NiRenderListProcessor::ms_RTTI("NiRenderListProcessor", nullptr);

namespace
{
NiRenderListProcessorPtr s_spDefaultProcessor;
} // namespace

void NiRenderVisibleArrayImmediate(const NiVisibleArray& visibleSet)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr)
    {
        return;
    }
    const uint32_t count = visibleSet.GetCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        visibleSet.GetAt(i).RenderImmediate(renderer);
    }
}

void NiRenderListProcessor::PreRenderProcessList(const NiVisibleArray* input, NiVisibleArray& output, void*)
{
    output.RemoveAll();
    if (input != nullptr)
    {
        NiRenderVisibleArrayImmediate(*input);
    }
}

NiRenderListProcessor* NiRenderListProcessor::GetDefaultProcessor()
{
    return s_spDefaultProcessor;
}

void NiRenderListProcessor::CreateDefaultProcessor()
{
    s_spDefaultProcessor = new NiRenderListProcessor;
}

void NiRenderListProcessor::ReleaseDefaultProcessor()
{
    s_spDefaultProcessor = nullptr;
}
