// Interior nodes: child slots with parent links, the recursive update passes with bound merging,
// effect lists and effect states, selective-update flags, cloning, comparison and viewer lines.
#include "engine/core/NiNode.h"

#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiRenderer.h"

#include "engine/core/NiStream.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiDynamicEffect.h"
#include "engine/core/NiShadowGenerator.h"
#include "engine/core/NiTimeController.h"
#include "engine/core/NiViewerStrings.h"

#include <cstdio>

NiImplementRTTI(NiNode, NiAVObject);

NiNode::NiNode(uint32_t childCapacity) : m_kChildren(childCapacity, 1)
{
    SetBit(IS_NODE_MASK, true);
}

NiNode::~NiNode()
{
    DetachAllEffects();
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr)
        {
            child->SetParent(nullptr);
        }
    }
    m_kChildren.RemoveAll();
    m_kEffectList.RemoveAll();
}

void NiNode::AttachChild(NiAVObject* child, bool firstAvailable)
{
    if (child == nullptr)
    {
        return;
    }
    // Held while it moves: the old parent's reference may be its only one.
    NiAVObjectPtr keep = child;
    child->AttachParent(this);
    const uint16_t index = firstAvailable ? m_kChildren.AddFirstEmpty(child) : m_kChildren.Add(child);
    if (index == NiTObjectArray<NiAVObjectPtr>::kInvalidIndex)
    {
        // No slot left: the child stays unparented rather than claim a parent that does not hold it.
        child->SetParent(nullptr);
        return;
    }
    child->SetParentSlotHint(index);
}

NiAVObjectPtr NiNode::DetachChild(NiAVObject* child)
{
    if (child == nullptr)
    {
        return nullptr;
    }
    uint32_t index = child->GetParentSlotHint();
    if (index >= m_kChildren.GetSize() || ChildAt(index) != child)
    {
        index = 0;
        while (index < m_kChildren.GetSize() && ChildAt(index) != child)
        {
            ++index;
        }
        if (index == m_kChildren.GetSize())
        {
            return nullptr;
        }
    }
    NiAVObjectPtr detached = m_kChildren.RemoveAt(index);
    child->SetParent(nullptr);
    return detached;
}

NiAVObjectPtr NiNode::DetachChildAt(uint32_t index)
{
    if (index >= m_kChildren.GetSize())
    {
        return nullptr;
    }
    NiAVObjectPtr detached = m_kChildren.RemoveAt(index);
    if (detached != nullptr)
    {
        detached->SetParent(nullptr);
    }
    return detached;
}

NiAVObjectPtr NiNode::SetAt(uint32_t index, NiAVObject* child)
{
    NiAVObjectPtr keep = child;
    if (index < m_kChildren.GetSize())
    {
        NiAVObjectPtr previous = m_kChildren.GetAt(index);
        if (previous != nullptr)
        {
            previous->SetParent(nullptr);
        }
        if (child != nullptr)
        {
            child->AttachParent(this);
        }
        m_kChildren.SetAt(index, child);
        if (child != nullptr)
        {
            child->SetParentSlotHint(static_cast<uint16_t>(index));
        }
        return previous;
    }

    if (child != nullptr)
    {
        child->AttachParent(this);
    }
    if (index >= m_kChildren.GetAllocatedSize())
    {
        // A growth step of 0 would leave the slot missing: grow by at least one.
        const uint32_t growBy = m_kChildren.GetGrowBy() == 0 ? 1 : m_kChildren.GetGrowBy();
        if (!m_kChildren.SetSize(index + growBy))
        {
            if (child != nullptr)
            {
                child->SetParent(nullptr);
            }
            return nullptr;
        }
    }
    m_kChildren.SetAt(index, child);
    if (child != nullptr)
    {
        child->SetParentSlotHint(static_cast<uint16_t>(index));
    }
    return nullptr;
}

void NiNode::AttachEffect(NiDynamicEffect* effect)
{
    if (effect == nullptr || m_kEffectList.FindPos(effect) != nullptr)
    {
        return;
    }
    m_kEffectList.AddHead(effect);
    effect->AttachAffectedNode(this);
}

void NiNode::DetachEffect(NiDynamicEffect* effect)
{
    NiTListIterator pos = m_kEffectList.FindPos(effect);
    if (effect == nullptr || pos == nullptr)
    {
        return;
    }
    m_kEffectList.RemovePos(pos);
    effect->DetachAffectedNode(this);
}

