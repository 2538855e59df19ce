// View render clicks: per-frame reuse of each view's visible set, the processor around drawing,
// and the pass statistics.
#include "engine/core/NiViewRenderClick.h"

#include "engine/core/NiSystem.h"

const NiRTTI NiViewRenderClick::ms_RTTI("NiViewRenderClick", &NiRenderClick::ms_RTTI);

NiViewRenderClick::~NiViewRenderClick()
{
    m_spProcessor = nullptr;
    RemoveAllRenderViews();
}

void NiViewRenderClick::AppendRenderView(NiRenderView* view)
{
    m_kRenderViews.AddTail(view);
}

void NiViewRenderClick::PrependRenderView(NiRenderView* view)
{
    m_kRenderViews.AddHead(view);
}

void NiViewRenderClick::RemoveRenderView(NiRenderView* view)
{
    m_kRenderViews.Remove(view);
}

void NiViewRenderClick::RemoveAllRenderViews()
{
    m_kRenderViews.RemoveAll();
}

void NiViewRenderClick::PerformRendering(int32_t frameNumber)
{
    if (m_kRenderViews.IsEmpty())
    {
        return;
    }
    NiRenderListProcessor* processor = m_spProcessor;
    if (processor == nullptr)
    {
        processor = NiRenderListProcessor::GetDefaultProcessor();
    }
    m_uiNumObjectsDrawn = 0;
    m_fCullTime = 0.0f;
    m_fRenderTime = 0.0f;

    for (NiTListIterator pos = m_kRenderViews.GetHeadPos(); pos != nullptr;
         pos = m_kRenderViews.GetNextPos(pos))
    {
        NiRenderView* view = m_kRenderViews.Get(pos);
        if (view == nullptr)
        {
            continue;
        }
        view->SetCameraData(m_kViewport);

        const double cullStart = NiGetCurrentTimeInSec();
        if (frameNumber != view->GetLastFrameNumber() || frameNumber == -1)
        {
            view->GetVisibleSet().RemoveAll();
            view->CalculateVisibleSet();
        }
        view->SetLastFrameNumber(frameNumber);
        m_fCullTime += static_cast<float>(NiGetCurrentTimeInSec() - cullStart);

        NiVisibleArray& visibleSet = view->GetVisibleSet();
        m_uiNumObjectsDrawn += visibleSet.GetCount();
        if (m_kProcessedGeometry.GetAllocatedSize() < visibleSet.GetCount())
        {
            m_kProcessedGeometry.SetAllocatedSize(visibleSet.GetCount());
        }

        const double renderStart = NiGetCurrentTimeInSec();
        if (processor != nullptr)
        {
            processor->PreRenderProcessList(&visibleSet, m_kProcessedGeometry, m_pvProcessorData);
        }
        NiRenderVisibleArrayImmediate(m_kProcessedGeometry);
        if (processor != nullptr)
        {
            processor->PostRenderProcessList(m_kProcessedGeometry, m_pvProcessorData);
        }
        m_kProcessedGeometry.RemoveAll();
        m_fRenderTime += static_cast<float>(NiGetCurrentTimeInSec() - renderStart);
    }
}
