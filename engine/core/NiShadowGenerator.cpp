// Shadow generator: activation against the shadow manager's limits, map assignment and release
// through the installed callbacks, caster and receiver collection, streaming and cloning.
#include "engine/core/NiShadowGenerator.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiDynamicEffect.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiShadowServices.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriBasedGeom.h"

NiImplementRTTI(NiShadowGenerator, NiObject);

namespace
{
// The shadow manager, maps and techniques belong to the scene library, reached through the
// services it installs.
NiShadowServices& Shadows()
{
    return GetService<NiShadowServices>();
}

template <class Action> void ForEach(const NiShadowGenerator::NodeList& list, Action action)
{
    for (NiTListIterator pos = list.GetHeadPos(); pos != nullptr;)
    {
        action(list.GetNext(pos));
    }
}

// Children in index order; geometry the test accepts is handed on, node-marked children walked.
template <class Test, class Action> void WalkGeometry(NiNode* node, Test test, Action action)
{
    if (node == nullptr)
    {
        return;
    }
    for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
    {
        NiAVObject* child = node->GetAt(i);
        if (child == nullptr)
        {
            continue;
        }
        if (test(child))
        {
            action(static_cast<NiGeometry*>(child));
        }
        else if ((child->GetFlags() & NiAVObject::IS_NODE_MASK) != 0)
        {
            WalkGeometry(static_cast<NiNode*>(child), test, action);
        }
    }
}

bool IsTriGeometry(NiAVObject* object)
{
    return NiIsKindOfClass(NiTriBasedGeom, object);
}

bool IsGeometry(NiAVObject* object)
{
    return NiIsKindOfClass(NiGeometry, object);
}

// Whether `target` lies below `root`, walking only children that are nodes.
bool IsNodeBelow(NiNode* root, NiNode* target)
{
    for (uint32_t i = 0; i < root->GetArrayCount(); ++i)
    {
        NiNode* child = NiDynamicCast(NiNode, root->GetAt(i));
        if (child != nullptr && (child == target || IsNodeBelow(child, target)))
        {
            return true;
        }
    }
    return false;
}

bool IsGeometryBelow(NiNode* root, NiGeometry* target)
{
    for (uint32_t i = 0; i < root->GetArrayCount(); ++i)
    {
        NiAVObject* child = root->GetAt(i);
        if (child == nullptr)
        {
            continue;
        }
        if (NiIsKindOfClass(NiGeometry, child))
        {
            if (child == target)
            {
                return true;
            }
        }
        else if (NiNode* node = NiDynamicCast(NiNode, child);
                 node != nullptr && IsGeometryBelow(node, target))
        {
            return true;
        }
    }
    return false;
}

void AttachAbsent(NiShadowGenerator::NodeList& list, NiNode* node)
{
    if (node != nullptr && list.FindPos(node) == nullptr)
    {
        list.AddHead(node);
    }
}

void ReadNodeLinks(NiStream& stream, NiShadowGenerator::NodeList& list)
{
    const uint32_t count = stream.GetNumberOfLinkIDs();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (NiNode* node = NiDynamicCast(NiNode, stream.GetObjectFromLinkID()); node != nullptr)
        {
            list.AddTail(node);
        }
    }
}

void SaveNodeLinks(NiStream& stream, const NiShadowGenerator::NodeList& list)
{
    stream.Write(static_cast<uint32_t>(list.GetSize()));
    ForEach(list, [&stream](NiNode* node) { stream.SaveLinkID(node); });
}

bool SameNodes(const NiShadowGenerator::NodeList& a, const NiShadowGenerator::NodeList& b)
{
    if (a.GetSize() != b.GetSize())
    {
        return false;
    }
    NiTListIterator posA = a.GetHeadPos();
    NiTListIterator posB = b.GetHeadPos();
    while (posA != nullptr && posB != nullptr)
    {
        if (a.GetNext(posA) != b.GetNext(posB))
        {
            return false;
        }
    }
    return true;
}

void CloneNodeList(const NiShadowGenerator::NodeList& source, NiShadowGenerator::NodeList& dest,
                   NiCloningProcess& cloning, uint32_t rule)
{
    // Walked from the tail, so that attaching at the head keeps the source's order.
    for (NiTListIterator pos = source.GetTailPos(); pos != nullptr; pos = source.GetPrevPos(pos))
    {
        NiNode* node = source.Get(pos);
        auto* nodeClone = static_cast<NiNode*>(cloning.FindClone(node));
        if (nodeClone != nullptr)
        {
            AttachAbsent(dest, nodeClone);
        }
        else if (rule != NiCloningProcess::RELATIONS_CLONED_ONLY)
        {
            AttachAbsent(dest, node);
        }
    }
}
} // namespace

