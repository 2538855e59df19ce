// The named constants through which the lighting shader's passes reach the lit programs, and the
// pass test that asks the colour block whether a program exists for a pass's light kinds.
#pragma once

#include "render/shaderlib/LightingShaderLights.h"
#include "render/shaderlib/ShaderConstantBlock.h"

#include <cstdint>

struct LightSlotBindings
{
    ShaderConstantBinding pixelKind{kShaderConstantParameter};
    ShaderConstantBinding vertexKind{kShaderConstantParameter};
    ShaderConstantBinding colour{kShaderConstantFloatVector};
    ShaderConstantBinding specular{kShaderConstantFloatVector};
    ShaderConstantBinding direction{kShaderConstantFloatVector};
    ShaderConstantBinding pixelPosition{kShaderConstantFloatVector};
    ShaderConstantBinding vertexPosition{kShaderConstantFloatVector};
    ShaderConstantBinding shadowMatrix{kShaderConstantFloatVector};
    ShaderConstantBinding falloff{kShaderConstantFloatVector};
    ShaderConstantBinding shadowMap{kShaderConstantSampler};
    ShaderConstantBinding lightMapShadowCoefficients{kShaderConstantFloatVector};
};

// The ambient type the current pass set up, used as a number; whether it is above 0 (the vertex
// program handles the sky) is kept with it, so that choosing a lighting state per draw indexes by
// it without comparing.
class CurrentAmbientType
{
public:
    CurrentAmbientType& operator=(int32_t type)
    {
        m_type = type;
        m_vertexSky = type > 0;
        return *this;
    }
    operator int32_t() const { return m_type; }
    bool IsVertexSky() const { return m_vertexSky; }

private:
    int32_t m_type = 0;
    bool m_vertexSky = false;
};

struct LightingShaderBindings
{
    static constexpr int32_t kLightSlots = 3;
    static constexpr int32_t kLightMaps = 4;

    int32_t lightSlotCount = 0;
    bool sevenCoefficients = false;
    int32_t lightMapSlotCount = 0;
    CurrentAmbientType currentAmbientType;
    ShaderConstantBlock* colourBlock = nullptr;

    ShaderConstantBinding ambientType{kShaderConstantParameter};
    ShaderConstantBinding ambientCoefficients{kShaderConstantFloatVector};
    ShaderConstantBinding ambientFromVertexShader{kShaderConstantParameter};
    ShaderConstantBinding baseAmbientColor{kShaderConstantFloatVector};
    ShaderConstantBinding useAmbientTexture{kShaderConstantParameter};
    ShaderConstantBinding ambientSampler{kShaderConstantSampler};
    ShaderConstantBinding skylightColor{kShaderConstantFloatVector};
    ShaderConstantBinding useRimLight{kShaderConstantParameter};
    ShaderConstantBinding rimlightColorFalloff{kShaderConstantFloatVector};
    ShaderConstantBinding diffuseLightmapCount{kShaderConstantParameter};
    ShaderConstantBinding diffuseLightmapSampler[kLightMaps] = {
        ShaderConstantBinding{kShaderConstantSampler}, ShaderConstantBinding{kShaderConstantSampler},
        ShaderConstantBinding{kShaderConstantSampler}, ShaderConstantBinding{kShaderConstantSampler}};
    ShaderConstantBinding diffuseLightmapMultiplier[kLightMaps] = {
        ShaderConstantBinding{kShaderConstantFloatVector}, ShaderConstantBinding{kShaderConstantFloatVector},
        ShaderConstantBinding{kShaderConstantFloatVector}, ShaderConstantBinding{kShaderConstantFloatVector}};
    LightSlotBindings lights[kLightSlots];
    ShaderConstantBinding diffuseLightingOnly{kShaderConstantParameter};
    ShaderConstantBinding vertexColorMode{kShaderConstantParameter};
    ShaderConstantBinding emissiveColor{kShaderConstantFloatVector};
    ShaderConstantBinding outputColorspace{kShaderConstantParameter};
};

// 0 without LIGHT_TYPE_0 among the block's parameters, else 1 + the consecutive LIGHT_TYPE_1..3.
int32_t CountLightTypeParameters(const ShaderConstantBlock& block);

// Attaches every binding to its block for the lighting mode (0 per-pixel, 1 hybrid, 2 per-vertex)
// and works out the light and light-map slot counts.
void BindLightConstants(int32_t lightingMode, LightingShaderBindings& bindings,
                        ShaderConstantBlock& vertexBlock, ShaderConstantBlock& pixelBlock);

// The pass test over the bindings: writes a pass's parameter values and asks the colour block
// whether a compiled program exists for them.
class LightingBindingsProgramTest final : public ILightPassProgramTest
{
public:
    explicit LightingBindingsProgramTest(LightingShaderBindings& bindings) : m_bindings(bindings) {}

    int32_t GetLightSlotCount() const override { return m_bindings.lightSlotCount; }
    bool HasSevenCoefficients() const override { return m_bindings.sevenCoefficients; }
    int32_t GetLightMapSlotCount() const override { return m_bindings.lightMapSlotCount; }
    bool IsUsable(const LightPassQuery& query) override;

private:
    LightingShaderBindings& m_bindings;
};

// Writes light pass k of the gathered state into the bindings: on pass 0 the ambient, sky, rim
// and light-map terms, on every pass its lights (unused slots get kind 0). Render states are the
// caller's.
void WriteLightPassConstants(const LightingShaderLightState& state, LightingShaderBindings& bindings,
                             int32_t k);
// The additive content of the second and later light passes: no ambient, rim or light maps.
void ClearAmbientForLaterPasses(LightingShaderBindings& bindings);
