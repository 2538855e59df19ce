// Abstract base of everything in the scene graph: its parent, local and world transforms, world
// bound, attached render properties, collision object and the flags that drive culling and the
// selective update; and the update passes that carry animation, transforms, render states and
// effects down the tree.
#pragma once

#include "engine/core/NiCollisionObject.h"
#include "engine/core/NiObjectNET.h"
#include "engine/core/NiProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTPointerList.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiTransform.h"

#include <cstdint>

class NiCullingProcess;
class NiDynamicEffectState;
class NiNode;
class NiRenderer;

class NiAVObject : public NiObjectNET
{
    NiDeclareRTTI;

public:
    using PropertyList = NiTPointerList<NiPropertyPtr>;

    // Told when a node's world bound changes; owned by the scene object it observes.
    class BoundObserver : public NiMemObject
    {
    public:
        BoundObserver() = default;
        virtual ~BoundObserver() = default;
        BoundObserver(const BoundObserver&) = delete;
        BoundObserver& operator=(const BoundObserver&) = delete;

        virtual void DeleteThis() { delete this; }
        virtual void OnBoundChanged(NiAVObject* owner) = 0;

        NiAVObject* GetOwner() const { return m_pkOwner; }

    private:
        friend class NiAVObject;
        BoundObserver* m_pkNext = nullptr;
        NiAVObject* m_pkOwner = nullptr;
    };

    static constexpr uint16_t APP_CULLED_MASK = 0x0001;
    static constexpr uint16_t SELECTIVE_UPDATE_MASK = 0x0002;
    static constexpr uint16_t SELECTIVE_XFORMS_MASK = 0x0004;
    static constexpr uint16_t SELECTIVE_PROP_CONTROLLER_MASK = 0x0008;
    static constexpr uint16_t SELECTIVE_RIGID_MASK = 0x0010;
    static constexpr uint16_t NEVER_SORT_MASK = 0x0040;
    static constexpr uint16_t ALWAYS_UPDATE_XFORMS_MASK = 0x0080;
    static constexpr uint16_t IS_NODE_MASK = 0x0100;
    static constexpr uint16_t kDefaultFlags = SELECTIVE_RIGID_MASK;

    NiAVObject();
    ~NiAVObject() override;

    // Update operations, in slot order.
    virtual void UpdateControllers(float time);
    virtual void UpdateNodeBound() {}
    virtual void ApplyTransform(const NiMatrix3& rotation, const NiPoint3& translation, bool onLeft);
    virtual void SetMaterialNeedsUpdate(bool needsUpdate);
    virtual void SetDefaultMaterialNeedsUpdateFlag(bool flag);
    virtual NiAVObject* GetObjectByName(const NiFixedString& name);
    virtual bool SetSelectiveUpdateFlags(bool& selectiveUpdate, bool selectiveUpdateTransforms, bool& rigid);
    virtual void UpdateDownwardPass(float time, bool updateControllers);
    virtual void UpdateSelectedDownwardPass(float time);
    virtual void UpdateRigidDownwardPass(float time);
    virtual void UpdatePropertiesDownward(NiPropertyState* parentState);
    virtual void UpdateEffectsDownward(NiDynamicEffectState* parentState);
    virtual void UpdateWorldData();
    virtual void UpdateWorldBound() {}
    // Called by a culling process for an object not outside its frustum.
    virtual void OnVisible(NiCullingProcess&) {}
    // Drops the renderer's data held for this object and, for nodes, the subtree below it.
    virtual void PurgeRendererData(NiRenderer* renderer);

    // Whole-pass entries.
    void Update(float time, bool updateControllers = true);
    void UpdateSelected(float time);
    void UpdateProperties();
    void UpdateEffects();
    void UpdateObjectControllers(float time, bool withProperties);

    // Property state.
    NiPropertyStatePtr PushLocalProperties(NiPropertyState* parentState, bool copy);
    NiPropertyStatePtr BuildPropertyState();

    // Properties: attached at the head of the list.
    void AttachProperty(NiProperty* property);
    NiPropertyPtr DetachProperty(NiProperty* property);
    NiPropertyPtr RemoveProperty(int32_t type);
    NiProperty* GetProperty(int32_t type) const;
    void DetachAllProperties();
    const PropertyList& GetPropertyList() const { return m_kPropertyList; }

    void SetCollisionObject(NiCollisionObject* collisionObject);
    NiCollisionObject* GetCollisionObject() const;

    // Bound observers: the object owns them from here on.
    void AddBoundObserver(BoundObserver* observer);
    // Unlinks an observer and hands it back to the caller.
    void RemoveBoundObserver(BoundObserver* observer);
    BoundObserver* GetBoundObservers() const { return m_pkBoundObservers; }

