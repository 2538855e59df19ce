// Scene-object base: properties and their state, world data, the leaf update passes, selective
// update flags, bound observers, and cloning, comparison and viewer lines.
#include "engine/core/NiAVObject.h"

#include "engine/core/NiRenderer.h"

#include "engine/core/NiStream.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTimeController.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiAVObject, NiObjectNET);

NiAVObject::NiAVObject() = default;

NiAVObject::~NiAVObject()
{
    DetachAllProperties();
    // A collision object that outlives this object (held elsewhere) must not point back at it.
    if (m_spCollisionObject != nullptr && m_spCollisionObject->GetSceneObject() == this)
    {
        m_spCollisionObject->SetSceneObject(nullptr);
    }
    m_spCollisionObject = nullptr;
    while (m_pkBoundObservers != nullptr)
    {
        BoundObserver* observer = m_pkBoundObservers;
        m_pkBoundObservers = observer->m_pkNext;
        observer->m_pkNext = nullptr;
        observer->m_pkOwner = nullptr;
        observer->DeleteThis();
    }
}

void NiAVObject::UpdateControllers(float time)
{
    UpdateObjectControllers(time, true);
}

void NiAVObject::ApplyTransform(const NiMatrix3&, const NiPoint3&, bool) {}

void NiAVObject::SetMaterialNeedsUpdate(bool) {}

void NiAVObject::SetDefaultMaterialNeedsUpdateFlag(bool) {}

NiAVObject* NiAVObject::GetObjectByName(const NiFixedString& name)
{
    return name.Exists() && GetName() == name ? this : nullptr;
}

bool NiAVObject::HasTransformController() const
{
    for (NiTimeController* controller = GetControllers(); controller != nullptr;
         controller = controller->GetNext())
    {
        if (controller->IsTransformController())
        {
            return true;
        }
    }
    return false;
}

bool NiAVObject::HasPropertyControllers() const
{
    for (NiTListIterator pos = m_kPropertyList.GetHeadPos(); pos != nullptr;)
    {
        NiProperty* property = m_kPropertyList.GetNext(pos);
        if (property != nullptr && property->GetControllers() != nullptr)
        {
            return true;
        }
    }
    return false;
}

bool NiAVObject::SetSelectiveUpdateFlags(bool& selectiveUpdate, bool selectiveUpdateTransforms, bool& rigid)
{
    const bool needsTransforms = HasTransformController() || GetBit(ALWAYS_UPDATE_XFORMS_MASK);
    rigid = !needsTransforms;
    const bool hasPropertyControllers = HasPropertyControllers();
    const bool updateTransforms = selectiveUpdateTransforms || needsTransforms;

    if (hasPropertyControllers || updateTransforms || GetControllers() != nullptr)
    {
        selectiveUpdate = true;
        SetBit(SELECTIVE_UPDATE_MASK, true);
        SetBit(SELECTIVE_XFORMS_MASK, updateTransforms);
    }
    else
    {
        selectiveUpdate = false;
        SetBit(SELECTIVE_UPDATE_MASK, false);
        SetBit(SELECTIVE_XFORMS_MASK, false);
    }
    SetBit(SELECTIVE_PROP_CONTROLLER_MASK, hasPropertyControllers);
    SetBit(SELECTIVE_RIGID_MASK, true);
    return hasPropertyControllers;
}

void NiAVObject::UpdateDownwardPass(float time, bool updateControllers)
{
    if (updateControllers)
    {
        UpdateObjectControllers(time, true);
    }
    UpdateWorldData();
    UpdateWorldBound();
}

void NiAVObject::UpdateSelectedDownwardPass(float time)
{
    UpdateObjectControllers(time, GetBit(SELECTIVE_PROP_CONTROLLER_MASK));
    if (GetBit(SELECTIVE_XFORMS_MASK))
    {
        UpdateWorldData();
        UpdateWorldBound();
    }
}

void NiAVObject::UpdateRigidDownwardPass(float time)
{
    UpdateObjectControllers(time, GetBit(SELECTIVE_PROP_CONTROLLER_MASK));
    if (GetBit(SELECTIVE_XFORMS_MASK))
    {
        UpdateWorldData();
        UpdateWorldBound();
    }
}

void NiAVObject::UpdatePropertiesDownward(NiPropertyState*) {}

void NiAVObject::UpdateEffectsDownward(NiDynamicEffectState*) {}

void NiAVObject::UpdateWorldData()
{
    if (m_pkParent != nullptr)
    {
        m_kWorld = m_pkParent->m_kWorld * m_kLocal;
    }
    else
    {
        m_kWorld = m_kLocal;
    }
    if (m_spCollisionObject != nullptr)
    {
        m_spCollisionObject->UpdateWorldData();
    }
}

