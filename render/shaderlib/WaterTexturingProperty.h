// The texturing property of Corvel water: besides the ordinary maps, the water's diffuse, detail,
// normal and reflection maps, the base and detail texture transforms, the colour space of the
// reflection map and the body mode. The water shader reads these fields only from a property of
// this class.
#pragma once

#include "engine/core/NiTexturingProperty.h"
#include "render/shaderlib/ColorSpace.h"

#include <cstdint>

class NiTextureTransform;

class WaterTexturingProperty : public NiTexturingProperty
{
    NiDeclareRTTI;

public:
    WaterTexturingProperty();
    ~WaterTexturingProperty() override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;

    // The property owns the maps and transforms it is given (none removes one).
    Map* GetDiffuseMap() const { return m_pkDiffuseMap; }
    void SetDiffuseMap(Map* map);
    Map* GetWaterDetailMap() const { return m_pkDetailMap; }
    void SetWaterDetailMap(Map* map);
    Map* GetWaterNormalMap() const { return m_pkNormalMap; }
    void SetWaterNormalMap(Map* map);
    Map* GetReflectionMap() const { return m_pkReflectionMap; }
    void SetReflectionMap(Map* map);
    uint32_t GetReserved() const { return m_uiReserved; }
    void SetReserved(uint32_t value) { m_uiReserved = value; }
    NiTextureTransform* GetBaseTransform() const { return m_pkBaseTransform; }
    void SetBaseTransform(NiTextureTransform* transform);
    NiTextureTransform* GetDetailTransform() const { return m_pkDetailTransform; }
    void SetDetailTransform(NiTextureTransform* transform);
    // The shared sRGB space until set; none reads as sRGB.
    ColorSpace* GetReflectionColorSpace() const { return m_spReflectionColorSpace; }
    void SetReflectionColorSpace(ColorSpace* space) { m_spReflectionColorSpace = space; }
    int32_t GetBodyMode() const { return m_iBodyMode; }
    void SetBodyMode(int32_t mode) { m_iBodyMode = mode; }

private:
    Map* m_pkDiffuseMap = nullptr;
    Map* m_pkDetailMap = nullptr;
    Map* m_pkNormalMap = nullptr;
    Map* m_pkReflectionMap = nullptr;
    uint32_t m_uiReserved = 0;
    NiTextureTransform* m_pkBaseTransform = nullptr;
    NiTextureTransform* m_pkDetailTransform = nullptr;
    ColorSpacePtr m_spReflectionColorSpace;
    int32_t m_iBodyMode = 0;
};

NiSmartPointer(WaterTexturingProperty);
