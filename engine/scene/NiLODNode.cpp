// Level-of-detail nodes: the level chosen at cull time, the data's world values, and the node's
// file form (the switch fields and one data link), clone, comparison and viewer lines.
#include "engine/scene/NiLODNode.h"

#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <cstring>

NiImplementRTTI(NiLODNode, NiSwitchNode);

NiLODNode::NiLODNode()
{
    m_iIndex = 0;
}

void NiLODNode::UpdateWorldData()
{
    NiSwitchNode::UpdateWorldData();
    if (m_spLODData != nullptr)
    {
        m_spLODData->UpdateWorldData(*this);
    }
}

void NiLODNode::OnVisible(NiCullingProcess& culler)
{
    const NiCamera* camera = culler.GetCamera();
    if (m_bLODActive && m_spLODData != nullptr && camera != nullptr)
    {
        int32_t index = m_spLODData->GetLODLevel(*camera, *this);
        if (index >= 0)
        {
            // A level past the children or on an empty slot shows the nearest existing child
            // below it.
            while (index >= 0 && (static_cast<uint32_t>(index) >= GetArrayCount() ||
                                  GetAt(static_cast<uint32_t>(index)) == nullptr))
            {
                --index;
            }
        }
        m_iIndex = index < -1 ? -1 : index;
    }
    NiSwitchNode::OnVisible(culler);
}

NiObject* NiLODNode::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiLODNode;
    CopyMembers(clone, cloning);
    return clone;
}

void NiLODNode::CopyMembers(NiLODNode* dest, NiCloningProcess& cloning)
{
    NiSwitchNode::CopyMembers(dest, cloning);
    dest->m_spLODData = m_spLODData != nullptr ? m_spLODData->Duplicate() : nullptr;
}

void NiLODNode::LoadBinary(NiStream& stream)
{
    NiSwitchNode::LoadBinary(stream);
    stream.ReadLinkID();
}

void NiLODNode::LinkObject(NiStream& stream)
{
    NiSwitchNode::LinkObject(stream);
    m_spLODData = stream.GetLinkedObject<NiLODData>();
}

bool NiLODNode::RegisterStreamables(NiStream& stream)
{
    if (!NiSwitchNode::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spLODData != nullptr)
    {
        m_spLODData->RegisterStreamables(stream);
    }
    return true;
}

void NiLODNode::SaveBinary(NiStream& stream)
{
    NiSwitchNode::SaveBinary(stream);
    stream.SaveLinkID(m_spLODData);
}

bool NiLODNode::IsEqual(NiObject* object)
{
    if (!NiSwitchNode::IsEqual(object))
    {
        return false;
    }
    NiLODData* mine = m_spLODData;
    NiLODData* theirs = static_cast<NiLODNode*>(object)->m_spLODData;
    if (mine == nullptr || theirs == nullptr)
    {
        return mine == theirs;
    }
    return std::strcmp(mine->GetRTTI()->GetName(), theirs->GetRTTI()->GetName()) == 0 &&
           mine->IsEqual(theirs);
}

void NiLODNode::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiSwitchNode::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiLODNode"));
    if (m_spLODData != nullptr)
    {
        m_spLODData->GetViewerStrings(strings);
    }
    else
    {
        NiAddViewerString(strings, NiStrdup("NULL LOD Data"));
    }
}