void NiAVObject::Update(float time, bool updateControllers)
{
    UpdateDownwardPass(time, updateControllers);
    if (m_pkParent != nullptr)
    {
        m_pkParent->UpdateUpwardPass();
    }
}

void NiAVObject::UpdateSelected(float time)
{
    UpdateSelectedDownwardPass(time);
    if (m_pkParent != nullptr)
    {
        m_pkParent->UpdateUpwardPass();
    }
}

void NiAVObject::UpdateProperties()
{
    NiPropertyStatePtr state =
        m_pkParent != nullptr ? m_pkParent->BuildPropertyState() : NiPropertyStatePtr(new NiPropertyState);
    UpdatePropertiesDownward(state);
}

void NiAVObject::UpdateEffects()
{
    NiDynamicEffectStatePtr state =
        m_pkParent != nullptr ? m_pkParent->BuildEffectState() : NiDynamicEffectStatePtr();
    UpdateEffectsDownward(state);
}

void NiAVObject::UpdateObjectControllers(float time, bool withProperties)
{
    if (withProperties)
    {
        for (NiTListIterator pos = m_kPropertyList.GetHeadPos(); pos != nullptr;)
        {
            NiProperty* const property = m_kPropertyList.GetRef(pos);
            pos = m_kPropertyList.GetNextPos(pos);
            // Only a property with controllers is held while they run.
            if (property != nullptr && property->GetControllers() != nullptr)
            {
                const NiPointer<NiProperty> held = property;
                held->Update(time);
            }
        }
    }
    for (NiTimeController* controller = GetControllers(); controller != nullptr;
         controller = controller->GetNext())
    {
        controller->Update(time);
    }
}

NiPropertyStatePtr NiAVObject::PushLocalProperties(NiPropertyState* parentState, bool copy)
{
    if (m_kPropertyList.IsEmpty())
    {
        return parentState;
    }
    NiPropertyStatePtr state = parentState;
    if (state == nullptr)
    {
        state = new NiPropertyState;
    }
    else if (copy)
    {
        state = new NiPropertyState(*parentState);
    }
    // Walked from the head, so that of two properties of one type the one attached first wins.
    for (NiTListIterator pos = m_kPropertyList.GetHeadPos(); pos != nullptr;
         pos = m_kPropertyList.GetNextPos(pos))
    {
        state->SetProperty(m_kPropertyList.GetRef(pos));
    }
    return state;
}

NiPropertyStatePtr NiAVObject::BuildPropertyState()
{
    NiPropertyStatePtr state =
        m_pkParent != nullptr ? m_pkParent->BuildPropertyState() : NiPropertyStatePtr(new NiPropertyState);
    return PushLocalProperties(state, false);
}

void NiAVObject::AttachProperty(NiProperty* property)
{
    if (property != nullptr)
    {
        m_kPropertyList.AddHead(property);
    }
}

NiPropertyPtr NiAVObject::DetachProperty(NiProperty* property)
{
    if (property == nullptr)
    {
        return nullptr;
    }
    return m_kPropertyList.Remove(property);
}

NiPropertyPtr NiAVObject::RemoveProperty(int32_t type)
{
    for (NiTListIterator pos = m_kPropertyList.GetHeadPos(); pos != nullptr;
         pos = m_kPropertyList.GetNextPos(pos))
    {
        NiProperty* property = m_kPropertyList.Get(pos);
        if (property != nullptr && property->Type() == type)
        {
            return m_kPropertyList.RemovePos(pos);
        }
    }
    return nullptr;
}

NiProperty* NiAVObject::GetProperty(int32_t type) const
{
    for (NiTListIterator pos = m_kPropertyList.GetHeadPos(); pos != nullptr;)
    {
        NiProperty* property = m_kPropertyList.GetNext(pos);
        if (property != nullptr && property->Type() == type)
        {
            return property;
        }
    }
    return nullptr;
}

void NiAVObject::DetachAllProperties()
{
    m_kPropertyList.RemoveAll();
}

void NiAVObject::SetCollisionObject(NiCollisionObject* collisionObject)
{
    const NiCollisionObjectPtr previous = m_spCollisionObject;
    m_spCollisionObject = collisionObject;
    // The replaced collision object is detached, so that it never points at an object that no
    // longer holds it.
    if (previous != nullptr && previous != collisionObject && previous->GetSceneObject() == this)
    {
        previous->SetSceneObject(nullptr);
    }
    if (collisionObject != nullptr && collisionObject->GetSceneObject() != this)
    {
        collisionObject->SetSceneObject(this);
    }
}

