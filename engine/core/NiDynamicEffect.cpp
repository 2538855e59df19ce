// Dynamic-effect base: the two node lists, the index counter, and cloning with the relation rule.
#include "engine/core/NiDynamicEffect.h"

#include "engine/core/NiStream.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiShadowGenerator.h"
#include "engine/core/NiShadowServices.h"
#include "engine/core/NiViewerStrings.h"

#include <atomic>
#include <cstdio>

NiImplementRTTI(NiDynamicEffect, NiAVObject);

namespace
{
std::atomic<uint32_t> s_nextIndex{1};

template <class Action> void ForEachNode(const NiDynamicEffect::NodeList& list, Action action)
{
    for (NiTListIterator pos = list.GetHeadPos(); pos != nullptr;)
    {
        action(list.GetNext(pos));
    }
}
} // namespace

NiDynamicEffect::NiDynamicEffect() : m_uiIndex(s_nextIndex.fetch_add(1)) {}

NiDynamicEffect::~NiDynamicEffect()
{
    DetachAllAffectedNodes();
    DetachAllUnaffectedNodes();
    if (m_pkShadowGenerator != nullptr)
    {
        // A generator nothing else counts (a clone's, with no shadow manager) goes with its light.
        NiShadowGeneratorPtr generator = m_pkShadowGenerator;
        m_pkShadowGenerator = nullptr;
        generator->SetAssignedDynamicEffect(nullptr);
        GetService<NiShadowServices>().RemoveShadowGenerator(generator);
    }
}

void NiDynamicEffect::SetShadowGenerator(NiShadowGenerator* generator)
{
    m_pkShadowGenerator = generator;
    // Only point, directional and spot lights have shadowed codes: an ambient light or a texture
    // effect keeps its own.
    if (generator != nullptr && m_ucEffectType >= POINT_LIGHT && m_ucEffectType <= SPOT_LIGHT)
    {
        m_ucEffectType = static_cast<uint8_t>(m_ucEffectType + 3);
    }
    else if (generator == nullptr && m_ucEffectType > SPOT_LIGHT && m_ucEffectType <= MAX_LIGHT_TYPE)
    {
        m_ucEffectType = static_cast<uint8_t>(m_ucEffectType - 3);
    }
}

void NiDynamicEffect::AttachAffectedNode(NiNode* node)
{
    if (node == nullptr || m_kAffectedNodeList.FindPos(node) != nullptr)
    {
        return;
    }
    m_kAffectedNodeList.AddHead(node);
    node->AttachEffect(this);
}

void NiDynamicEffect::DetachAffectedNode(NiNode* node)
{
    NiTListIterator pos = m_kAffectedNodeList.FindPos(node);
    if (node == nullptr || pos == nullptr)
    {
        return;
    }
    m_kAffectedNodeList.RemovePos(pos);
    node->DetachEffect(this);
}

void NiDynamicEffect::DetachAllAffectedNodes()
{
    while (!m_kAffectedNodeList.IsEmpty())
    {
        NiNode* node = m_kAffectedNodeList.RemoveHead();
        if (node != nullptr)
        {
            node->DetachEffect(this);
        }
    }
}

void NiDynamicEffect::AttachUnaffectedNode(NiNode* node)
{
    if (node != nullptr && m_kUnaffectedNodeList.FindPos(node) == nullptr)
    {
        m_kUnaffectedNodeList.AddHead(node);
    }
}

void NiDynamicEffect::DetachUnaffectedNode(NiNode* node)
{
    m_kUnaffectedNodeList.RemovePos(m_kUnaffectedNodeList.FindPos(node));
}

void NiDynamicEffect::DetachAllUnaffectedNodes()
{
    m_kUnaffectedNodeList.RemoveAll();
}

bool NiDynamicEffect::IsUnaffectedNode(NiNode* node) const
{
    return node != nullptr && m_kUnaffectedNodeList.FindPos(node) != nullptr;
}

void NiDynamicEffect::CopyMembers(NiDynamicEffect* dest, NiCloningProcess& cloning)
{
    NiAVObject::CopyMembers(dest, cloning);
    dest->m_uiReservedWord = m_uiReservedWord;
    dest->m_uiRevID = m_uiRevID;
    dest->m_bOn = m_bOn;
    if (m_pkShadowGenerator == nullptr)
    {
        return;
    }
    auto* generator = static_cast<NiShadowGenerator*>(cloning.CloneObject(m_pkShadowGenerator));
    if (generator == nullptr)
    {
        return;
    }
    generator->SetAssignedDynamicEffect(dest);
    if (!dest->m_bOn)
    {
        generator->SetFlags(static_cast<uint16_t>(generator->GetFlags() & ~NiShadowGenerator::ACTIVE));
    }
    if (!GetService<NiShadowServices>().AddShadowGenerator(generator))
    {
        dest->m_pkShadowGenerator = generator;
    }
}

