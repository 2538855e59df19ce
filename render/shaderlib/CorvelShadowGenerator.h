// Extra data on a shadow-casting Corvel directional light: the shadow map the lighting shader
// samples for that light and the world-to-light projection it was rendered with. The generator
// that renders the map fills both; the lighting shader only reads them.
#pragma once

#include "engine/core/NiExtraData.h"
#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiTexture.h"

#include <cstdint>

class NiLight;

class CorvelShadowGenerator : public NiExtraData
{
    NiDeclareRTTI;

public:
    static constexpr int32_t kKindUnset = -1;
    static constexpr int32_t kKindShadowMap = 0;

    CorvelShadowGenerator();
    ~CorvelShadowGenerator() override;

    // The name every generator is filed under on its light.
    static constexpr const char* kExtraDataName = "CorvelShadowGenerator";
    // Files the generator on the light, replacing another generator there; nothing without a light.
    static void AttachToLight(CorvelShadowGenerator* generator, NiLight* light);
    // The generator filed on the light, or none.
    static CorvelShadowGenerator* FindOnLight(const NiLight* light);

    int32_t GetKind() const { return m_iKind; }
    void SetKind(int32_t kind) { m_iKind = kind; }
    bool IsSwitchedOff() const { return m_bSwitchedOff; }
    void SetSwitchedOff(bool off) { m_bSwitchedOff = off; }
    NiLight* GetLight() const { return m_pkLight; }
    NiTexture* GetShadowMap() const { return m_spShadowMap; }
    void SetShadowMap(NiTexture* texture) { m_spShadowMap = texture; }
    // Row-major, not transposed.
    const float* GetWorldToLightMatrix() const { return m_afWorldToLight; }
    void SetWorldToLightMatrix(const float* matrix16);

    // Only generators that are shadow maps, not switched off and hold a map light a geometry.
    bool IsUsableShadowMap() const;

    // A generator belongs to its light; it is not saved or carried into clones.
    bool IsStreamable() const override { return false; }
    bool IsCloneable() const override { return false; }

private:
    int32_t m_iKind = kKindUnset;
    bool m_bSwitchedOff = false;
    NiLight* m_pkLight = nullptr;
    NiTexturePtr m_spShadowMap;
    float m_afWorldToLight[16] = {};
};

NiSmartPointer(CorvelShadowGenerator);
