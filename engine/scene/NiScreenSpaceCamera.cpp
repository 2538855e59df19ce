// Screen-space cameras: an orthographic frustum from the start, and cloning that fills the
// clone's lists with clones of the entries at the same indices.
#include "engine/scene/NiScreenSpaceCamera.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiScreenSpaceCamera, NiCamera);

NiScreenSpaceCamera::NiScreenSpaceCamera()
{
    NiFrustum frustum = GetViewFrustum();
    frustum.m_bOrtho = true;
    SetViewFrustum(frustum);
}

NiObject* NiScreenSpaceCamera::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiScreenSpaceCamera;
    CopyMembers(clone, cloning);
    return clone;
}

void NiScreenSpaceCamera::CopyMembers(NiScreenSpaceCamera* dest, NiCloningProcess& cloning)
{
    NiCamera::CopyMembers(dest, cloning);
    dest->m_kScreenPolygons.RemoveAll();
    dest->m_kScreenObjects.RemoveAll();
    for (uint32_t i = 0; i < m_kScreenPolygons.GetSize(); ++i)
    {
        if (NiScreenPolygon* polygon = m_kScreenPolygons.GetAt(i))
        {
            dest->m_kScreenPolygons.SetAtGrow(i, static_cast<NiScreenPolygon*>(cloning.CloneObject(polygon)));
        }
    }
    for (uint32_t i = 0; i < m_kScreenObjects.GetSize(); ++i)
    {
        if (NiAVObject* object = m_kScreenObjects.GetAt(i))
        {
            dest->m_kScreenObjects.SetAtGrow(i, static_cast<NiAVObject*>(cloning.CloneObject(object)));
        }
    }
}

void NiScreenSpaceCamera::ProcessClone(NiCloningProcess& cloning)
{
    NiCamera::ProcessClone(cloning);
    for (uint32_t i = 0; i < m_kScreenPolygons.GetSize(); ++i)
    {
        if (NiScreenPolygon* polygon = m_kScreenPolygons.GetAt(i))
        {
            polygon->ProcessClone(cloning);
        }
    }
    for (uint32_t i = 0; i < m_kScreenObjects.GetSize(); ++i)
    {
        if (NiAVObject* object = m_kScreenObjects.GetAt(i))
        {
            object->ProcessClone(cloning);
        }
    }
}

void NiScreenSpaceCamera::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiCamera::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiScreenSpaceCamera"));
}