uint32_t NiShadowGenerator::GetLightIndex(uint8_t effectType)
{
    switch (effectType)
    {
    case NiDynamicEffect::DIR_LIGHT:
    case NiDynamicEffect::SHADOWDIR_LIGHT:
        return LIGHT_DIRECTIONAL;
    case NiDynamicEffect::POINT_LIGHT:
    case NiDynamicEffect::SHADOWPOINT_LIGHT:
        return LIGHT_POINT;
    case NiDynamicEffect::SPOT_LIGHT:
    case NiDynamicEffect::SHADOWSPOT_LIGHT:
        return LIGHT_SPOT;
    default:
        return LIGHT_NONE;
    }
}

NiShadowGenerator::NiShadowGenerator()
{
    MarkShadowMapsDirty();
}

NiShadowGenerator::NiShadowGenerator(NiDynamicEffect* light) : m_pkDynEffect(light)
{
    SetBit(ACTIVE, light != nullptr && light->GetSwitch());
    MarkShadowMapsDirty();
}

NiShadowGenerator::~NiShadowGenerator()
{
    ReleaseAllShadowMaps();
    if (m_pkDynEffect != nullptr && m_pkDynEffect->GetShadowGenerator() == this)
    {
        // Clearing the pointer also drops a shadowed light code back to the plain one.
        m_pkDynEffect->SetShadowGenerator(nullptr);
    }
    m_pkDynEffect = nullptr;
    m_kUnaffectedCasterList.RemoveAll();
    m_kUnaffectedReceiverList.RemoveAll();
}

NiObject* NiShadowGenerator::CreateObject()
{
    return new NiShadowGenerator;
}

void NiShadowGenerator::SetDefaultCallbacks()
{
    m_pfnGetShadowMap = &SingleShadowMapGetShadowMap;
    m_pfnAssignShadowMap = &SingleShadowMapAssignShadowMap;
    m_pfnGetShadowMapByIndex = &SingleShadowMapGetShadowMapByIndex;
    m_pfnGetShadowMapCount = &SingleShadowMapGetShadowMapCount;
    m_pfnGetShaderConstantData = &SingleShadowMapGetShaderConstantData;
    m_pfnReleaseAllShadowMaps = &SingleShadowMapReleaseAllShadowMaps;
}

NiShadowMap* NiShadowGenerator::SingleShadowMapGetShadowMap(NiShadowGenerator* generator, uint32_t,
                                                            uint32_t mapIndex)
{
    if (mapIndex != 0 && mapIndex != kAnyMapIndex)
    {
        return nullptr;
    }
    return static_cast<NiShadowMap*>(generator->m_pvExtraData);
}

bool NiShadowGenerator::SingleShadowMapAssignShadowMap(NiShadowGenerator* generator, uint32_t,
                                                       NiShadowMap* map, uint32_t mapIndex)
{
    if (mapIndex != 0)
    {
        return false;
    }
    generator->m_pvExtraData = map;
    return true;
}

NiShadowMap* NiShadowGenerator::SingleShadowMapGetShadowMapByIndex(NiShadowGenerator* generator,
                                                                   uint32_t index)
{
    return index == 0 ? static_cast<NiShadowMap*>(generator->m_pvExtraData) : nullptr;
}

uint32_t NiShadowGenerator::SingleShadowMapGetShadowMapCount(NiShadowGenerator* generator)
{
    return generator->m_pvExtraData != nullptr ? 1 : 0;
}

bool NiShadowGenerator::SingleShadowMapGetShaderConstantData(float* output, NiShadowGenerator* generator,
                                                             uint32_t constantId,
                                                             const NiPropertyState* propertyState,
                                                             NiGeometry*, NiSkinInstance*,
                                                             NiDynamicEffectState*)
{
    if (constantId == kDepthBiasConstant)
    {
        float bias = generator->m_fDepthBias;
        const auto* stencil =
            propertyState != nullptr
                ? static_cast<NiStencilProperty*>(propertyState->GetProperty(NiProperty::STENCIL))
                : nullptr;
        // Two-sided receivers would shadow themselves with the back-face bias.
        if (stencil != nullptr && stencil->GetDrawMode() == NiStencilProperty::DRAW_BOTH &&
            generator->GetRenderBackfaces() && generator->UsingDefaultDepthBias())
        {
            bias = Shadows().GetDefaultDepthBias(generator->m_pkShadowTechnique,
                                                 GetLightIndex(generator->m_pkDynEffect->GetEffectType()),
                                                 false);
        }
        output[0] = bias;
        output[1] = 0.0f;
        output[2] = 0.0f;
        output[3] = 0.0f;
        return true;
    }
    if (constantId == kVSMPowerEpsilonConstant)
    {
        output[0] = 10.0f;
        output[1] = 0.001f;
        output[2] = 0.0f;
        output[3] = 0.0f;
        return true;
    }
    return false;
}

