// The collision-object base: the two-way link with its scene object.
#include "engine/core/NiCollisionObject.h"

#include "engine/core/NiStream.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiCollisionObject, NiObject);

NiCollisionObject::NiCollisionObject(NiAVObject* sceneObject)
{
    if (sceneObject != nullptr)
    {
        // The scene object's reference keeps this object alive from here on.
        SetSceneObject(sceneObject);
    }
}

NiCollisionObject::~NiCollisionObject() = default;

void NiCollisionObject::SetSceneObject(NiAVObject* sceneObject)
{
    m_pkSceneObject = sceneObject;
    if (sceneObject != nullptr && sceneObject->GetCollisionObject() != this)
    {
        sceneObject->SetCollisionObject(this);
    }
}

void NiCollisionObject::Initialize(void*) {}

void NiCollisionObject::CopyMembers(NiCollisionObject* dest, NiCloningProcess& cloning)
{
    cloning.GetCloneMap().SetAt(this, dest);
}

bool NiCollisionObject::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_pkSceneObject != nullptr)
    {
        m_pkSceneObject->RegisterStreamables(stream);
    }
    return true;
}

bool NiCollisionObject::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiCollisionObject*>(object);
    return (m_pkSceneObject == nullptr) == (other->m_pkSceneObject == nullptr);
}

void NiCollisionObject::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiCollisionObject"));
    AddViewerStrings(strings);
}

void NiCollisionObject::AddViewerStrings(NiViewerStringsArray* strings)
{
    NiAddViewerString(strings,
                      NiGetViewerString("m_pkSceneObject", static_cast<const void*>(m_pkSceneObject)));
}

void NiCollisionObject::LoadFixup(uint32_t, uint32_t) {}

void NiCollisionObject::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    stream.ReadLinkID();
}

void NiCollisionObject::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    NiAVObject* linked = stream.GetLinkedObject<NiAVObject>();
    // The scene object that holds this collision object is the one it belongs to, whichever of
    // the two was linked first; a file whose link names another object cannot leave this object
    // pointing at a scene object that does not keep it.
    if (m_pkSceneObject == nullptr || m_pkSceneObject->GetCollisionObject() != this)
    {
        m_pkSceneObject = linked != nullptr && linked->GetCollisionObject() == this ? linked : nullptr;
    }
}

void NiCollisionObject::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.SaveLinkID(m_pkSceneObject);
}
