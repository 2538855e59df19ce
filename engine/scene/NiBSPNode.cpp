// BSP nodes: the split plane in model and world space, the far-side-first child order, the
// two-slot child array, and the node's file form, clone, comparison and viewer lines.
#include "engine/scene/NiBSPNode.h"

#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <utility>

NiImplementRTTI(NiBSPNode, NiNode);

NiBSPNode::NiBSPNode() : NiNode(2) {}

void NiBSPNode::AttachChild(NiAVObject* child, bool firstAvailable)
{
    // The array never grows past its two sides; an empty side may still be refilled.
    if (GetArrayCount() >= 2 && (GetAt(0) != nullptr && GetAt(1) != nullptr))
    {
        return;
    }
    if (GetArrayCount() >= 2)
    {
        firstAvailable = true;
    }
    NiNode::AttachChild(child, firstAvailable);
}

NiAVObjectPtr NiBSPNode::SetAt(uint32_t index, NiAVObject* child)
{
    if (index >= 2)
    {
        return nullptr;
    }
    return NiNode::SetAt(index, child);
}

void NiBSPNode::UpdateWorldData()
{
    NiNode::UpdateWorldData();
    const NiPoint3 normal = m_kWorld.m_Rotate * m_kModelPlane.GetNormal();
    m_kWorldPlane.SetNormal(normal);
    m_kWorldPlane.SetConstant(m_kModelPlane.GetConstant() * m_kWorld.m_fScale +
                              m_kWorld.m_Translate * normal);
}

void NiBSPNode::ApplyTransform(const NiMatrix3& rotation, const NiPoint3& translation, bool onLeft)
{
    NiMatrix3 r = rotation;
    NiPoint3 t = translation;
    if (onLeft)
    {
        const NiMatrix3& local = m_kLocal.m_Rotate;
        const NiPoint3& localTranslation = m_kLocal.m_Translate;
        r = local.TransposeTimes(rotation) * local;
        t = (local.Transpose() * (rotation * localTranslation + translation - localTranslation)) *
            (1.0f / m_kLocal.m_fScale);
    }
    // A singular rotation has no inverse to carry the plane by; the plane then stays.
    NiMatrix3 inverse;
    if (r.Inverse(inverse))
    {
        const NiPoint3 normal = inverse.Transpose() * m_kModelPlane.GetNormal();
        m_kModelPlane.SetNormal(normal);
        m_kModelPlane.SetConstant(m_kModelPlane.GetConstant() + normal * t);
    }
    NiNode::ApplyTransform(rotation, translation, onLeft);
}

uint32_t NiBSPNode::GetChildrenInDrawOrder(const NiPoint3& eye, const NiPoint3& direction,
                                           NiAVObject* out[2]) const
{
    float side = m_kWorldPlane.Distance(eye);
    if (side == 0.0f)
    {
        side = m_kWorldPlane.Distance(direction);
    }
    NiAVObject* order[2] = {GetAt(0), GetAt(1)};
    if (side < 0.0f)
    {
        std::swap(order[0], order[1]);
    }
    uint32_t count = 0;
    for (NiAVObject* child : order)
    {
        if (child != nullptr && !child->GetAppCulled())
        {
            out[count++] = child;
        }
    }
    return count;
}

void NiBSPNode::OnVisible(NiCullingProcess& culler)
{
    const NiCamera* camera = culler.GetCamera();
    if (camera == nullptr)
    {
        return;
    }
    NiAVObject* order[2] = {};
    const uint32_t count =
        GetChildrenInDrawOrder(camera->GetWorldLocation(), camera->GetWorldDirection(), order);
    for (uint32_t i = 0; i < count; ++i)
    {
        culler.ProcessObject(order[i]);
    }
}

NiObject* NiBSPNode::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiBSPNode;
    CopyMembers(clone, cloning);
    return clone;
}

void NiBSPNode::CopyMembers(NiBSPNode* dest, NiCloningProcess& cloning)
{
    NiNode::CopyMembers(dest, cloning);
    dest->m_kModelPlane = m_kModelPlane;
}

void NiBSPNode::LoadBinary(NiStream& stream)
{
    NiNode::LoadBinary(stream);
    m_kModelPlane.LoadBinary(stream);
}

void NiBSPNode::LinkObject(NiStream& stream)
{
    NiNode::LinkObject(stream);
    // Slots beyond the two sides were dropped by SetAt; a file that names them is broken.
    if (GetChildCapacity() > 2)
    {
        stream.MarkCorrupt();
    }
}

bool NiBSPNode::RegisterStreamables(NiStream& stream)
{
    return NiNode::RegisterStreamables(stream);
}

void NiBSPNode::SaveBinary(NiStream& stream)
{
    NiNode::SaveBinary(stream);
    m_kModelPlane.SaveBinary(stream);
}

bool NiBSPNode::IsEqual(NiObject* object)
{
    if (!NiNode::IsEqual(object))
    {
        return false;
    }
    return m_kModelPlane == static_cast<NiBSPNode*>(object)->m_kModelPlane;
}

void NiBSPNode::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiNode::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBSPNode"));
    NiAddViewerString(strings, NiGetViewerString("m_kModelPlane", m_kModelPlane));
    NiAddViewerString(strings, NiGetViewerString("m_kWorldPlane", m_kWorldPlane));
}
