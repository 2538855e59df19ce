// The device copy of a material property's colours, kept in the property's renderer-data field
// and rebuilt when the property's revision changes; the slot names the record the device has.
#pragma once

#include "engine/core/NiMemObject.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class NiMaterialProperty;

class NiDX9MaterialRecord : public NiMemObject
{
public:
    // The record the device was last given and whether it must be sent again.
    struct Slot
    {
        NiDX9MaterialRecord* m_pkCurrent = nullptr;
        bool m_bChanged = false;
    };

    // Makes or refreshes the property's record and makes it the slot's current one.
    static void Update(NiMaterialProperty* material, Slot& slot);
    // The same for the engine's default material property.
    static void UpdateDefault(Slot& slot);
    // Frees the property's record; the slot forgets it when it is current.
    static void Release(NiMaterialProperty* material, Slot& slot);

    const plat::d3d9::Material& GetMaterial() const { return m_kMaterial; }
    uint32_t GetRevisionID() const { return m_uiRevID; }

private:
    void Refresh(const NiMaterialProperty& material);

    plat::d3d9::Material m_kMaterial;
    uint32_t m_uiRevID = 0;
};