void NiNode::DetachAllEffects()
{
    while (!m_kEffectList.IsEmpty())
    {
        NiDynamicEffect* effect = m_kEffectList.RemoveHead();
        if (effect != nullptr)
        {
            effect->DetachAffectedNode(this);
        }
    }
}

NiDynamicEffectStatePtr NiNode::BuildEffectState()
{
    NiDynamicEffectStatePtr parentState = m_pkParent != nullptr ? m_pkParent->BuildEffectState() : nullptr;
    return PushLocalEffects(parentState, false);
}

NiDynamicEffectStatePtr NiNode::PushLocalEffects(NiDynamicEffectState* parentState, bool copy)
{
    NiDynamicEffectStatePtr state = parentState;
    bool privateCopy = false;
    if (parentState != nullptr)
    {
        auto exclude = [&](NiDynamicEffect* effect)
        {
            if (effect != nullptr && effect->IsUnaffectedNode(this))
            {
                if (!privateCopy)
                {
                    state = parentState->Copy();
                    privateCopy = true;
                }
                state->RemoveEffect(effect);
            }
        };
        // A light reaching this node through a parent may now light a changed scene.
        for (const NiDynamicEffectState::ListItem* item = parentState->GetLights(); item != nullptr;
             item = item->m_pNext)
        {
            if (NiShadowGenerator* generator = item->m_pkEffect->GetShadowGenerator(); generator != nullptr)
            {
                generator->SetRenderViewsDirty(true);
                if (!generator->GetStatic())
                {
                    generator->MarkShadowMapsDirty();
                }
            }
        }
        // The parent's lists are walked while the private copy changes.
        for (const auto* list : {parentState->GetLights(), parentState->GetProjectedLights(),
                                 parentState->GetProjectedShadows()})
        {
            for (const NiDynamicEffectState::ListItem* item = list; item != nullptr; item = item->m_pNext)
            {
                exclude(item->m_pkEffect);
            }
        }
        exclude(parentState->GetEnvironmentMap());
        exclude(parentState->GetFogMap());
    }

    if (m_kEffectList.IsEmpty())
    {
        return state;
    }
    if (state == nullptr)
    {
        state = new NiDynamicEffectState;
    }
    else if (copy && !privateCopy)
    {
        state = parentState->Copy();
    }
    for (NiTListIterator pos = m_kEffectList.GetHeadPos(); pos != nullptr;)
    {
        state->AddEffect(m_kEffectList.GetNext(pos));
    }
    return state;
}

void NiNode::UpdateControllers(float time)
{
    UpdateObjectControllers(time, true);
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr)
        {
            child->UpdateControllers(time);
        }
    }
}

void NiNode::MergeChildBounds()
{
    m_kWorldBound.SetRadius(0.0f);
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr)
        {
            MergeChildBound(child->GetWorldBound());
        }
    }
}

void NiNode::MergeChildBound(const NiBound& bound)
{
    if (bound.GetRadius() == 0.0f)
    {
        return;
    }
    if (m_kWorldBound.GetRadius() == 0.0f)
    {
        m_kWorldBound = bound;
    }
    else
    {
        m_kWorldBound.Merge(bound);
    }
}

void NiNode::UpdateDownwardPass(float time, bool updateControllers)
{
    if (updateControllers)
    {
        UpdateObjectControllers(time, true);
    }
    UpdateWorldData();
    const NiBound previous = m_kWorldBound;
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr)
        {
            child->UpdateDownwardPass(time, updateControllers);
        }
    }
    MergeChildBounds();
    NotifyBoundChanged(previous);
}

void NiNode::UpdateSelectedDownwardPass(float time)
{
    UpdateObjectControllers(time, GetBit(SELECTIVE_PROP_CONTROLLER_MASK));
    if (GetBit(SELECTIVE_XFORMS_MASK))
    {
        UpdateWorldData();
    }
    const NiBound previous = m_kWorldBound;
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child == nullptr || !child->GetSelectiveUpdate())
        {
            continue;
        }
        if (child->GetSelectiveUpdateRigid())
        {
            child->UpdateRigidDownwardPass(time);
        }
        else
        {
            child->UpdateSelectedDownwardPass(time);
        }
    }
    MergeChildBounds();
    NotifyBoundChanged(previous);
}

