// Binding the lighting constants to the vertex and pixel blocks of a lit program pair.
#include "render/shaderlib/LightingShaderBindings.h"

#include <algorithm>
#include <string>

namespace
{
const ShaderParameter* FindParameter(const ShaderConstantBlock& block, const char* name)
{
    const ShaderCompiler* compiler = block.GetShaderCompiler();
    return compiler != nullptr ? compiler->FindParameter(name) : nullptr;
}

int32_t ParameterMax(const ShaderConstantBlock& block, const char* name)
{
    const ShaderParameter* parameter = FindParameter(block, name);
    return parameter != nullptr ? parameter->max : 0;
}
// Drops the texture but keeps how the sampler samples.
void ClearSamplerTexture(ShaderConstantBinding& sampler)
{
    if (ShaderSamplerValue* value = sampler.GetSampler(); value != nullptr && sampler.GetData() != nullptr)
        sampler.SetSampler(nullptr, value->clampMode, value->filterMode, true);
}
} // namespace

int32_t CountLightTypeParameters(const ShaderConstantBlock& block)
{
    if (FindParameter(block, "LIGHT_TYPE_0") == nullptr)
        return 0;
    int32_t count = 1;
    static const char* const kFurther[] = {"LIGHT_TYPE_1", "LIGHT_TYPE_2", "LIGHT_TYPE_3"};
    for (const char* name : kFurther)
    {
        if (FindParameter(block, name) == nullptr)
            break;
        ++count;
    }
    return count;
}

void BindLightConstants(int32_t lightingMode, LightingShaderBindings& b, ShaderConstantBlock& vertexBlock,
                        ShaderConstantBlock& pixelBlock)
{
    vertexBlock.Lock();
    pixelBlock.Lock();

    int32_t vertexCount = CountLightTypeParameters(vertexBlock);
    int32_t pixelCount = CountLightTypeParameters(pixelBlock);
    int32_t slots = lightingMode == 0   ? pixelCount
                    : lightingMode == 1 ? std::min(vertexCount, pixelCount)
                                        : vertexCount;
    b.lightSlotCount = std::min(slots, LightingShaderBindings::kLightSlots);
    b.lightMapSlotCount =
        std::clamp(ParameterMax(pixelBlock, "DIFFUSE_LIGHTMAP_COUNT"), 0, LightingShaderBindings::kLightMaps);

    ShaderConstantBlock& P = pixelBlock;
    ShaderConstantBlock& V = vertexBlock;
    ShaderConstantBlock& C = lightingMode == 2 ? vertexBlock : pixelBlock;
    ShaderConstantBlock& F = lightingMode == 0 ? pixelBlock : vertexBlock;
    b.colourBlock = &C;

    b.sevenCoefficients = ParameterMax(F, "AMBIENT_TYPE") > 1;
    b.ambientType.Attach("AMBIENT_TYPE", F);
    b.ambientCoefficients.Attach("ambientCoefficients", F, b.sevenCoefficients ? 7 : 2);
    b.ambientFromVertexShader.Attach("AMBIENT_FROM_VERTEX_SHADER", P);
    b.baseAmbientColor.Attach("baseAmbientColor", C);
    b.useAmbientTexture.Attach("USE_AMBIENT_TEXTURE", P);
    b.ambientSampler.Attach("ambientSampler", P);
    b.skylightColor.Attach("skylight_color", P);
    b.useRimLight.Attach("USE_RIM_LIGHT", C);
    b.rimlightColorFalloff.Attach("rimlight_color_falloff", C);
    b.diffuseLightmapCount.Attach("DIFFUSE_LIGHTMAP_COUNT", P);
    for (int32_t i = 0; i < b.lightMapSlotCount; ++i)
    {
        std::string index = std::to_string(i);
        b.diffuseLightmapSampler[i].Attach(("diffuseLightmapSampler" + index).c_str(), P);
        b.diffuseLightmapMultiplier[i].Attach(("diffuseLightmapMultiplier" + index).c_str(), P);
    }
    for (int32_t i = 0; i < b.lightSlotCount; ++i)
    {
        LightSlotBindings& slot = b.lights[i];
        std::string light = "light" + std::to_string(i);
        std::string kind = "LIGHT_TYPE_" + std::to_string(i);
        slot.pixelKind.Attach(kind.c_str(), P);
        slot.vertexKind.Attach(kind.c_str(), V);
        slot.colour.Attach((light + "_color").c_str(), C);
        slot.specular.Attach((light + "_color_specular").c_str(), C);
        slot.direction.Attach((light + "_direction").c_str(), C);
        slot.pixelPosition.Attach((light + "_position").c_str(), P);
        slot.vertexPosition.Attach((light + "_position").c_str(), V);
        // The third slot has no shadow map.
        if (i < 2)
        {
            slot.shadowMatrix.Attach((light + "_worldToLightProjMatrix").c_str(), V, 4);
            slot.shadowMap.Attach((light + "_shadowmapSampler").c_str(), P);
        }
        slot.falloff.Attach((light + "_falloff").c_str(), F);
        slot.lightMapShadowCoefficients.Attach((light + "_lightmapShadowCoeff").c_str(), P);
    }
    b.diffuseLightingOnly.Attach("DIFFUSE_LIGHTING_ONLY", P);
    b.vertexColorMode.Attach("VERTEX_COLOR_MODE", C);
    b.emissiveColor.Attach("emissiveColor", C);
    b.outputColorspace.Attach("OUTPUT_COLORSPACE", P);

    vertexBlock.Unlock();
    pixelBlock.Unlock();
}

