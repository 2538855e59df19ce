// A stand-alone screen polygon of the older screen-space drawing: vertices with optional texture
// coordinates and colours, and a render state of its own with one property per type.
#pragma once

#include "engine/core/NiObject.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"

#include <cstdint>

class NiScreenPolygon : public NiObject
{
    NiDeclareRTTI;

public:
    // No vertices; the default property of every type.
    NiScreenPolygon();
    // Copies the arrays (texture coordinates and colours may be null).
    NiScreenPolygon(uint16_t vertices, const NiPoint3* positions, const NiPoint2* textures,
                    const NiColorA* colors);
    ~NiScreenPolygon() override;

    NiPropertyState* GetPropertyState() const { return m_spPropertyState; }
    // Puts the property into the slot of its type; null is ignored.
    void AttachProperty(NiProperty* property);
    uint16_t GetVertexCount() const { return m_usVertices; }
    const NiPoint3* GetVertices() const { return m_pkVertex; }
    const NiPoint2* GetTextures() const { return m_pkTexture; }
    const NiColorA* GetColors() const { return m_pkColor; }

    // The clone gets a copy of the property state (the same properties) and no vertices.
    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    NiPropertyStatePtr m_spPropertyState;
    uint16_t m_usVertices = 0;
    NiPoint3* m_pkVertex = nullptr;
    NiPoint2* m_pkTexture = nullptr;
    NiColorA* m_pkColor = nullptr;
};

NiSmartPointer(NiScreenPolygon);
