// The culling process: walks a scene graph with a camera and collects what is not wholly outside
// the view frustum into a visible array, switching off the planes a subtree lies inside.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/math/NiFrustum.h"
#include "engine/core/math/NiFrustumPlanes.h"

#include <cstdint>

class NiAVObject;
class NiCamera;
class NiGeometry;
class NiVisibleArray;

class NiCullingProcess : public NiRefObject
{
public:
    explicit NiCullingProcess(NiVisibleArray* visibleSet);
    NiCullingProcess(NiVisibleArray* visibleSet, bool useVirtualAppend);

    // The per-object frustum test; scene objects call it back for their children.
    virtual void ProcessObject(NiAVObject* object);
    // Culls into the given array, or the process's own when null.
    virtual void Cull(NiCamera* camera, NiAVObject* scene, NiVisibleArray* visibleSet);
    // Receives visible geometry when the process was made with the virtual-append flag.
    virtual void AppendVirtual(NiGeometry& geometry);

    bool GetUseVirtualAppend() const { return m_bUseVirtualAppend; }
    NiVisibleArray* GetVisibleSet() const { return m_pkVisibleSet; }
    void SetVisibleSet(NiVisibleArray* visibleSet) { m_pkVisibleSet = visibleSet; }
    NiCamera* GetCamera() const { return m_pkCamera; }
    const NiFrustum& GetFrustum() const { return m_kFrustum; }
    // Copies the frustum and, with a camera set, rebuilds the planes and enables all six.
    void SetFrustum(const NiFrustum& frustum);
    NiFrustumPlanes& GetFrustumPlanes() { return m_kPlanes; }
    const NiFrustumPlanes& GetFrustumPlanes() const { return m_kPlanes; }

protected:
    bool m_bUseVirtualAppend = false;
    NiVisibleArray* m_pkVisibleSet = nullptr;
    NiCamera* m_pkCamera = nullptr;
    NiFrustum m_kFrustum{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false};
    NiFrustumPlanes m_kPlanes;
};

NiSmartPointer(NiCullingProcess);

// Sets the camera on the current renderer, empties the array and culls the scene into it;
// answers the number of visible objects (0 without renderer, camera or scene).
uint32_t NiCullScene(NiCamera* camera, NiAVObject* scene, NiCullingProcess& culler,
                     NiVisibleArray& visibleSet);
