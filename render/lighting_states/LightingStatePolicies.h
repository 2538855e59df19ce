// The policies a cached lighting state is composed of: one for the rim light, one for the sky
// light, one per light slot and the light-map and draw-verdict policy every state ends with. Each
// resolves its constants once (Bind) and copies the current light values through the resolved
// slots every frame (Write). Lights, the ambient light, shadow generators, colour scales and the
// alpha property are held by counted references, so a state never reads a released object.
#pragma once

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiDirectionalLight.h"
#include "engine/core/NiLight.h"
#include "engine/core/NiPointer.h"
#include "engine/core/math/NiColor.h"
#include "render/lighting_states/ConstantSlots.h"
#include "render/shaderlib/CorvelLights.h"
#include "render/shaderlib/CorvelShadowGenerator.h"

#include <cstdint>

class CachedShaderState;
class NiGeometry;
struct LightingShaderBindings;

// The empty choice of position k (0 rim, 1 sky, 2 to 4 light slots 0 to 2). The state skips it.
template <int K> struct NullUpdater
{
    static constexpr bool kEmpty = true;
    void Bind(CachedShaderState*, NiGeometry*, LightingShaderBindings&) {}
    bool Write() { return true; }
};

// "rimlight_color_falloff" from an ambient light of exactly the Corvel ambient class: the rim
// colour and the reciprocal falloff. A program without the constant gets no write at all.
struct RimlightUpdater
{
    static constexpr bool kEmpty = false;
    void Bind(CachedShaderState* state, NiGeometry* geometry, LightingShaderBindings& bindings);
    bool Write();

    NiPointer<CorvelAmbientLight> m_spAmbientLight;
    ConstantSlot m_pRimSlot = nullptr;
};

// The first two registers of "ambientCoefficients": ambient plus half the sky, then minus half
// the sky. Only for an ambient light of exactly the Corvel class and the two-register form.
struct SkylightVSUpdater
{
    static constexpr bool kEmpty = false;
    void Bind(CachedShaderState* state, NiGeometry* geometry, LightingShaderBindings& bindings);
    bool Write();

    NiPointer<CorvelAmbientLight> m_spAmbientLight;
    ConstantSlot m_pAmbientCoefficientsSlot = nullptr;
    // Registers of the slot that may be written (at most two).
    uint32_t m_uiCoefficientRegisters = 0;
};

// "baseAmbientColor" (w 0) and "skylight_color" from the shader's ambient light of any class;
// a light without a sky colour gives black sky.
struct SkylightPSUpdater
{
    static constexpr bool kEmpty = false;
    void Bind(CachedShaderState* state, NiGeometry* geometry, LightingShaderBindings& bindings);
    bool Write();

    NiPointer<NiLight> m_spAmbientLight;
    // The same light when it carries a sky colour.
    CorvelAmbientLight* m_pSkyLight = nullptr;
    ConstantSlot m_pBaseAmbientSlot = nullptr;
    ConstantSlot m_pSkylightSlot = nullptr;
};

// Light slot n holding a directional light: its direction towards the light and its colours.
template <int N> struct DirectionalLightUpdater
{
    static constexpr bool kEmpty = false;
    void Bind(CachedShaderState* state, NiGeometry* geometry, LightingShaderBindings& bindings);
    bool Write();

    NiPointer<NiDirectionalLight> m_spLight;
    ConstantSlot m_pDirectionSlot = nullptr;
    ConstantSlot m_pColorSlot = nullptr;
    ConstantSlot m_pSpecularSlot = nullptr;
};

// Light slot n holding a point light: colours (scaled by a Corvel light's colour scale), falloff
// and the position for both programs. The fast and slow kinds differ only in their programs.
template <int N> struct PointLightUpdater
{
    static constexpr bool kEmpty = false;
    void Bind(CachedShaderState* state, NiGeometry* geometry, LightingShaderBindings& bindings);
    bool Write();

    NiPointer<NiLight> m_spLight;
    // The same light when it is a Corvel point light.
    CorvelPointLight* m_pPointLight = nullptr;
    ConstantSlot m_pColorSlot = nullptr;
    ConstantSlot m_pSpecularSlot = nullptr;
    ConstantSlot m_pFalloffSlot = nullptr;
    ConstantSlot m_pVertexPositionSlot = nullptr;
    ConstantSlot m_pPixelPositionSlot = nullptr;
    NiPointer<CorvelLightColourFilter> m_spColorScale;
};

template <int N> struct PointFastFalloffUpdater : PointLightUpdater<N>
{
};
template <int N> struct PointSlowFalloffUpdater : PointLightUpdater<N>
{
};

// Light slot 0 holding a shadow-mapped directional light: as a directional light, plus the
// transposed world-to-light matrix (three registers) and the light-map shadow coefficient while a
// shadow generator is attached to the light.
template <int N> struct DirectionalShadowmapUpdater;
template <> struct DirectionalShadowmapUpdater<0>
{
    static constexpr bool kEmpty = false;
    void Bind(CachedShaderState* state, NiGeometry* geometry, LightingShaderBindings& bindings);
    bool Write();

    NiPointer<NiDirectionalLight> m_spLight;
    NiPointer<CorvelShadowGenerator> m_spShadowMapGenerator;
    ConstantSlot m_pDirectionSlot = nullptr;
    ConstantSlot m_pWorldToLightProjSlot = nullptr;
    ConstantSlot m_pLightmapShadowCoeffSlot = nullptr;
    ConstantSlot m_pColorSlot = nullptr;
    ConstantSlot m_pSpecularSlot = nullptr;
    // Registers of the matrix slot that may be written (at most three).
    uint32_t m_uiMatrixRegisters = 0;
};

// The diffuse light-map multipliers (colour times the optional scale, every frame) and the draw
// verdict: false while the geometry's alpha property blends.
struct MiscLightingStateUpdater
{
    static constexpr bool kEmpty = false;
    static constexpr int32_t kMaxEntries = 4;

    MiscLightingStateUpdater();
    void Bind(CachedShaderState* state, NiGeometry* geometry, LightingShaderBindings& bindings);
    bool Write();

    // Not owned: the light-map provider keeps its scales alive.
    const NiColor* m_apMultiplierScale[kMaxEntries] = {};
    NiColor m_akMultiplier[kMaxEntries];
    int32_t m_iMultiplierCount = 0;
    ConstantSlot m_apMultiplierSlot[kMaxEntries] = {};
    NiPointer<NiAlphaProperty> m_spAlphaProperty;
};

// The exact negation of a light value, sign of zero included.
inline float NegateLightValue(float value)
{
    return -0.0f - value;
}

// Transposes a row-major 4 x 4 matrix in place.
void TransposeMatrix4(float* matrix16);
