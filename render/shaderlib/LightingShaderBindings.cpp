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
