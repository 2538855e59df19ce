// Sort-adjust nodes: the sorting mode, its effect on the subtree's visible objects, and the
// node's file form, clone and comparison.
#include "engine/scene/NiSortAdjustNode.h"

#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiVisibleArray.h"

NiImplementRTTI(NiSortAdjustNode, NiNode);

void NiSortAdjustNode::AdjustSorting(NiAVObject* const* appended, uint32_t count) const
{
    for (uint32_t i = 0; appended != nullptr && i < count; ++i)
    {
        NiAVObject* object = appended[i];
        if (object == nullptr)
        {
            continue;
        }
        const uint16_t flags = object->GetFlags();
        object->SetFlags(static_cast<uint16_t>(m_eSortingMode == SORTING_OFF ? (flags | NEVER_SORT_MASK)
                                                                             : (flags & ~NEVER_SORT_MASK)));
    }
}

void NiSortAdjustNode::OnVisible(NiCullingProcess& culler)
{
    NiVisibleArray* visible = culler.GetVisibleSet();
    const uint32_t first = visible != nullptr ? visible->GetCount() : 0;
    NiNode::OnVisible(culler);
    if (visible == nullptr)
    {
        return;
    }
    for (uint32_t i = first; i < visible->GetCount(); ++i)
    {
        NiAVObject* object = visible->GetPointerAt(i);
        AdjustSorting(&object, 1);
    }
}

NiObject* NiSortAdjustNode::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiSortAdjustNode;
    CopyMembers(clone, cloning);
    return clone;
}

void NiSortAdjustNode::CopyMembers(NiSortAdjustNode* dest, NiCloningProcess& cloning)
{
    NiNode::CopyMembers(dest, cloning);
    dest->m_eSortingMode = m_eSortingMode;
}

void NiSortAdjustNode::LoadBinary(NiStream& stream)
{
    NiNode::LoadBinary(stream);
    stream.Read(m_eSortingMode);
    if (m_eSortingMode >= 2)
    {
        m_eSortingMode = SORTING_INHERIT;
    }
    if (stream.GetFileVersion() < kFirstVersionWithoutAccumulatorLink)
    {
        stream.ReadLinkID();
    }
}

void NiSortAdjustNode::LinkObject(NiStream& stream)
{
    NiNode::LinkObject(stream);
    if (stream.GetFileVersion() < kFirstVersionWithoutAccumulatorLink)
    {
        stream.GetObjectFromLinkID(); // consumed and dropped
    }
}

bool NiSortAdjustNode::RegisterStreamables(NiStream& stream)
{
    return NiNode::RegisterStreamables(stream);
}

void NiSortAdjustNode::SaveBinary(NiStream& stream)
{
    NiNode::SaveBinary(stream);
    stream.Write(m_eSortingMode);
}

bool NiSortAdjustNode::IsEqual(NiObject* object)
{
    return NiNode::IsEqual(object) &&
           m_eSortingMode == static_cast<NiSortAdjustNode*>(object)->m_eSortingMode;
}
