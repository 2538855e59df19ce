// Billboard nodes: the five ways of facing the camera, the rotation-proof bound, and the node's
// file form, clone, comparison and viewer lines.
#include "engine/scene/NiBillboardNode.h"

#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <cmath>

NiImplementRTTI(NiBillboardNode, NiNode);

namespace
{
// The camera's backward, up and right axes turned so that backward points from the node to the
// eye; false when the eye sits on the node.
bool AimAtCenter(const NiPoint3& eye, const NiPoint3& center, NiPoint3& back, NiPoint3& up, NiPoint3& right)
{
    NiPoint3 v = eye - center;
    if (v.SqrLength() < 0.001f)
    {
        return false;
    }
    v.Unitize();
    const float w = back * v;
    if (w >= 0.999999f)
    {
        return true;
    }
    const float theta = w >= 1.0f ? 0.0f : (w <= -1.0f ? 3.14159265f : std::acos(w));
    NiPoint3 k = back.Cross(v);
    if (k.Length() > 1e-6f)
    {
        k.Unitize();
    }
    else
    {
        k = NiPoint3(0, 0, 0);
    }
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const float t = 1.0f - c;
    NiMatrix3 rotation;
    rotation.SetEntry(0, 0, t * k.x * k.x + c);
    rotation.SetEntry(0, 1, t * k.x * k.y - s * k.z);
    rotation.SetEntry(0, 2, t * k.x * k.z + s * k.y);
    rotation.SetEntry(1, 0, t * k.x * k.y + s * k.z);
    rotation.SetEntry(1, 1, t * k.y * k.y + c);
    rotation.SetEntry(1, 2, t * k.y * k.z - s * k.x);
    rotation.SetEntry(2, 0, t * k.x * k.z - s * k.y);
    rotation.SetEntry(2, 1, t * k.y * k.z + s * k.x);
    rotation.SetEntry(2, 2, t * k.z * k.z + c);
    up = rotation * up;
    right = rotation * right;
    back = v;
    return true;
}

NiMatrix3 FaceAlways(const NiPoint3& a, const NiPoint3& u, const NiPoint3& r)
{
    const float d = std::sqrt(r.y * r.y + u.y * u.y);
    if (d > 1e-6f)
    {
        const float cz = u.y / d;
        const float sz = -r.y / d;
        return NiMatrix3(r * cz + u * sz, u * cz - r * sz, a);
    }
    return NiMatrix3(-r, -u, a);
}

const char* const kModeNames[] = {"ALWAYS_FACE_CAMERA", "ROTATE_ABOUT_UP", "RIGID_FACE_CAMERA",
                                  "ALWAYS_FACE_CENTER", "RIGID_FACE_CENTER"};
} // namespace

void NiBillboardNode::RotateToCamera(const NiTransform& cameraWorld)
{
    m_kWorld = GetParent() != nullptr ? GetParent()->GetWorldTransform() * m_kLocal : m_kLocal;
    const NiMatrix3 w = m_kWorld.m_Rotate;
    const NiMatrix3 wt = w.Transpose();
    const NiPoint3& t = m_kWorld.m_Translate;
    const NiPoint3& eye = cameraWorld.m_Translate;
    NiPoint3 back = -cameraWorld.m_Rotate.GetCol(0);
    NiPoint3 up = cameraWorld.m_Rotate.GetCol(1);
    NiPoint3 right = cameraWorld.m_Rotate.GetCol(2);

    NiMatrix3 m;
    m.MakeIdentity();
    switch (GetMode())
    {
    case ALWAYS_FACE_CAMERA:
        m = FaceAlways(wt * back, wt * up, wt * right);
        break;
    case ROTATE_ABOUT_UP:
    {
        const NiPoint3 v = (wt * (eye - t)) * (1.0f / m_kWorld.m_fScale);
        const float len = std::sqrt(v.x * v.x + v.z * v.z);
        if (len >= 1e-12f)
        {
            const float inverse = 1.0f / len;
            m.SetCols(NiPoint3(v.z, 0, -v.x) * inverse, NiPoint3(0, len, 0) * inverse,
                      NiPoint3(v.x, 0, v.z) * inverse);
        }
        break;
    }
    case RIGID_FACE_CAMERA:
        m = NiMatrix3(wt * right, wt * up, wt * back);
        break;
    case ALWAYS_FACE_CENTER:
        if (AimAtCenter(eye, t, back, up, right))
        {
            m = FaceAlways(wt * back, wt * up, wt * right);
        }
        break;
    case RIGID_FACE_CENTER:
        if (AimAtCenter(eye, t, back, up, right))
        {
            m = NiMatrix3(wt * right, wt * up, wt * back);
        }
        break;
    default:
        break;
    }
    m_kWorld.m_Rotate = w * m;

    for (uint32_t i = 0; i < GetArrayCount(); ++i)
    {
        if (NiAVObject* child = GetAt(i))
        {
            child->UpdateDownwardPass(m_fSavedTime, GetUpdateControllers());
        }
    }
}