void NiNode::UpdateRigidDownwardPass(float time)
{
    UpdateObjectControllers(time, GetBit(SELECTIVE_PROP_CONTROLLER_MASK));
    if (GetBit(SELECTIVE_XFORMS_MASK))
    {
        UpdateWorldData();
        const NiBound previous = m_kWorldBound;
        m_kWorldBound.SetCenterAndRadius(
            m_kWorld.m_Translate + (m_kWorld.m_Rotate * m_kModelBound.GetCenter()) * m_kWorld.m_fScale,
            m_kModelBound.GetRadius() * m_kWorld.m_fScale);
        NotifyBoundChanged(previous);
    }
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr && child->GetSelectiveUpdate())
        {
            child->UpdateRigidDownwardPass(time);
        }
    }
}

void NiNode::UpdateWorldBound()
{
    const NiBound previous = m_kWorldBound;
    MergeChildBounds();
    NotifyBoundChanged(previous);
}

void NiNode::UpdateUpwardPass()
{
    UpdateWorldBound();
    if (m_pkParent != nullptr)
    {
        m_pkParent->UpdateUpwardPass();
    }
}

void NiNode::UpdateAttachedChildren(NiAVObject* const* children, uint32_t count, float time)
{
    const NiBound previous = m_kWorldBound;
    for (uint32_t i = 0; i < count; ++i)
    {
        NiAVObject* child = children[i];
        if (child == nullptr || child->GetParent() != this)
        {
            continue;
        }
        child->UpdateDownwardPass(time, true);
        MergeChildBound(child->GetWorldBound());
    }
    NotifyBoundChanged(previous);
    if (m_pkParent != nullptr)
    {
        m_pkParent->UpdateUpwardPass();
    }
}

void NiNode::UpdateNodeBound()
{
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr)
        {
            child->UpdateNodeBound();
        }
    }
    const NiTransform inverse = m_kWorld.Invert();
    m_kModelBound.SetCenterAndRadius(inverse.m_Translate +
                                         (inverse.m_Rotate * m_kWorldBound.GetCenter()) * inverse.m_fScale,
                                     m_kWorldBound.GetRadius() * inverse.m_fScale);
}

void NiNode::UpdatePropertiesDownward(NiPropertyState* parentState)
{
    NiPropertyStatePtr state = PushLocalProperties(parentState, true);
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr)
        {
            child->UpdatePropertiesDownward(state);
        }
    }
}

void NiNode::UpdateEffectsDownward(NiDynamicEffectState* parentState)
{
    NiDynamicEffectStatePtr state = PushLocalEffects(parentState, true);
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr)
        {
            child->UpdateEffectsDownward(state);
        }
    }
}

void NiNode::SetMaterialNeedsUpdate(bool needsUpdate)
{
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr)
        {
            child->SetMaterialNeedsUpdate(needsUpdate);
        }
    }
}

void NiNode::SetDefaultMaterialNeedsUpdateFlag(bool flag)
{
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr)
        {
            child->SetDefaultMaterialNeedsUpdateFlag(flag);
        }
    }
}

void NiNode::ApplyTransform(const NiMatrix3& rotation, const NiPoint3& translation, bool onLeft)
{
    NiMatrix3 childRotation = rotation;
    NiPoint3 childTranslation = translation;
    if (onLeft)
    {
        // Carry the transform into this node's own frame.
        const NiMatrix3& local = m_kLocal.m_Rotate;
        const NiPoint3& localTranslation = m_kLocal.m_Translate;
        childRotation = local.TransposeTimes(rotation) * local;
        childTranslation =
            (local.Transpose() * (rotation * localTranslation + translation - localTranslation)) *
            (1.0f / m_kLocal.m_fScale);
    }
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr)
        {
            child->ApplyTransform(childRotation, childTranslation, true);
        }
    }
}

NiAVObject* NiNode::GetObjectByName(const NiFixedString& name)
{
    if (NiAVObject* found = NiAVObject::GetObjectByName(name))
    {
        return found;
    }
    if (!name.Exists())
    {
        return nullptr;
    }
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr)
        {
            if (NiAVObject* found = child->GetObjectByName(name))
            {
                return found;
            }
        }
    }
    return nullptr;
}