void NiShadowGenerator::SingleShadowMapReleaseAllShadowMaps(NiShadowGenerator* generator)
{
    generator->m_pvExtraData = nullptr;
}

NiShadowMap* NiShadowGenerator::GetShadowMap(uint32_t face, uint32_t mapIndex)
{
    return m_pfnGetShadowMap != nullptr ? m_pfnGetShadowMap(this, face, mapIndex) : nullptr;
}

NiShadowMap* NiShadowGenerator::GetOwnedShadowMap(uint32_t index)
{
    return m_pfnGetShadowMapByIndex != nullptr ? m_pfnGetShadowMapByIndex(this, index) : nullptr;
}

uint32_t NiShadowGenerator::GetShadowMapCount()
{
    return m_pfnGetShadowMapCount != nullptr ? m_pfnGetShadowMapCount(this) : 0;
}

bool NiShadowGenerator::GetShaderConstantData(float* output, uint32_t constantId,
                                              const NiPropertyState* propertyState, NiGeometry* geometry,
                                              NiSkinInstance* skin, NiDynamicEffectState* effectState)
{
    return m_pfnGetShaderConstantData != nullptr &&
           m_pfnGetShaderConstantData(output, this, constantId, propertyState, geometry, skin, effectState);
}

void NiShadowGenerator::UpdateLightCode()
{
    if (m_pkDynEffect == nullptr)
    {
        return;
    }
    const uint8_t code = m_pkDynEffect->GetEffectType();
    // Only point, directional and spot lights have shadowed codes.
    if (GetActive() && code >= NiDynamicEffect::POINT_LIGHT && code <= NiDynamicEffect::SPOT_LIGHT)
    {
        m_pkDynEffect->SetEffectType(static_cast<uint8_t>(code + 3));
    }
    else if (!GetActive() && code >= NiDynamicEffect::SHADOWPOINT_LIGHT &&
             code <= NiDynamicEffect::SHADOWSPOT_LIGHT)
    {
        m_pkDynEffect->SetEffectType(static_cast<uint8_t>(code - 3));
    }
}

bool NiShadowGenerator::SetActive(bool active, bool updateReceivers)
{
    if (m_pkDynEffect == nullptr)
    {
        return false;
    }
    bool result = true;
    if (GetActive() != active)
    {
        // A switched-off light cannot be activated.
        const bool allowed = (m_pkDynEffect->GetSwitch() || !active) && Shadows().HasShadowManager();
        const bool accepted = allowed && (active ? Shadows().ActivateShadowGenerator(this)
                                                 : Shadows().DeactivateShadowGenerator(this));
        if (accepted)
        {
            SetBit(ACTIVE, active);
            if (!active)
            {
                ReleaseAllShadowMaps();
            }
            if (updateReceivers)
            {
                UpdateReceivers();
            }
        }
        result = accepted;
    }
    UpdateLightCode();
    return result;
}

void NiShadowGenerator::MarkShadowMapsDirty()
{
    SetBit(DIRTY_SHADOWMAP, true);
    const uint32_t count = GetShadowMapCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (NiShadowMap* map = GetOwnedShadowMap(i); map != nullptr)
        {
            Shadows().MarkRenderNeeded(map);
        }
    }
}

bool NiShadowGenerator::AreShadowMapsDirty()
{
    if (!GetBit(DIRTY_SHADOWMAP))
    {
        return false;
    }
    const uint32_t count = GetShadowMapCount();
    if (m_pfnGetShadowMapCount == nullptr || count == 0)
    {
        return true;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        NiShadowMap* map = GetOwnedShadowMap(i);
        if (map != nullptr && Shadows().IsRenderNeeded(map))
        {
            return true;
        }
    }
    SetBit(DIRTY_SHADOWMAP, false);
    return false;
}

