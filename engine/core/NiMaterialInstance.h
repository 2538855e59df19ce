// The record by which a geometry refers to one of its materials: the material, the shader it
// last produced for the geometry, the extra-data word handed to it with every request, and
// whether that shader must be re-validated.
#pragma once

#include "engine/core/NiMaterial.h"
#include "engine/core/NiShader.h"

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
    NiShader* GetCachedShader() const { return m_spCachedShader; }
    bool IsShaderCacheEmpty() const { return m_spCachedShader == nullptr; }
    // Releases what the instance holds.
    void Reinitialize() { *this = NiMaterialInstance(); }

    // The cached shader while it is still confirmed for the geometry; never makes one.
    NiShader* GetCurrentShader(NiGeometry* geometry, NiSkinInstance* skin, NiPropertyState* propertyState,
                               NiDynamicEffectState* effectState) const;
    // Confirms the cached shader or asks the material for a new one, which is then set up for
    // the geometry; null leaves the instance as it was.
    NiShader* ComputeShader(NiGeometry* geometry, NiSkinInstance* skin, NiPropertyState* propertyState,
                            NiDynamicEffectState* effectState);

private:
    // State 1, or state 2 while the geometry still waits for its default material.
    bool MustRevalidate(const NiGeometry* geometry) const;

    NiShaderPtr m_spCachedShader;
    NiMaterialPtr m_spMaterial;
    uint32_t m_uiMaterialExtraData = kDefaultExtraData;
    uint32_t m_eNeedsUpdate = NEEDS_UPDATE;
};
