// Switch nodes: the active child, update passes limited to it, lazy updates of stale children,
// and the node's file form, clone, comparison and viewer lines.
#include "engine/scene/NiSwitchNode.h"

#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiSwitchNode, NiNode);

NiSwitchNode::NiSwitchNode() : m_kChildRevisionID(1, 1) {}

NiAVObject* NiSwitchNode::GetActiveChild() const
{
    if (m_iIndex < 0 || static_cast<uint32_t>(m_iIndex) >= GetArrayCount())
    {
        return nullptr;
    }
    return GetAt(static_cast<uint32_t>(m_iIndex));
}

void NiSwitchNode::SetIndex(int32_t index)
{
    if (index >= -1 && index < static_cast<int32_t>(GetArrayCount()))
    {
        m_iIndex = index;
    }
}

void NiSwitchNode::SetUpdateOnlyActiveChild(bool on)
{
    m_usSwitchFlags = static_cast<uint16_t>(on ? (m_usSwitchFlags | UPDATE_ONLY_ACTIVE_MASK)
                                               : (m_usSwitchFlags & ~UPDATE_ONLY_ACTIVE_MASK));
}

void NiSwitchNode::MarkUpToDate(uint32_t slot)
{
    m_kChildRevisionID.SetAtGrow(slot, m_uiRevisionID);
}

void NiSwitchNode::ClearRevision(uint32_t slot)
{
    if (slot + 1 == m_kChildRevisionID.GetSize())
    {
        m_kChildRevisionID.RemoveAt(slot);
    }
    else if (slot < m_kChildRevisionID.GetSize())
    {
        m_kChildRevisionID.SetAt(slot, 0);
    }
}

void NiSwitchNode::CheckIndex()
{
    if (m_iIndex >= 0 && GetActiveChild() == nullptr)
    {
        m_iIndex = -1;
    }
}

void NiSwitchNode::TakeActiveChildBound()
{
    NiAVObject* child = GetActiveChild();
    if (child == nullptr)
    {
        return;
    }
    const NiBound previous = m_kWorldBound;
    m_kWorldBound = child->GetWorldBound();
    NotifyBoundChanged(previous);
}

// ---------------------------------------------------------------------------------------------
// Child slots: every change forgets which children are current.

void NiSwitchNode::AttachChild(NiAVObject* child, bool firstAvailable)
{
    m_uiRevisionID = 1;
    NiNode::AttachChild(child, firstAvailable);
    m_kChildRevisionID.Add(0);
}

NiAVObjectPtr NiSwitchNode::DetachChild(NiAVObject* child)
{
    m_uiRevisionID = 1;
    for (uint32_t i = 0; child != nullptr && i < GetArrayCount(); ++i)
    {
        if (GetAt(i) == child)
        {
            ClearRevision(i);
            break;
        }
    }
    NiAVObjectPtr detached = NiNode::DetachChild(child);
    CheckIndex();
    return detached;
}

NiAVObjectPtr NiSwitchNode::DetachChildAt(uint32_t index)
{
    m_uiRevisionID = 1;
    if (index < GetArrayCount())
    {
        ClearRevision(index);
    }
    NiAVObjectPtr detached = NiNode::DetachChildAt(index);
    CheckIndex();
    return detached;
}

NiAVObjectPtr NiSwitchNode::SetAt(uint32_t index, NiAVObject* child)
{
    m_uiRevisionID = 1;
    m_kChildRevisionID.SetAtGrow(index, 0);
    return NiNode::SetAt(index, child);
}

// ---------------------------------------------------------------------------------------------
// Update passes

void NiSwitchNode::UpdateControllers(float time)
{
    if (!GetUpdateOnlyActiveChild())
    {
        NiNode::UpdateControllers(time);
        return;
    }
    if (m_iIndex < 0)
    {
        return;
    }
    UpdateObjectControllers(time, true);
    if (NiAVObject* child = GetActiveChild())
    {
        child->UpdateControllers(time);
    }
}

void NiSwitchNode::UpdateStaleChildren()
{
    for (uint32_t i = 0; i < GetArrayCount(); ++i)
    {
        NiAVObject* child = GetAt(i);
        if (child != nullptr && IsStale(i))
        {
            MarkUpToDate(i);
            child->UpdateDownwardPass(m_fSavedTime, GetUpdateControllers());
        }
    }
}

void NiSwitchNode::UpdateNodeBound()
{
    UpdateStaleChildren();
    NiNode::UpdateNodeBound();
}

void NiSwitchNode::UpdateDownwardPass(float time, bool updateControllers)
{
    m_usSwitchFlags = static_cast<uint16_t>(updateControllers ? (m_usSwitchFlags | UPDATE_CONTROLLERS_MASK)
                                                              : (m_usSwitchFlags & ~UPDATE_CONTROLLERS_MASK));
    m_fSavedTime = time;
    if (!GetUpdateOnlyActiveChild())
    {
        NiNode::UpdateDownwardPass(time, updateControllers);
        return;
    }
    ++m_uiRevisionID;
    if (updateControllers)
    {
        UpdateObjectControllers(time, true);
    }
    UpdateWorldData();
    if (NiAVObject* child = GetActiveChild())
    {
        child->UpdateDownwardPass(time, updateControllers);
        MarkUpToDate(static_cast<uint32_t>(m_iIndex));
        TakeActiveChildBound();
    }
}