NiCollisionObject* NiAVObject::GetCollisionObject() const
{
    return m_spCollisionObject;
}

void NiAVObject::AddBoundObserver(BoundObserver* observer)
{
    if (observer == nullptr || observer->m_pkOwner != nullptr)
    {
        return;
    }
    // Appended, so that observers are told in the order they were added.
    BoundObserver** link = &m_pkBoundObservers;
    while (*link != nullptr)
    {
        link = &(*link)->m_pkNext;
    }
    *link = observer;
    observer->m_pkNext = nullptr;
    observer->m_pkOwner = this;
}

void NiAVObject::RemoveBoundObserver(BoundObserver* observer)
{
    for (BoundObserver** link = &m_pkBoundObservers; *link != nullptr; link = &(*link)->m_pkNext)
    {
        if (*link == observer)
        {
            *link = observer->m_pkNext;
            observer->m_pkNext = nullptr;
            observer->m_pkOwner = nullptr;
            return;
        }
    }
}

void NiAVObject::NotifyBoundChanged(const NiBound& previous)
{
    if (m_pkBoundObservers == nullptr || previous == m_kWorldBound)
    {
        return;
    }
    for (BoundObserver* observer = m_pkBoundObservers; observer != nullptr; observer = observer->m_pkNext)
    {
        observer->OnBoundChanged(this);
    }
}

void NiAVObject::AttachParent(NiNode* parent)
{
    if (m_pkParent != nullptr)
    {
        // The caller holds a reference, so dropping the old parent's one cannot delete this object.
        NiAVObjectPtr detached = m_pkParent->DetachChild(this);
    }
    m_pkParent = parent;
}

void NiAVObject::CopyMembers(NiAVObject* dest, NiCloningProcess& cloning)
{
    NiObjectNET::CopyMembers(dest, cloning);
    dest->m_uFlags = m_uFlags;
    dest->m_kLocal = m_kLocal;

    // Walked from the tail and attached at the head, so the clone's list has the source's order.
    for (NiTListIterator pos = m_kPropertyList.GetTailPos(); pos != nullptr;
         pos = m_kPropertyList.GetPrevPos(pos))
    {
        NiProperty* property = m_kPropertyList.Get(pos);
        if (property == nullptr)
        {
            continue;
        }
        NiObject* clone = cloning.FindClone(property);
        if (clone == nullptr)
        {
            clone = cloning.CloneObject(property);
        }
        dest->AttachProperty(static_cast<NiProperty*>(clone));
    }

    if (m_spCollisionObject != nullptr)
    {
        NiObject* clone = cloning.CloneObject(m_spCollisionObject);
        dest->SetCollisionObject(static_cast<NiCollisionObject*>(clone));
    }
}

void NiAVObject::ProcessClone(NiCloningProcess& cloning)
{
    NiObjectNET::ProcessClone(cloning);
    for (NiTListIterator pos = m_kPropertyList.GetHeadPos(); pos != nullptr;)
    {
        NiProperty* property = m_kPropertyList.GetNext(pos);
        if (property != nullptr && !cloning.IsProcessed(property))
        {
            property->ProcessClone(cloning);
        }
    }
    if (m_spCollisionObject != nullptr)
    {
        m_spCollisionObject->ProcessClone(cloning);
    }
}

bool NiAVObject::RegisterStreamables(NiStream& stream)
{
    if (!NiObjectNET::RegisterStreamables(stream))
    {
        return false;
    }
    for (NiTListIterator pos = m_kPropertyList.GetHeadPos(); pos != nullptr;)
    {
        NiProperty* property = m_kPropertyList.GetNext(pos);
        if (property != nullptr)
        {
            property->RegisterStreamables(stream);
        }
    }
    if (m_spCollisionObject != nullptr)
    {
        m_spCollisionObject->RegisterStreamables(stream);
    }
    return true;
}