void NiBillboardNode::RotateToCamera(const NiCamera* camera)
{
    if (camera != nullptr)
    {
        RotateToCamera(camera->GetWorldTransform());
    }
}

void NiBillboardNode::OnVisible(NiCullingProcess& culler)
{
    RotateToCamera(culler.GetCamera());
    NiNode::OnVisible(culler);
}

void NiBillboardNode::UpdateDownwardPass(float time, bool updateControllers)
{
    m_usFlags |= UPDATE_CONTROLLERS_MASK;
    m_fSavedTime = time;
    NiNode::UpdateDownwardPass(time, updateControllers);
    UpdateWorldBound();
}

void NiBillboardNode::UpdateSelectedDownwardPass(float time)
{
    m_fSavedTime = time;
    NiNode::UpdateSelectedDownwardPass(time);
    UpdateWorldBound();
}

void NiBillboardNode::UpdateRigidDownwardPass(float time)
{
    m_fSavedTime = time;
    NiNode::UpdateRigidDownwardPass(time);
    UpdateWorldBound();
}

void NiBillboardNode::UpdateWorldBound()
{
    bool hasChild = false;
    for (uint32_t i = 0; i < GetArrayCount() && !hasChild; ++i)
    {
        hasChild = GetAt(i) != nullptr;
    }
    if (!hasChild)
    {
        return;
    }
    // Wide enough for the children under any turn about the node's own position.
    const NiBound previous = m_kWorldBound;
    const NiPoint3& t = m_kWorld.m_Translate;
    m_kWorldBound.SetCenterAndRadius(t, previous.GetRadius() + (previous.GetCenter() - t).Length());
    NotifyBoundChanged(previous);
}

NiObject* NiBillboardNode::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiBillboardNode;
    CopyMembers(clone, cloning);
    return clone;
}

void NiBillboardNode::CopyMembers(NiBillboardNode* dest, NiCloningProcess& cloning)
{
    NiNode::CopyMembers(dest, cloning);
    dest->m_usFlags = m_usFlags;
}

void NiBillboardNode::LoadBinary(NiStream& stream)
{
    NiNode::LoadBinary(stream);
    stream.Read(m_usFlags);
    m_usFlags |= UPDATE_CONTROLLERS_MASK;
}

void NiBillboardNode::LinkObject(NiStream& stream)
{
    NiNode::LinkObject(stream);
}

bool NiBillboardNode::RegisterStreamables(NiStream& stream)
{
    return NiNode::RegisterStreamables(stream);
}

void NiBillboardNode::SaveBinary(NiStream& stream)
{
    NiNode::SaveBinary(stream);
    stream.Write(m_usFlags);
}

bool NiBillboardNode::IsEqual(NiObject* object)
{
    return NiNode::IsEqual(object) && GetMode() == static_cast<NiBillboardNode*>(object)->GetMode();
}

void NiBillboardNode::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiNode::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiBillboardNode"));
    const uint16_t mode = GetMode();
    NiAddViewerString(strings,
                      NiGetViewerString("m_eMode", mode <= RIGID_FACE_CENTER ? kModeNames[mode] : ""));
}