    NiNode* GetParent() const { return m_pkParent; }
    // Detaches the object from its current parent first.
    void AttachParent(NiNode* parent);
    // Only the parent's own attach and detach operations call this.
    void SetParent(NiNode* parent) { m_pkParent = parent; }
    // Where the parent last stored this object: a hint the parent checks before it trusts it.
    uint16_t GetParentSlotHint() const { return m_uParentSlot; }
    void SetParentSlotHint(uint16_t slot) { m_uParentSlot = slot; }

    const NiPoint3& GetTranslate() const { return m_kLocal.m_Translate; }
    void SetTranslate(const NiPoint3& translate) { m_kLocal.m_Translate = translate; }
    const NiMatrix3& GetRotate() const { return m_kLocal.m_Rotate; }
    void SetRotate(const NiMatrix3& rotate) { m_kLocal.m_Rotate = rotate; }
    float GetScale() const { return m_kLocal.m_fScale; }
    void SetScale(float scale) { m_kLocal.m_fScale = scale; }
    const NiTransform& GetLocalTransform() const { return m_kLocal; }
    void SetLocalTransform(const NiTransform& transform) { m_kLocal = transform; }
    const NiTransform& GetWorldTransform() const { return m_kWorld; }
    const NiPoint3& GetWorldTranslate() const { return m_kWorld.m_Translate; }
    const NiMatrix3& GetWorldRotate() const { return m_kWorld.m_Rotate; }
    float GetWorldScale() const { return m_kWorld.m_fScale; }
    const NiBound& GetWorldBound() const { return m_kWorldBound; }
    void SetWorldBound(const NiBound& bound) { m_kWorldBound = bound; }

    uint16_t GetFlags() const { return m_uFlags; }
    void SetFlags(uint16_t flags) { m_uFlags = flags; }
    bool GetAppCulled() const { return GetBit(APP_CULLED_MASK); }
    void SetAppCulled(bool culled) { SetBit(APP_CULLED_MASK, culled); }
    bool GetSelectiveUpdate() const { return GetBit(SELECTIVE_UPDATE_MASK); }
    void SetSelectiveUpdate(bool on) { SetBit(SELECTIVE_UPDATE_MASK, on); }
    bool GetSelectiveUpdateTransforms() const { return GetBit(SELECTIVE_XFORMS_MASK); }
    void SetSelectiveUpdateTransforms(bool on) { SetBit(SELECTIVE_XFORMS_MASK, on); }
    bool GetSelectiveUpdatePropertyControllers() const { return GetBit(SELECTIVE_PROP_CONTROLLER_MASK); }
    void SetSelectiveUpdatePropertyControllers(bool on) { SetBit(SELECTIVE_PROP_CONTROLLER_MASK, on); }
    bool GetSelectiveUpdateRigid() const { return GetBit(SELECTIVE_RIGID_MASK); }
    void SetSelectiveUpdateRigid(bool on) { SetBit(SELECTIVE_RIGID_MASK, on); }
    bool GetSelectiveUpdateTransformsOverride() const { return GetBit(ALWAYS_UPDATE_XFORMS_MASK); }
    void SetSelectiveUpdateTransformsOverride(bool on) { SetBit(ALWAYS_UPDATE_XFORMS_MASK, on); }
    bool IsNode() const { return GetBit(IS_NODE_MASK); }

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

protected:
    void CopyMembers(NiAVObject* dest, NiCloningProcess& cloning);

    bool GetBit(uint16_t mask) const { return (m_uFlags & mask) != 0; }
    void SetBit(uint16_t mask, bool on)
    {
        m_uFlags = static_cast<uint16_t>(on ? (m_uFlags | mask) : (m_uFlags & ~mask));
    }
    // Some own controller drives the transform.
    bool HasTransformController() const;
    // Some attached property has controllers.
    bool HasPropertyControllers() const;
    // Tells every observer, in list order, when the world bound differs from `previous`.
    void NotifyBoundChanged(const NiBound& previous);

    NiNode* m_pkParent = nullptr;
    NiBound m_kWorldBound;
    NiTransform m_kLocal;
    NiTransform m_kWorld;
    PropertyList m_kPropertyList;
    NiCollisionObjectPtr m_spCollisionObject;
    BoundObserver* m_pkBoundObservers = nullptr;
    uint16_t m_uFlags = kDefaultFlags;
    // Lets a detach skip the search of the parent's slots (a house's hundreds of tiles would
    // otherwise make taking them all down quadratic).
    uint16_t m_uParentSlot = 0;
};

NiSmartPointer(NiAVObject);