bool NiAVObject::IsEqual(NiObject* object)
{
    if (!NiObjectNET::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiAVObject*>(object);
    if ((m_uFlags & APP_CULLED_MASK) != (other->m_uFlags & APP_CULLED_MASK) || m_kLocal != other->m_kLocal)
    {
        return false;
    }
    if (m_kPropertyList.GetSize() != other->m_kPropertyList.GetSize())
    {
        return false;
    }
    NiTListIterator mine = m_kPropertyList.GetHeadPos();
    NiTListIterator theirs = other->m_kPropertyList.GetHeadPos();
    while (mine != nullptr && theirs != nullptr)
    {
        NiProperty* a = m_kPropertyList.GetNext(mine);
        NiProperty* b = other->m_kPropertyList.GetNext(theirs);
        if ((a == nullptr) != (b == nullptr) || (a != nullptr && !a->IsEqual(b)))
        {
            return false;
        }
    }
    NiCollisionObject* a = m_spCollisionObject;
    NiCollisionObject* b = other->m_spCollisionObject;
    if ((a == nullptr) != (b == nullptr))
    {
        return false;
    }
    return a == nullptr || a->IsEqual(b);
}

void NiAVObject::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObjectNET::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiAVObject"));
    NiAddViewerString(strings, NiGetViewerString("m_bAppCulled", GetAppCulled()));
    NiAddViewerString(strings, NiGetViewerString("m_localTranslate", m_kLocal.m_Translate));
    NiAddViewerString(strings, NiGetViewerString("m_localRotate", m_kLocal.m_Rotate));
    NiAddViewerString(strings, NiGetViewerString("m_fLocalScale", m_kLocal.m_fScale));
    NiAddViewerString(strings, NiGetViewerString("m_worldTranslate", m_kWorld.m_Translate));
    NiAddViewerString(strings, NiGetViewerString("m_worldRotate", m_kWorld.m_Rotate));
    NiAddViewerString(strings, NiGetViewerString("m_worldScale", m_kWorld.m_fScale));
    NiAddViewerString(strings, NiGetViewerString("m_kWorldBound", m_kWorldBound));
    NiAddViewerString(strings, NiGetViewerString("SelUpdate", GetSelectiveUpdate()));
    NiAddViewerString(strings, NiGetViewerString("SelUpdateTransforms", GetSelectiveUpdateTransforms()));
    NiAddViewerString(strings, NiGetViewerString("SelUpdateRigid", GetSelectiveUpdateRigid()));
    NiAddViewerString(strings,
                      NiGetViewerString("SelUpdatePropControllers", GetSelectiveUpdatePropertyControllers()));
    for (NiTListIterator pos = m_kPropertyList.GetHeadPos(); pos != nullptr;)
    {
        NiProperty* property = m_kPropertyList.GetNext(pos);
        if (property != nullptr)
        {
            NiAddViewerString(strings, NiGetViewerString(property->GetRTTI()->GetName(),
                                                         static_cast<const void*>(property)));
        }
    }
    if (m_spCollisionObject != nullptr)
    {
        NiAddViewerString(
            strings, NiGetViewerString("m_spCollisionObject", static_cast<const void*>(m_spCollisionObject)));
    }
}

void NiAVObject::LoadBinary(NiStream& stream)
{
    NiObjectNET::LoadBinary(stream);
    stream.Read(m_uFlags);
    m_kLocal.m_Translate.LoadBinary(stream);
    m_kLocal.m_Rotate.LoadBinary(stream);
    stream.Read(m_kLocal.m_fScale);
    stream.ReadMultipleLinkIDs();
    stream.ReadLinkID();
    if (stream.GetFileVersion() < 0x14000004) // 20.0.0.4
    {
        m_uFlags = static_cast<uint16_t>(m_uFlags & ~0x0040u);
    }
}

void NiAVObject::LinkObject(NiStream& stream)
{
    NiObjectNET::LinkObject(stream);
    const uint32_t count = stream.GetNumberOfLinkIDs();
    for (uint32_t i = 0; i < count; ++i)
    {
        AttachProperty(stream.GetLinkedObject<NiProperty>());
    }
    NiCollisionObject* collision = stream.GetLinkedObject<NiCollisionObject>();
    if (collision != nullptr)
    {
        SetCollisionObject(collision);
        collision->LoadFixup(stream.GetFileVersion(), 0);
    }
}

void NiAVObject::SaveBinary(NiStream& stream)
{
    NiObjectNET::SaveBinary(stream);
    stream.Write(m_uFlags);
    m_kLocal.m_Translate.SaveBinary(stream);
    m_kLocal.m_Rotate.SaveBinary(stream);
    stream.Write(m_kLocal.m_fScale);
    stream.Write(static_cast<uint32_t>(m_kPropertyList.GetSize()));
    // Tail to head: loading attaches at the head, which restores this order.
    for (NiTListIterator pos = m_kPropertyList.GetTailPos(); pos != nullptr;
         pos = m_kPropertyList.GetPrevPos(pos))
    {
        stream.SaveLinkID(m_kPropertyList.Get(pos));
    }
    stream.SaveLinkID(m_spCollisionObject);
}

void NiAVObject::PurgeRendererData(NiRenderer* renderer)
{
    // The material property is the only property with renderer data; the renderer knows its kind.
    NiProperty* material = GetProperty(NiProperty::MATERIAL);
    if (renderer != nullptr && material != nullptr)
    {
        renderer->PurgeMaterial(material);
    }
}
