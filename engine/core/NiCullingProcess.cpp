// Culling: the plane-mask walk over bounding spheres and the cull-a-scene entry.
#include "engine/core/NiCullingProcess.h"

#include "engine/core/NiCamera.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiVisibleArray.h"

NiCullingProcess::NiCullingProcess(NiVisibleArray* visibleSet) : m_pkVisibleSet(visibleSet) {}

NiCullingProcess::NiCullingProcess(NiVisibleArray* visibleSet, bool useVirtualAppend)
    : m_bUseVirtualAppend(useVirtualAppend), m_pkVisibleSet(visibleSet)
{
}

void NiCullingProcess::AppendVirtual(NiGeometry&) {}

void NiCullingProcess::SetFrustum(const NiFrustum& frustum)
{
    m_kFrustum = frustum;
    if (m_pkCamera != nullptr)
    {
        m_kPlanes.Set(m_kFrustum, m_pkCamera->GetWorldTransform());
        m_kPlanes.EnableAllPlanes();
    }
}

void NiCullingProcess::Cull(NiCamera* camera, NiAVObject* scene, NiVisibleArray* visibleSet)
{
    if (camera == nullptr || scene == nullptr)
    {
        return;
    }
    m_pkCamera = camera;
    SetFrustum(camera->GetViewFrustum());
    NiVisibleArray* previous = m_pkVisibleSet;
    if (visibleSet != nullptr)
    {
        m_pkVisibleSet = visibleSet;
    }
    if (m_pkVisibleSet != nullptr && !scene->GetAppCulled())
    {
        ProcessObject(scene);
    }
    m_pkVisibleSet = previous;
    m_pkCamera = nullptr;
}

void NiCullingProcess::ProcessObject(NiAVObject* object)
{
    const unsigned int saveMask = m_kPlanes.GetActivePlanes();
    if (saveMask == 0)
    {
        object->OnVisible(*this);
        return;
    }
    const NiBound& bound = object->GetWorldBound();
    for (unsigned int i = 0; i < NiFrustumPlanes::MAX_PLANES; ++i)
    {
        if (!m_kPlanes.IsPlaneActive(i))
        {
            continue;
        }
        const int side = m_kPlanes.GetPlane(i).WhichSide(bound);
        if (side == NiPlane::NEGATIVE_SIDE)
        {
            m_kPlanes.SetActivePlanes(saveMask);
            return;
        }
        if (side == NiPlane::POSITIVE_SIDE)
        {
            // Wholly inside this plane: the subtree need not test it again.
            m_kPlanes.DisablePlane(i);
        }
    }
    object->OnVisible(*this);
    m_kPlanes.SetActivePlanes(saveMask);
}

uint32_t NiCullScene(NiCamera* camera, NiAVObject* scene, NiCullingProcess& culler,
                     NiVisibleArray& visibleSet)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || camera == nullptr || scene == nullptr)
    {
        return 0;
    }
    renderer->SetCameraData(camera);
    visibleSet.RemoveAll();
    culler.Cull(camera, scene, &visibleSet);
    return visibleSet.GetCount();
}