bool NiShadowGenerator::AssignShadowMap(NiShadowMap* map, uint32_t face, NiTListIterator poolEntry,
                                        uint32_t mapIndex)
{
    if (!GetActive() || map == nullptr)
    {
        return false;
    }
    SetBit(DIRTY_SHADOWMAP, true);
    Shadows().SetClickGenerator(map, this);
    Shadows().RemoveFromFreePool(map, poolEntry);
    Shadows().MarkRenderNeeded(map);
    const bool assigned = m_pfnAssignShadowMap != nullptr && m_pfnAssignShadowMap(this, face, map, mapIndex);
    if (!assigned)
    {
        // A map the callbacks did not keep goes back to the pool rather than being lost to it.
        Shadows().SetClickGenerator(map, nullptr);
        Shadows().ReturnToFreePool(map);
    }
    UpdateReceivers();
    return assigned;
}

void NiShadowGenerator::ReleaseAllShadowMaps()
{
    SetBit(DIRTY_RENDERVIEWS, true);
    if (!GetStatic())
    {
        MarkShadowMapsDirty();
    }
    const uint32_t count = GetShadowMapCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (NiShadowMap* map = GetOwnedShadowMap(i); map != nullptr)
        {
            Shadows().SetClickGenerator(map, nullptr);
            Shadows().ReturnToFreePool(map);
        }
    }
    if (m_pfnReleaseAllShadowMaps != nullptr)
    {
        m_pfnReleaseAllShadowMaps(this);
    }
    UpdateReceivers();
}

void NiShadowGenerator::UpdateReceivers()
{
    GeometryList receivers;
    GetReceiverGeometryList(receivers);
    // Receivers' shaders take in or drop this light's shadow lookup.
    for (NiTListIterator pos = receivers.GetHeadPos(); pos != nullptr;)
    {
        receivers.GetNext(pos)->SetMaterialNeedsUpdate(true);
    }
}

void NiShadowGenerator::CollectGeometry(GeometryList& list, const NodeList& generatorNodes) const
{
    list.RemoveAll();
    if (m_pkDynEffect == nullptr)
    {
        return;
    }
    ForEach(m_pkDynEffect->GetAffectedNodeList(),
            [&list](NiNode* node) {
                WalkGeometry(node, IsTriGeometry, [&list](NiGeometry* geometry) { list.AddTail(geometry); });
            });
    auto removeBelow = [&list](NiNode* node)
    { WalkGeometry(node, IsGeometry, [&list](NiGeometry* geometry) { list.Remove(geometry); }); };
    ForEach(m_pkDynEffect->GetUnaffectedNodeList(), removeBelow);
    ForEach(generatorNodes, removeBelow);
}

NiShadowGenerator::GeometryList& NiShadowGenerator::GetCasterGeometryList(GeometryList& casters)
{
    CollectGeometry(casters, m_kUnaffectedCasterList);
    return casters;
}

NiShadowGenerator::GeometryList& NiShadowGenerator::GetReceiverGeometryList(GeometryList& receivers)
{
    CollectGeometry(receivers, m_kUnaffectedReceiverList);
    return receivers;
}

bool NiShadowGenerator::IsUnaffectedReceiverNode(NiNode* node) const
{
    if (node == nullptr)
    {
        return false;
    }
    for (NiTListIterator pos = m_kUnaffectedReceiverList.GetHeadPos(); pos != nullptr;)
    {
        NiNode* receiver = m_kUnaffectedReceiverList.GetNext(pos);
        if (receiver != nullptr && (receiver == node || IsNodeBelow(receiver, node)))
        {
            return true;
        }
    }
    return false;
}

bool NiShadowGenerator::IsUnaffectedReceiverGeometry(NiGeometry* geometry) const
{
    if (geometry == nullptr)
    {
        return false;
    }
    for (NiTListIterator pos = m_kUnaffectedReceiverList.GetHeadPos(); pos != nullptr;)
    {
        NiNode* receiver = m_kUnaffectedReceiverList.GetNext(pos);
        if (receiver != nullptr && IsGeometryBelow(receiver, geometry))
        {
            return true;
        }
    }
    return false;
}

bool NiShadowGenerator::UsingDefaultDepthBias() const
{
    if (m_pkShadowTechnique == nullptr || m_pkDynEffect == nullptr ||
        m_pkDynEffect->GetEffectType() == NiDynamicEffect::AMBIENT_LIGHT)
    {
        return false;
    }
    const uint32_t lightIndex = GetLightIndex(m_pkDynEffect->GetEffectType());
    return m_fDepthBias ==
           Shadows().GetDefaultDepthBias(m_pkShadowTechnique, lightIndex, GetRenderBackfaces());
}

void NiShadowGenerator::AttachUnaffectedCasterNode(NiNode* node)
{
    AttachAbsent(m_kUnaffectedCasterList, node);
}