bool NiDynamicEffect::RegisterStreamables(NiStream& stream)
{
    if (!NiAVObject::RegisterStreamables(stream))
    {
        return false;
    }
    // A light saves its shadow generator with it.
    if (m_pkShadowGenerator != nullptr)
    {
        m_pkShadowGenerator->RegisterStreamables(stream);
    }
    return true;
}

void NiDynamicEffect::ProcessClone(NiCloningProcess& cloning)
{
    NiAVObject::ProcessClone(cloning);
    if (m_pkShadowGenerator != nullptr)
    {
        m_pkShadowGenerator->ProcessClone(cloning);
    }
    const uint32_t rule = cloning.GetRelationRule();
    auto* clone = static_cast<NiDynamicEffect*>(cloning.FindClone(this));
    if (rule == NiCloningProcess::RELATIONS_NONE || clone == nullptr)
    {
        return;
    }
    // Walked from the tail, so that attaching at the head keeps the source's order.
    for (NiTListIterator pos = m_kAffectedNodeList.GetTailPos(); pos != nullptr;
         pos = m_kAffectedNodeList.GetPrevPos(pos))
    {
        NiNode* node = m_kAffectedNodeList.Get(pos);
        auto* nodeClone = static_cast<NiNode*>(cloning.FindClone(node));
        if (nodeClone != nullptr)
        {
            clone->AttachAffectedNode(nodeClone);
        }
        else if (rule != NiCloningProcess::RELATIONS_CLONED_ONLY)
        {
            clone->AttachAffectedNode(node);
        }
    }
    for (NiTListIterator pos = m_kUnaffectedNodeList.GetTailPos(); pos != nullptr;
         pos = m_kUnaffectedNodeList.GetPrevPos(pos))
    {
        NiNode* node = m_kUnaffectedNodeList.Get(pos);
        auto* nodeClone = static_cast<NiNode*>(cloning.FindClone(node));
        if (nodeClone != nullptr)
        {
            clone->AttachUnaffectedNode(nodeClone);
        }
        else if (rule != NiCloningProcess::RELATIONS_CLONED_ONLY)
        {
            clone->AttachUnaffectedNode(node);
        }
    }
}

bool NiDynamicEffect::IsEqual(NiObject* object)
{
    if (!NiAVObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiDynamicEffect*>(object);
    auto samePresence = [](const NodeList& a, const NodeList& b)
    {
        if (a.GetSize() != b.GetSize())
        {
            return false;
        }
        NiTListIterator pa = a.GetHeadPos();
        NiTListIterator pb = b.GetHeadPos();
        while (pa != nullptr && pb != nullptr)
        {
            if ((a.GetNext(pa) == nullptr) != (b.GetNext(pb) == nullptr))
            {
                return false;
            }
        }
        return true;
    };
    return samePresence(m_kAffectedNodeList, other->m_kAffectedNodeList) &&
           samePresence(m_kUnaffectedNodeList, other->m_kUnaffectedNodeList);
}

void NiDynamicEffect::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiAVObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiDynamicEffect"));
    char label[32];
    int index = 0;
    ForEachNode(m_kAffectedNodeList,
                [&](NiNode* node)
                {
                    std::snprintf(label, sizeof(label), "affected node[%d]", index++);
                    NiAddViewerString(strings, NiGetViewerString(label, static_cast<const void*>(node)));
                });
    index = 0;
    ForEachNode(m_kUnaffectedNodeList,
                [&](NiNode* node)
                {
                    std::snprintf(label, sizeof(label), "unaffected node[%d]", index++);
                    NiAddViewerString(strings, NiGetViewerString(label, static_cast<const void*>(node)));
                });
}

void NiDynamicEffect::LoadBinary(NiStream& stream)
{
    NiAVObject::LoadBinary(stream);
    if (stream.GetFileVersion() > 0x0A010065) // 10.1.0.101
    {
        uint8_t on = 1;
        stream.Read(on);
        m_bOn = on != 0;
    }
    stream.ReadMultipleLinkIDs();
}

void NiDynamicEffect::LinkObject(NiStream& stream)
{
    NiAVObject::LinkObject(stream);
    const uint32_t count = stream.GetNumberOfLinkIDs();
    for (uint32_t i = 0; i < count; ++i)
    {
        AttachUnaffectedNode(NiDynamicCast(NiNode, stream.GetObjectFromLinkID()));
    }
}

void NiDynamicEffect::SaveBinary(NiStream& stream)
{
    NiAVObject::SaveBinary(stream);
    stream.Write(static_cast<uint8_t>(m_bOn ? 1 : 0));
    stream.Write(static_cast<uint32_t>(m_kUnaffectedNodeList.GetSize()));
    // Tail to head: loading adds at the head, which restores this order.
    for (NiTListIterator pos = m_kUnaffectedNodeList.GetTailPos(); pos != nullptr;
         pos = m_kUnaffectedNodeList.GetPrevPos(pos))
    {
        stream.SaveLinkID(m_kUnaffectedNodeList.Get(pos));
    }
}
