// The record by which a geometry refers to one of its materials: the material, the extra-data
// word handed to it with every request, and whether the geometry's shader must be re-validated.
// Stand-in: the cached shader comes with the material framework.
#pragma once

#include "engine/core/NiMaterial.h"

#include <cstdint>

class NiMaterialInstance
{
public:
    enum NeedsUpdate : uint32_t
    {
        NO_UPDATE = 0,
        NEEDS_UPDATE = 1,
        UPDATED = 2,
    };
    static constexpr uint32_t kDefaultExtraData = 0xFFFFFFFF;

    NiMaterialInstance() = default;
    NiMaterialInstance(NiMaterial* material, uint32_t extraData)
        : m_spMaterial(material), m_uiMaterialExtraData(extraData)
    {
    }

    NiMaterial* GetMaterial() const { return m_spMaterial; }
    uint32_t GetMaterialExtraData() const { return m_uiMaterialExtraData; }
    void SetMaterialExtraData(uint32_t extraData) { m_uiMaterialExtraData = extraData; }
    uint32_t GetMaterialNeedsUpdate() const { return m_eNeedsUpdate; }
    void SetMaterialNeedsUpdate(bool needsUpdate) { m_eNeedsUpdate = needsUpdate ? NEEDS_UPDATE : NO_UPDATE; }
    // Releases what the instance holds.
    void Reinitialize() { *this = NiMaterialInstance(); }

private:
    NiMaterialPtr m_spMaterial;
    uint32_t m_uiMaterialExtraData = kDefaultExtraData;
    uint32_t m_eNeedsUpdate = NEEDS_UPDATE;
};
