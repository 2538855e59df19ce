// An orthographic camera of the older screen-space drawing that carries lists of screen polygons
// and scene objects; it streams and compares as a camera, and its clones carry clones of both
// lists.
#pragma once

#include "engine/core/NiCamera.h"
#include "engine/scene/NiScreenPolygon.h"

#include <cstdint>

class NiScreenSpaceCamera : public NiCamera
{
    NiDeclareRTTI;

public:
    NiScreenSpaceCamera();

    NiTObjectArray<NiScreenPolygonPtr>& GetScreenPolygons() { return m_kScreenPolygons; }
    NiTObjectArray<NiAVObjectPtr>& GetScreenObjects() { return m_kScreenObjects; }
    // Slot index of the new entry; 0xFFFF when the list cannot grow.
    uint16_t AddScreenPolygon(NiScreenPolygon* polygon) { return m_kScreenPolygons.Add(polygon); }
    uint16_t AddScreenObject(NiAVObject* object) { return m_kScreenObjects.Add(object); }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void ProcessClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    void CopyMembers(NiScreenSpaceCamera* dest, NiCloningProcess& cloning);

private:
    NiTObjectArray<NiScreenPolygonPtr> m_kScreenPolygons{5, 5};
    NiTObjectArray<NiAVObjectPtr> m_kScreenObjects{5, 5};
};

NiSmartPointer(NiScreenSpaceCamera);