bool NiNode::SetSelectiveUpdateFlags(bool& selectiveUpdate, bool selectiveUpdateTransforms, bool& rigid)
{
    const bool hasTransformController = HasTransformController();
    if (!selectiveUpdateTransforms)
    {
        selectiveUpdateTransforms = hasTransformController || GetBit(ALWAYS_UPDATE_XFORMS_MASK);
    }
    selectiveUpdate = selectiveUpdateTransforms;
    rigid = true;

    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child == nullptr)
        {
            continue;
        }
        bool childSelective = false;
        bool childRigid = true;
        child->SetSelectiveUpdateFlags(childSelective, selectiveUpdateTransforms, childRigid);
        if (childSelective)
        {
            selectiveUpdate = true;
        }
        if (!childRigid)
        {
            rigid = false;
        }
    }

    const bool hasPropertyControllers = HasPropertyControllers();
    if (hasPropertyControllers || GetControllers() != nullptr)
    {
        selectiveUpdate = true;
        SetBit(SELECTIVE_UPDATE_MASK, true);
    }
    else
    {
        SetBit(SELECTIVE_UPDATE_MASK, selectiveUpdate);
    }
    SetBit(SELECTIVE_XFORMS_MASK, selectiveUpdateTransforms);
    SetBit(SELECTIVE_PROP_CONTROLLER_MASK, hasPropertyControllers);
    SetBit(SELECTIVE_RIGID_MASK, rigid);
    if (hasTransformController)
    {
        rigid = false;
    }
    return hasPropertyControllers;
}

NiObject* NiNode::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiNode(0);
    CopyMembers(clone, cloning);
    return clone;
}

void NiNode::CopyMembers(NiNode* dest, NiCloningProcess& cloning)
{
    NiAVObject::CopyMembers(dest, cloning);
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr)
        {
            dest->SetAt(i, static_cast<NiAVObject*>(cloning.CloneObject(child)));
        }
    }
}

void NiNode::ProcessClone(NiCloningProcess& cloning)
{
    NiAVObject::ProcessClone(cloning);
    const uint32_t rule = cloning.GetRelationRule();
    auto* clone = static_cast<NiNode*>(cloning.FindClone(this));
    if (rule != NiCloningProcess::RELATIONS_NONE && clone != nullptr)
    {
        // Walked from the tail, so that attaching at the head keeps the source's order.
        for (NiTListIterator pos = m_kEffectList.GetTailPos(); pos != nullptr;
             pos = m_kEffectList.GetPrevPos(pos))
        {
            NiDynamicEffect* effect = m_kEffectList.Get(pos);
            auto* effectClone = static_cast<NiDynamicEffect*>(cloning.FindClone(effect));
            if (effectClone != nullptr)
            {
                clone->AttachEffect(effectClone);
            }
            else if (rule != NiCloningProcess::RELATIONS_CLONED_ONLY)
            {
                clone->AttachEffect(effect);
            }
        }
    }
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr)
        {
            child->ProcessClone(cloning);
        }
    }
}

bool NiNode::RegisterStreamables(NiStream& stream)
{
    if (!NiAVObject::RegisterStreamables(stream))
    {
        return false;
    }
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr)
        {
            child->RegisterStreamables(stream);
        }
    }
    for (NiTListIterator pos = m_kEffectList.GetHeadPos(); pos != nullptr;)
    {
        NiDynamicEffect* effect = m_kEffectList.GetNext(pos);
        if (effect != nullptr)
        {
            effect->RegisterStreamables(stream);
        }
    }
    return true;
}

