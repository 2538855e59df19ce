// A node that shows one child at a time and can restrict updates to it; children skipped by
// those updates are brought up to date when they next become visible or bounds are rebuilt.
#pragma once

#include "engine/core/NiNode.h"

class NiSwitchNode : public NiNode
{
    NiDeclareRTTI;

public:
    NiSwitchNode();

    // Stored when -1 <= index < the used size of the children; other values are ignored.
    void SetIndex(int32_t index);
    int32_t GetIndex() const { return m_iIndex; }
    NiAVObject* GetActiveChild() const;
    void SetUpdateOnlyActiveChild(bool on);
    bool GetUpdateOnlyActiveChild() const { return (m_usSwitchFlags & UPDATE_ONLY_ACTIVE_MASK) != 0; }
    bool GetUpdateControllers() const { return (m_usSwitchFlags & UPDATE_CONTROLLERS_MASK) != 0; }
    uint32_t GetUpdateRevision() const { return m_uiRevisionID; }
    // The revision at which the child in `slot` was last brought up to date; 0 for never.
    uint32_t GetChildRevision(uint32_t slot) const { return m_kChildRevisionID.GetAt(slot); }
    float GetLastUpdateTime() const { return m_fSavedTime; }

    // The culling step of this node: the active child, brought up to date first when stale, or
    // null when there is none or it is application culled. Only this child is ever visited.
    NiAVObject* PrepareVisibleChild();
    // Brings every non-null child that missed update passes up to date, in slot order, with the
    // last update time and controller flag.
    void UpdateStaleChildren();

    void AttachChild(NiAVObject* child, bool firstAvailable = false) override;
    NiAVObjectPtr DetachChild(NiAVObject* child) override;
    NiAVObjectPtr DetachChildAt(uint32_t index) override;
    NiAVObjectPtr SetAt(uint32_t index, NiAVObject* child) override;
    void UpdateControllers(float time) override;
    void UpdateNodeBound() override;
    void UpdateDownwardPass(float time, bool updateControllers) override;
    void UpdateSelectedDownwardPass(float time) override;
    void UpdateRigidDownwardPass(float time) override;
    void UpdateWorldBound() override;
    // Culls the active child only (the node's own bound is not tested).
    void OnVisible(NiCullingProcess& culler) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

    static constexpr uint16_t UPDATE_ONLY_ACTIVE_MASK = 0x0001;
    static constexpr uint16_t UPDATE_CONTROLLERS_MASK = 0x0002;

protected:
    void CopyMembers(NiSwitchNode* dest, NiCloningProcess& cloning);

    int32_t m_iIndex = -1;

private:
    bool IsStale(uint32_t slot) const { return m_kChildRevisionID.GetAt(slot) != m_uiRevisionID; }
    void MarkUpToDate(uint32_t slot);
    void ClearRevision(uint32_t slot);
    void CheckIndex();
    // Copies the active child's world bound (when there is one) and tells the observers.
    void TakeActiveChildBound();

    uint16_t m_usSwitchFlags = UPDATE_ONLY_ACTIVE_MASK | UPDATE_CONTROLLERS_MASK;
    float m_fSavedTime = 0.0f;
    uint32_t m_uiRevisionID = 1;
    NiTPrimitiveArray<uint32_t> m_kChildRevisionID;
};

NiSmartPointer(NiSwitchNode);
