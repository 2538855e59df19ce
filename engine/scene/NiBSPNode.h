// A node split by a plane into two children; the child on the far side of the plane from the
// camera is drawn first.
#pragma once

#include "engine/core/NiNode.h"
#include "engine/core/math/NiPlane.h"

class NiBSPNode : public NiNode
{
    NiDeclareRTTI;

public:
    NiBSPNode();

    void SetModelPlane(const NiPlane& plane) { m_kModelPlane = plane; }
    const NiPlane& GetModelPlane() const { return m_kModelPlane; }
    const NiPlane& GetWorldPlane() const { return m_kWorldPlane; }

    // The children in the order the culling step hands them over, seen from a camera at
    // `eye` looking along `direction`: the far side first. Absent and application-culled
    // children are left out; returns how many were written.
    uint32_t GetChildrenInDrawOrder(const NiPoint3& eye, const NiPoint3& direction, NiAVObject* out[2]) const;

    // Two slots only: a third child is refused.
    void AttachChild(NiAVObject* child, bool firstAvailable = false) override;
    NiAVObjectPtr SetAt(uint32_t index, NiAVObject* child) override;
    void UpdateWorldData() override;
    void ApplyTransform(const NiMatrix3& rotation, const NiPoint3& translation, bool onLeft) override;
    // Hands both sides to the culling process, the side away from its camera first.
    void OnVisible(NiCullingProcess& culler) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    void CopyMembers(NiBSPNode* dest, NiCloningProcess& cloning);

private:
    NiPlane m_kModelPlane;
    NiPlane m_kWorldPlane;
};

NiSmartPointer(NiBSPNode);