bool NiNode::IsEqual(NiObject* object)
{
    if (!NiAVObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiNode*>(object);
    if (m_kChildren.GetSize() != other->m_kChildren.GetSize())
    {
        return false;
    }
    for (uint32_t i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* a = ChildAt(i);
        NiAVObject* b = other->ChildAt(i);
        if ((a == nullptr) != (b == nullptr) || (a != nullptr && !a->IsEqual(b)))
        {
            return false;
        }
    }
    if (m_kEffectList.GetSize() != other->m_kEffectList.GetSize())
    {
        return false;
    }
    NiTListIterator mine = m_kEffectList.GetHeadPos();
    NiTListIterator theirs = other->m_kEffectList.GetHeadPos();
    while (mine != nullptr && theirs != nullptr)
    {
        NiDynamicEffect* a = m_kEffectList.GetNext(mine);
        NiDynamicEffect* b = other->m_kEffectList.GetNext(theirs);
        if ((a == nullptr) != (b == nullptr) || (a != nullptr && !a->IsEqual(b)))
        {
            return false;
        }
    }
    return true;
}

void NiNode::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiAVObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiNode"));
    NiAddViewerString(strings, NiGetViewerString("m_bVisual", m_kWorldBound.GetRadius() != 0.0f));
    char label[32];
    int index = 0;
    for (NiTListIterator pos = m_kEffectList.GetHeadPos(); pos != nullptr;)
    {
        NiDynamicEffect* effect = m_kEffectList.GetNext(pos);
        std::snprintf(label, sizeof(label), "effect[%d]", index++);
        NiAddViewerString(strings, NiGetViewerString(label, static_cast<const void*>(effect)));
    }
}

void NiNode::LoadBinary(NiStream& stream)
{
    NiAVObject::LoadBinary(stream);
    SetBit(IS_NODE_MASK, true);
    // Child slots are counted in 16 bits in memory: larger counts mark a broken file.
    if (stream.ReadMultipleLinkIDs() > 0xFFFFu)
    {
        stream.MarkCorrupt();
    }
    stream.ReadMultipleLinkIDs();
}

bool NiNode::IsSelfOrAncestor(const NiAVObject* object) const
{
    for (const NiAVObject* node = this; node != nullptr; node = node->GetParent())
    {
        if (node == object)
        {
            return true;
        }
    }
    return false;
}

void NiNode::LinkObject(NiStream& stream)
{
    NiAVObject::LinkObject(stream);
    const uint32_t children = stream.GetNumberOfLinkIDs();
    if (children != 0 && children <= 0xFFFFu)
    {
        m_kChildren.SetSize(children);
    }
    for (uint32_t i = 0; i < children; ++i)
    {
        NiAVObject* child = stream.GetLinkedObject<NiAVObject>();
        // A node that would become its own ancestor makes every update and cull recurse forever.
        if (child != nullptr && IsSelfOrAncestor(child))
        {
            stream.MarkCorrupt();
            child = nullptr;
        }
        // Empty slots are stored too, so that a trailing empty slot keeps its place in the count.
        if (i <= 0xFFFFu)
        {
            SetAt(i, child);
        }
    }
    const uint32_t effects = stream.GetNumberOfLinkIDs();
    for (uint32_t i = 0; i < effects; ++i)
    {
        AttachEffect(stream.GetLinkedObject<NiDynamicEffect>());
    }
}

void NiNode::SaveBinary(NiStream& stream)
{
    NiAVObject::SaveBinary(stream);
    const uint32_t children = m_kChildren.GetSize();
    stream.Write(children);
    for (uint32_t i = 0; i < children; ++i)
    {
        stream.SaveLinkID(ChildAt(i));
    }
    stream.Write(static_cast<uint32_t>(m_kEffectList.GetSize()));
    // Tail to head: loading adds at the head, which restores this order.
    for (NiTListIterator pos = m_kEffectList.GetTailPos(); pos != nullptr;
         pos = m_kEffectList.GetPrevPos(pos))
    {
        stream.SaveLinkID(m_kEffectList.Get(pos));
    }
}

void NiNode::OnVisible(NiCullingProcess& culler)
{
    if (m_kWorldBound.GetRadius() == 0.0f)
    {
        return;
    }
    const uint32_t count = m_kChildren.GetSize();
    for (uint32_t i = 0; i < count; ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr && !child->GetAppCulled())
        {
            culler.ProcessObject(child);
        }
    }
}

void NiNode::PurgeRendererData(NiRenderer* renderer)
{
    NiAVObject::PurgeRendererData(renderer);
    for (NiTListIterator pos = m_kEffectList.GetHeadPos(); pos != nullptr;
         pos = m_kEffectList.GetNextPos(pos))
    {
        renderer->PurgeEffect(m_kEffectList.Get(pos));
    }
    const uint32_t count = m_kChildren.GetSize();
    for (uint32_t i = 0; i < count; ++i)
    {
        NiAVObject* child = ChildAt(i);
        if (child != nullptr)
        {
            child->PurgeRendererData(renderer);
        }
    }
}
