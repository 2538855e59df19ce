// 3-D render views: camera data with the camera's or the click's viewport, and the visible set
// by culling (or, without a culling process, every geometry of the scenes).
#include "engine/core/Ni3DRenderView.h"

#include "engine/core/NiNode.h"
#include "engine/core/NiRenderer.h"

#include "engine/core/NiGeometry.h"

const NiRTTI Ni3DRenderView::ms_RTTI("Ni3DRenderView", &NiRenderView::ms_RTTI);

namespace
{
// Appends every geometry below an object, depth first, without bounds or culled flags.
void AppendAllGeometry(NiAVObject* object, NiVisibleArray& visibleSet)
{
    if (object == nullptr)
    {
        return;
    }
    if (NiIsKindOf(NiGetRTTI(NiGeometry), object))
    {
        visibleSet.Add(*static_cast<NiGeometry*>(object));
        return;
    }
    if (NiIsKindOf(NiGetRTTI(NiNode), object))
    {
        auto* node = static_cast<NiNode*>(object);
        const uint32_t count = node->GetArrayCount();
        for (uint32_t i = 0; i < count; ++i)
        {
            AppendAllGeometry(node->GetAt(i), visibleSet);
        }
    }
}
} // namespace

Ni3DRenderView::Ni3DRenderView(NiCamera* camera, NiCullingProcess* culler)
    : m_spCamera(camera), m_spCuller(culler)
{
}

Ni3DRenderView::~Ni3DRenderView()
{
    RemoveAllScenes();
    m_spCuller = nullptr;
    m_spCamera = nullptr;
}

void Ni3DRenderView::AppendScene(NiAVObject* scene)
{
    m_kScenes.AddTail(scene);
}

void Ni3DRenderView::PrependScene(NiAVObject* scene)
{
    m_kScenes.AddHead(scene);
}

void Ni3DRenderView::RemoveScene(NiAVObject* scene)
{
    m_kScenes.Remove(scene);
}

void Ni3DRenderView::RemoveAllScenes()
{
    m_kScenes.RemoveAll();
}

void Ni3DRenderView::SetCameraData(const NiRect<float>& viewport)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || !renderer->CanSetCameraData())
    {
        return;
    }
    if (m_spCamera != nullptr)
    {
        renderer->SetCameraData(m_spCamera->GetWorldLocation(), m_spCamera->GetWorldDirection(),
                                m_spCamera->GetWorldUpVector(), m_spCamera->GetWorldRightVector(),
                                m_spCamera->GetViewFrustum(),
                                m_bAlwaysUseCameraViewport ? m_spCamera->GetViewPort() : viewport);
    }
    else
    {
        renderer->SetScreenSpaceCameraData(&viewport);
    }
}

void Ni3DRenderView::CalculateVisibleSet()
{
    for (NiTListIterator pos = m_kScenes.GetHeadPos(); pos != nullptr; pos = m_kScenes.GetNextPos(pos))
    {
        NiAVObject* scene = m_kScenes.Get(pos);
        if (m_spCamera != nullptr && m_spCuller != nullptr)
        {
            m_spCuller->Cull(m_spCamera, scene, &m_kCachedPVGeometry);
        }
        else
        {
            AppendAllGeometry(scene, m_kCachedPVGeometry);
        }
    }
}