void NiShadowGenerator::DetachUnaffectedCasterNode(NiNode* node)
{
    m_kUnaffectedCasterList.Remove(node);
}

void NiShadowGenerator::DetachAllUnaffectedCasterNodes()
{
    m_kUnaffectedCasterList.RemoveAll();
}

void NiShadowGenerator::AttachUnaffectedReceiverNode(NiNode* node)
{
    AttachAbsent(m_kUnaffectedReceiverList, node);
}

void NiShadowGenerator::DetachUnaffectedReceiverNode(NiNode* node)
{
    m_kUnaffectedReceiverList.Remove(node);
}

void NiShadowGenerator::DetachAllUnaffectedReceiverNodes()
{
    m_kUnaffectedReceiverList.RemoveAll();
}

NiObject* NiShadowGenerator::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiShadowGenerator;
    cloning.GetCloneMap().SetAt(this, clone);
    clone->m_pkShadowTechnique = m_pkShadowTechnique;
    clone->m_uFlags = m_uFlags;
    clone->m_fDepthBias = m_fDepthBias;
    clone->m_fNearClippingDist = m_fNearClippingDist;
    clone->m_fFarClippingDist = m_fFarClippingDist;
    clone->m_fDirLightFrustumWidth = m_fDirLightFrustumWidth;
    clone->m_usSizeHint = m_usSizeHint;
    return clone;
}

void NiShadowGenerator::ProcessClone(NiCloningProcess& cloning)
{
    NiObject::ProcessClone(cloning);
    auto* clone = static_cast<NiShadowGenerator*>(cloning.FindClone(this));
    const uint32_t rule = cloning.GetRelationRule();
    if (clone == nullptr || clone == this || rule == NiCloningProcess::RELATIONS_NONE)
    {
        return;
    }
    CloneNodeList(m_kUnaffectedCasterList, clone->m_kUnaffectedCasterList, cloning, rule);
    CloneNodeList(m_kUnaffectedReceiverList, clone->m_kUnaffectedReceiverList, cloning, rule);
}

void NiShadowGenerator::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    NiFixedString techniqueName;
    stream.LoadFixedString(techniqueName);
    uint16_t flags = 0;
    stream.Read(flags);
    m_uFlags = static_cast<uint16_t>(flags & 0x03FF);
    stream.ReadMultipleLinkIDs();
    stream.ReadMultipleLinkIDs();
    stream.ReadLinkID();
    stream.Read(m_fDepthBias);
    stream.Read(m_usSizeHint);
    if (stream.GetFileVersion() >= kFirstVersionWithClipping)
    {
        stream.Read(m_fNearClippingDist);
        stream.Read(m_fFarClippingDist);
        stream.Read(m_fDirLightFrustumWidth);
    }

    // An unknown technique falls back to the first one registered.
    m_pkShadowTechnique = Shadows().FindActiveShadowTechnique(techniqueName);
}

void NiShadowGenerator::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    ReadNodeLinks(stream, m_kUnaffectedCasterList);
    ReadNodeLinks(stream, m_kUnaffectedReceiverList);
    m_pkDynEffect = NiDynamicCast(NiDynamicEffect, stream.GetObjectFromLinkID());
    Shadows().AddShadowGenerator(this);
}

bool NiShadowGenerator::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_pkShadowTechnique != nullptr)
    {
        stream.RegisterFixedString(Shadows().GetTechniqueName(m_pkShadowTechnique));
    }
    return true;
}

void NiShadowGenerator::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.SaveFixedString(m_pkShadowTechnique != nullptr ? Shadows().GetTechniqueName(m_pkShadowTechnique)
                                                          : NiFixedString());
    stream.Write(m_uFlags);
    SaveNodeLinks(stream, m_kUnaffectedCasterList);
    SaveNodeLinks(stream, m_kUnaffectedReceiverList);
    stream.SaveLinkID(m_pkDynEffect);
    stream.Write(m_fDepthBias);
    stream.Write(m_usSizeHint);
    stream.Write(m_fNearClippingDist);
    stream.Write(m_fFarClippingDist);
    stream.Write(m_fDirLightFrustumWidth);
}

bool NiShadowGenerator::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = NiDynamicCast(NiShadowGenerator, object);
    return other != nullptr && other->m_pkDynEffect == m_pkDynEffect &&
           other->m_pkShadowTechnique == m_pkShadowTechnique &&
           SameNodes(m_kUnaffectedCasterList, other->m_kUnaffectedCasterList) &&
           SameNodes(m_kUnaffectedReceiverList, other->m_kUnaffectedReceiverList);
}