bool LightingBindingsProgramTest::IsUsable(const LightPassQuery& query)
{
    LightingShaderBindings& b = m_bindings;
    if (b.colourBlock == nullptr)
        return false;
    b.ambientType.SetInt(query.ambientType);
    b.ambientFromVertexShader.SetInt(query.ambientFromVertexShader);
    b.useAmbientTexture.SetInt(query.useAmbientTexture);
    b.useRimLight.SetInt(query.useRimLight);
    b.diffuseLightmapCount.SetInt(query.diffuseLightmapCount);
    for (int32_t i = 0; i < b.lightSlotCount; ++i)
    {
        b.lights[i].pixelKind.SetInt(query.lightKinds[i]);
        b.lights[i].vertexKind.SetInt(query.lightKinds[i]);
    }
    return b.colourBlock->IsCurrentProgramUsable();
}

void WriteLightPassConstants(const LightingShaderLightState& state, LightingShaderBindings& b, int32_t k)
{
    if (k == 0)
    {
        const float* ambient = state.GetAmbient();
        const LightRgb& sky = state.GetSkyColour();
        NiTexture* ambientTexture = state.GetAmbientTexture();
        constexpr uint8_t kLinearFilter = 2;
        if (ambientTexture != nullptr)
        {
            b.useAmbientTexture.SetInt(1);
            b.ambientSampler.SetSampler(ambientTexture, state.GetAmbientClampMode(), kLinearFilter, true);
            if (state.HasSky())
                b.skylightColor.SetFloat4(sky.r, sky.g, sky.b, 1.0f);
            else
                b.skylightColor.SetFloat4(0.0f, 0.0f, 0.0f, 0.0f);
        }
        else
        {
            b.useAmbientTexture.SetInt(0);
        }
        if (state.HasCoefficientAmbient())
        {
            b.ambientType.SetInt(2);
            b.ambientFromVertexShader.SetInt(1);
            float coefficients[7][4];
            for (int32_t i = 0; i < 7; ++i)
                std::copy(state.GetCoefficient(i), state.GetCoefficient(i) + 4, coefficients[i]);
            // The ambient texture carries the sky itself; without one the sky tilts the
            // coefficients.
            if (state.HasSky() && ambientTexture == nullptr)
            {
                const float half[3] = {sky.r * 0.5f, sky.g * 0.5f, sky.b * 0.5f};
                for (int32_t c = 0; c < 3; ++c)
                {
                    coefficients[0][c] += half[c];
                    coefficients[5][c] -= half[c];
                }
            }
            if (float* out = b.ambientCoefficients.GetFloats())
                std::copy(&coefficients[0][0],
                          &coefficients[0][0] + 4 * std::min(b.ambientCoefficients.GetCount(), 7), out);
            b.currentAmbientType = 2;
        }
        else if (ambientTexture != nullptr)
        {
            b.ambientType.SetInt(0);
            b.ambientFromVertexShader.SetInt(0);
            b.baseAmbientColor.SetFloat4(ambient[0], ambient[1], ambient[2], ambient[3]);
            b.currentAmbientType = 0;
        }
        else if (state.HasSky())
        {
            b.ambientType.SetInt(1);
            b.ambientFromVertexShader.SetInt(1);
            if (float* out = b.ambientCoefficients.GetFloats())
            {
                const float values[8] = {ambient[0] + sky.r * 0.5f,
                                         ambient[1] + sky.g * 0.5f,
                                         ambient[2] + sky.b * 0.5f,
                                         ambient[3],
                                         -sky.r * 0.5f,
                                         -sky.g * 0.5f,
                                         -sky.b * 0.5f,
                                         0.0f};
                std::copy(values, values + 8, out);
            }
            b.currentAmbientType = 1;
        }
        else
        {
            b.ambientType.SetInt(0);
            b.ambientFromVertexShader.SetInt(0);
            b.baseAmbientColor.SetFloat4(ambient[0], ambient[1], ambient[2], ambient[3]);
            b.currentAmbientType = 0;
        }
        b.useRimLight.SetInt(state.HasRim() ? 1 : 0);
        if (state.HasRim())
        {
            const LightRgb& rim = state.GetRimColour();
            b.rimlightColorFalloff.SetFloat4(rim.r, rim.g, rim.b, state.GetRimFalloff());
        }
        b.diffuseLightmapCount.SetInt(state.GetLightMapCount());
        for (int32_t i = 0; i < state.GetLightMapCount() && i < b.lightMapSlotCount; ++i)
        {
            const LightRgb& colour = state.GetLightMapColour(i);
            b.diffuseLightmapSampler[i].SetSampler(state.GetLightMapTexture(i), state.GetAmbientClampMode(),
                                                   kLinearFilter, true);
            b.diffuseLightmapMultiplier[i].SetFloat4(colour.r, colour.g, colour.b, 1.0f);
        }
        b.vertexColorMode.SetInt(state.GetVertexColourMode());
        const float* emissive = state.GetEmissiveColour();
        b.emissiveColor.SetFloat4(emissive[0], emissive[1], emissive[2], emissive[3]);
        b.diffuseLightingOnly.SetInt(state.IsDiffuseLightingOnly() ? 1 : 0);
    }

    const LightingShaderLightState::LightPass* pass = k < state.GetPassCount() ? &state.GetPass(k) : nullptr;
    for (int32_t slot = 0; slot < b.lightSlotCount; ++slot)
    {
        LightSlotBindings& out = b.lights[slot];
        if (pass == nullptr || slot >= pass->lightCount)
        {
            out.pixelKind.SetInt(LightKind::None);
            out.vertexKind.SetInt(LightKind::None);
            continue;
        }
        const LightRecord& record = state.GetRecord(pass->records[slot]);
        out.pixelKind.SetInt(record.kind);
        out.vertexKind.SetInt(record.kind);
        out.colour.SetFloat4(record.diffuse.r, record.diffuse.g, record.diffuse.b, 1.0f);
        out.specular.SetFloat4(record.specular.r, record.specular.g, record.specular.b, 1.0f);
        out.direction.SetFloat4(record.direction.x, record.direction.y, record.direction.z, 1.0f);
        out.pixelPosition.SetFloat4(record.position.x, record.position.y, record.position.z, 1.0f);
        out.vertexPosition.SetFloat4(record.position.x, record.position.y, record.position.z, 1.0f);
        out.falloff.SetFloat4(record.falloffA, record.falloffB, record.falloffA, record.falloffB);
        if (record.kind == LightKind::DirectionalShadowed)
        {
            out.shadowMatrix.SetMatrix4Transposed(record.shadowMatrix);
            out.shadowMap.SetSampler(record.shadowMap, 0, 0, false);
            out.lightMapShadowCoefficients.SetFloat4(record.lightMapShadowCoefficients[0],
                                                     record.lightMapShadowCoefficients[1],
                                                     record.lightMapShadowCoefficients[2], 1.0f);
        }
    }
}

void ClearAmbientForLaterPasses(LightingShaderBindings& b)
{
    ClearSamplerTexture(b.ambientSampler);
    b.ambientType.SetInt(0);
    b.currentAmbientType = 0;
    b.ambientFromVertexShader.SetInt(0);
    b.useAmbientTexture.SetInt(0);
    b.baseAmbientColor.SetFloat4(0.0f, 0.0f, 0.0f, 1.0f);
    b.useRimLight.SetInt(0);
    b.diffuseLightmapCount.SetInt(0);
    for (ShaderConstantBinding& sampler : b.diffuseLightmapSampler)
        ClearSamplerTexture(sampler);
}
