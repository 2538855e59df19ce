// The base render-list processor, the default processor slot and immediate drawing of an array.
#include "engine/core/NiRenderListProcessor.h"

#include "engine/core/NiRenderer.h"
#include "engine/core/NiVisibleArray.h"

#if __has_include("engine/core/NiGeometry.h")
#include "engine/core/NiGeometry.h"
#define QM_HAVE_GEOMETRY 1
#endif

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
#ifdef QM_HAVE_GEOMETRY
    const uint32_t count = visibleSet.GetCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        visibleSet.GetAt(i).RenderImmediate(renderer);
    }
#else
    (void)visibleSet;
#endif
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
