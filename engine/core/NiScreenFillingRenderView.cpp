// Screen-filling views: the shared unit quad made on first use and dropped with the last view,
// screen-space camera data, and the quad's properties and effects brought up to date before it
// is handed over as the view's one visible object.
#include "engine/core/NiScreenFillingRenderView.h"

#include "engine/core/NiAtomic.h"
#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiRenderer.h"

#include <atomic>

const NiRTTI NiScreenFillingRenderView::ms_RTTI("NiScreenFillingRenderView", &NiRenderView::ms_RTTI);

namespace
{
// The slot holds no reference: the views' quads keep the data alive.
NiScreenElementsData* s_pkSharedQuadData = nullptr;
int32_t s_iLiveViews = 0;
NiCriticalSection s_kSharedQuadLock;

NiScreenElementsData* CreateSharedQuadData()
{
    auto* data = new NiScreenElementsData(false, 1, 4, 2);
    const int32_t handle = data->Insert();
    data->SetRectangle(handle, 0.0f, 0.0f, 1.0f, 1.0f);
    data->SetTextures(handle, 0, NiPoint2(0.0f, 0.0f), NiPoint2(0.0f, 1.0f), NiPoint2(1.0f, 1.0f),
                      NiPoint2(1.0f, 0.0f));
    data->UpdateBound();
    return data;
}
} // namespace

NiScreenFillingRenderView::NiScreenFillingRenderView()
{
    {
        // The view takes its reference to the shared data before the lock is left, so that a
        // view being destroyed on another thread cannot drop the data in between.
        NiCriticalSectionGuard guard(s_kSharedQuadLock);
        if (s_pkSharedQuadData == nullptr)
        {
            s_pkSharedQuadData = CreateSharedQuadData();
        }
        m_spScreenQuad = new NiScreenElements(s_pkSharedQuadData);
        NiAtomicIncrement(s_iLiveViews);
    }
    m_spScreenQuad->Update(0.0f, true);
    m_spEffectState = new NiDynamicEffectState;
}

NiScreenFillingRenderView::~NiScreenFillingRenderView()
{
    if (NiAtomicDecrement(s_iLiveViews) <= 0)
    {
        NiCriticalSectionGuard guard(s_kSharedQuadLock);
        std::atomic_ref<int32_t> liveViews(s_iLiveViews);
        if (liveViews.load() <= 0)
        {
            s_pkSharedQuadData = nullptr;
            liveViews.store(0);
        }
    }
    m_spEffectState = nullptr;
    m_kEffectList.RemoveAll();
    m_spScreenQuad = nullptr;
}

NiScreenElementsData* NiScreenFillingRenderView::GetSharedQuadData()
{
    NiCriticalSectionGuard guard(s_kSharedQuadLock);
    return s_pkSharedQuadData;
}

int32_t NiScreenFillingRenderView::GetLiveViewCount()
{
    return std::atomic_ref<int32_t>(s_iLiveViews).load();
}

void NiScreenFillingRenderView::AppendEffect(NiDynamicEffect* effect)
{
    m_kEffectList.AddTail(effect);
}

void NiScreenFillingRenderView::RemoveEffect(NiDynamicEffect* effect)
{
    m_kEffectList.Remove(effect);
}

void NiScreenFillingRenderView::RemoveAllEffects()
{
    m_kEffectList.RemoveAll();
}

void NiScreenFillingRenderView::SetCameraData(const NiRect<float>& viewport)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer != nullptr && renderer->CanSetCameraData())
    {
        renderer->SetScreenSpaceCameraData(&viewport);
    }
}

void NiScreenFillingRenderView::CalculateVisibleSet()
{
    if (m_bPropertiesChanged)
    {
        m_spScreenQuad->UpdateProperties();
        m_bPropertiesChanged = false;
    }
    if (m_bEffectsChanged)
    {
        if (!m_kEffectList.IsEmpty())
        {
            // A fresh state, so that effects taken off the list stop reaching the quad.
            m_spEffectState = new NiDynamicEffectState;
            for (NiTListIterator pos = m_kEffectList.GetHeadPos(); pos != nullptr;
                 pos = m_kEffectList.GetNextPos(pos))
            {
                m_spEffectState->AddEffect(m_kEffectList.Get(pos));
            }
            m_spScreenQuad->SetEffectState(m_spEffectState);
        }
        else
        {
            m_spScreenQuad->SetEffectState(nullptr);
        }
        m_bEffectsChanged = false;
    }
    m_kCachedPVGeometry.Add(*m_spScreenQuad);
}