void NiSwitchNode::UpdateSelectedDownwardPass(float time)
{
    m_fSavedTime = time;
    if (!GetUpdateOnlyActiveChild())
    {
        NiNode::UpdateSelectedDownwardPass(time);
        return;
    }
    ++m_uiRevisionID;
    UpdateObjectControllers(time, GetBit(SELECTIVE_PROP_CONTROLLER_MASK));
    UpdateWorldData();
    if (NiAVObject* child = GetActiveChild())
    {
        if (child->GetSelectiveUpdate())
        {
            if (child->GetSelectiveUpdateRigid())
            {
                child->UpdateRigidDownwardPass(time);
            }
            else
            {
                child->UpdateSelectedDownwardPass(time);
            }
        }
        MarkUpToDate(static_cast<uint32_t>(m_iIndex));
        TakeActiveChildBound();
    }
}

void NiSwitchNode::UpdateRigidDownwardPass(float time)
{
    m_fSavedTime = time;
    if (!GetUpdateOnlyActiveChild())
    {
        NiNode::UpdateRigidDownwardPass(time);
        return;
    }
    ++m_uiRevisionID;
    UpdateObjectControllers(time, GetBit(SELECTIVE_PROP_CONTROLLER_MASK));
    UpdateWorldData();
    if (NiAVObject* child = GetActiveChild())
    {
        if (child->GetSelectiveUpdate())
        {
            child->UpdateRigidDownwardPass(time);
        }
        MarkUpToDate(static_cast<uint32_t>(m_iIndex));
        TakeActiveChildBound();
    }
}

void NiSwitchNode::UpdateWorldBound()
{
    if (!GetUpdateOnlyActiveChild())
    {
        NiNode::UpdateWorldBound();
        return;
    }
    if (GetActiveChild() != nullptr)
    {
        TakeActiveChildBound();
        return;
    }
    const NiBound previous = m_kWorldBound;
    m_kWorldBound.SetRadius(0.0f);
    NotifyBoundChanged(previous);
}

NiAVObject* NiSwitchNode::PrepareVisibleChild()
{
    NiAVObject* child = GetActiveChild();
    if (child == nullptr)
    {
        return nullptr;
    }
    const uint32_t slot = static_cast<uint32_t>(m_iIndex);
    if (IsStale(slot))
    {
        MarkUpToDate(slot);
        child->UpdateDownwardPass(m_fSavedTime, GetUpdateControllers());
    }
    return child->GetAppCulled() ? nullptr : child;
}

void NiSwitchNode::OnVisible(NiCullingProcess& culler)
{
    if (NiAVObject* child = PrepareVisibleChild())
    {
        culler.ProcessObject(child);
    }
}

// ---------------------------------------------------------------------------------------------
// Clone, stream, comparison, viewer lines

NiObject* NiSwitchNode::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiSwitchNode;
    CopyMembers(clone, cloning);
    return clone;
}

void NiSwitchNode::CopyMembers(NiSwitchNode* dest, NiCloningProcess& cloning)
{
    NiNode::CopyMembers(dest, cloning);
    dest->m_usSwitchFlags = m_usSwitchFlags;
    dest->m_iIndex = m_iIndex;
}

void NiSwitchNode::LoadBinary(NiStream& stream)
{
    NiNode::LoadBinary(stream);
    stream.Read(m_usSwitchFlags);
    stream.Read(m_iIndex);
    m_usSwitchFlags |= UPDATE_CONTROLLERS_MASK;
}

void NiSwitchNode::LinkObject(NiStream& stream)
{
    NiNode::LinkObject(stream);
    // Loaded children arrive through the node's own slot filling; give each slot its entry.
    for (uint32_t i = 0; i < GetArrayCount(); ++i)
    {
        if (i >= m_kChildRevisionID.GetSize())
        {
            m_kChildRevisionID.SetAtGrow(i, 0);
        }
    }
    // An index naming no child would make every active-child step read a missing slot.
    if (m_iIndex < -1 || m_iIndex >= static_cast<int32_t>(GetArrayCount()))
    {
        m_iIndex = -1;
    }
}

bool NiSwitchNode::RegisterStreamables(NiStream& stream)
{
    return NiNode::RegisterStreamables(stream);
}

void NiSwitchNode::SaveBinary(NiStream& stream)
{
    NiNode::SaveBinary(stream);
    stream.Write(m_usSwitchFlags);
    stream.Write(m_iIndex);
}

bool NiSwitchNode::IsEqual(NiObject* object)
{
    if (!NiNode::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiSwitchNode*>(object);
    return m_iIndex == other->m_iIndex && GetUpdateOnlyActiveChild() == other->GetUpdateOnlyActiveChild();
}

void NiSwitchNode::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiNode::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiSwitchNode"));
    NiAddViewerString(strings, NiGetViewerString("m_iIndex", m_iIndex));
    NiAddViewerString(strings, NiGetViewerString("m_bUpdateOnlyActive", GetUpdateOnlyActiveChild()));
}
