// Abstract base of the collision data a scene object may carry: it knows only its scene object
// and keeps that link consistent in both directions.
#pragma once

#include "engine/core/NiObject.h"

class NiAVObject;
class NiCloningProcess;

class NiCollisionObject : public NiObject
{
    NiDeclareRTTI;

public:
    explicit NiCollisionObject(NiAVObject* sceneObject = nullptr);
    ~NiCollisionObject() override = 0;

    // Stores the scene object and makes it hold this collision object; null detaches.
    virtual void SetSceneObject(NiAVObject* sceneObject);
    // Brings the derived data into world space from the scene object's world transform.
    virtual void UpdateWorldData() = 0;
    // Rebuilds the derived data from the scene object's model; called before a geometry's model
    // data is replaced.
    virtual void RecreateWorldData() = 0;
    virtual void Initialize(void* data);
    // Called by the scene object once it has linked this object while loading, with the file
    // version; nothing to do here.
    virtual void LoadFixup(uint32_t version, uint32_t reserved);

    NiAVObject* GetSceneObject() const { return m_pkSceneObject; }

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void AddViewerStrings(NiViewerStringsArray* strings) override;

protected:
    // The base's part of a clone: only the clone's record in the process. The clone's scene
    // object is set when the scene object's clone takes it.
    void CopyMembers(NiCollisionObject* dest, NiCloningProcess& cloning);

private:
    NiAVObject* m_pkSceneObject = nullptr;
};

NiSmartPointer(NiCollisionObject);
