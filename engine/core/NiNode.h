// Interior node of the scene graph: indexed child slots (which may be empty), the dynamic
// effects it carries into its subtree, the recursive update passes and the merged bound.
#pragma once

#include "engine/core/NiAVObject.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiTArray.h"
#include "engine/core/NiTPointerList.h"

#include <cstdint>

class NiDynamicEffect;

class NiNode : public NiAVObject
{
    NiDeclareRTTI;

public:
    using EffectList = NiTPointerList<NiDynamicEffect*>;

    explicit NiNode(uint32_t childCapacity = 0);
    ~NiNode() override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

    void UpdateControllers(float time) override;
    void UpdateNodeBound() override;
    void ApplyTransform(const NiMatrix3& rotation, const NiPoint3& translation, bool onLeft) override;
    void SetMaterialNeedsUpdate(bool needsUpdate) override;
    void SetDefaultMaterialNeedsUpdateFlag(bool flag) override;
    NiAVObject* GetObjectByName(const NiFixedString& name) override;
    bool SetSelectiveUpdateFlags(bool& selectiveUpdate, bool selectiveUpdateTransforms, bool& rigid) override;
    void UpdateDownwardPass(float time, bool updateControllers) override;
    void UpdateSelectedDownwardPass(float time) override;
    void UpdateRigidDownwardPass(float time) override;
    void UpdatePropertiesDownward(NiPropertyState* parentState) override;
    void UpdateEffectsDownward(NiDynamicEffectState* parentState) override;
    void UpdateWorldBound() override;
    void OnVisible(NiCullingProcess& culler) override;
    void PurgeRendererData(NiRenderer* renderer) override;

    // Child slots. The child is detached from its old parent first.
    virtual void AttachChild(NiAVObject* child, bool firstAvailable = false);
    virtual NiAVObjectPtr DetachChild(NiAVObject* child);
    virtual NiAVObjectPtr DetachChildAt(uint32_t index);
    // Returns the child that was in the slot.
    virtual NiAVObjectPtr SetAt(uint32_t index, NiAVObject* child);
    // Merges the children's current bounds into this node's and carries the change up the tree.
    virtual void UpdateUpwardPass();
    // Brings children just attached up to date as an update of this node at that time would,
    // without walking its other children: their subtrees' controllers, world data and bounds,
    // and this node's bound grown to hold them (then carried up the tree). This node's own world
    // data must be current. Objects that are not children of this node are passed over.
    void UpdateAttachedChildren(NiAVObject* const* children, uint32_t count, float time);

    NiAVObject* GetAt(uint32_t index) const { return ChildAt(index); }
    // The used size, empty slots included.
    uint32_t GetArrayCount() const { return m_kChildren.GetSize(); }
    uint32_t GetChildCount() const { return m_kChildren.GetEffectiveSize(); }
    uint32_t GetChildCapacity() const { return m_kChildren.GetAllocatedSize(); }

    // Effects: attaching also makes the effect list this node as affected.
    void AttachEffect(NiDynamicEffect* effect);
    void DetachEffect(NiDynamicEffect* effect);
    void DetachAllEffects();
    const EffectList& GetEffectList() const { return m_kEffectList; }

    // The effect state of this node built from the root down.
    NiDynamicEffectStatePtr BuildEffectState();
    // The parent's state without the effects that exclude this node, plus this node's effects.
    NiDynamicEffectStatePtr PushLocalEffects(NiDynamicEffectState* parentState, bool copy);

    const NiBound& GetModelBound() const { return m_kModelBound; }

protected:
    void CopyMembers(NiNode* dest, NiCloningProcess& cloning);

private:
    // The child in a slot, read without taking a reference: every walk over the tree comes here.
    NiAVObject* ChildAt(uint32_t index) const
    {
        return index < m_kChildren.GetSize() ? static_cast<NiAVObject*>(m_kChildren.GetBase()[index])
                                             : nullptr;
    }
    // Sets the world bound to the merge of the non-empty child bounds (radius 0 when none).
    void MergeChildBounds();
    // Grows the world bound to hold a non-empty child bound.
    void MergeChildBound(const NiBound& bound);
    bool IsSelfOrAncestor(const NiAVObject* object) const;

    NiTObjectArray<NiAVObjectPtr> m_kChildren;
    EffectList m_kEffectList;
    NiBound m_kModelBound;
};

NiSmartPointer(NiNode);
