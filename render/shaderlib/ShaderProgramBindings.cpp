// The binding sets and the names each Corvel source declares, in binding order.
#include "render/shaderlib/ShaderProgramBindings.h"

#include "render/shaderlib/ColorSpace.h"

#include <cstdlib>
#include <string_view>

ShaderProgramBindings::~ShaderProgramBindings()
{
    // Bindings leave the block before it goes.
    m_kBindings.clear();
}

ShaderConstantBinding* ShaderProgramBindings::Find(const char* name) const
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (const std::unique_ptr<ShaderConstantBinding>& binding : m_kBindings)
    {
        if (binding->GetName() == name)
        {
            return binding.get();
        }
    }
    return nullptr;
}

void ShaderProgramBindings::Apply(NiDX9RenderState* renderState)
{
    if (m_bVertex)
    {
        m_kBlock.ApplyVertexProgram(renderState);
    }
    else
    {
        m_kBlock.ApplyPixelProgram(renderState);
    }
}

ShaderConstantBinding& ShaderProgramBindings::AddConstant(const char* name, int32_t registers)
{
    m_kBindings.push_back(std::make_unique<ShaderConstantBinding>(kShaderConstantFloatVector));
    m_kBindings.back()->Attach(name, m_kBlock, registers);
    return *m_kBindings.back();
}

ShaderConstantBinding& ShaderProgramBindings::AddParameter(const char* name)
{
    m_kBindings.push_back(std::make_unique<ShaderConstantBinding>(kShaderConstantParameter));
    m_kBindings.back()->Attach(name, m_kBlock);
    return *m_kBindings.back();
}

ShaderConstantBinding& ShaderProgramBindings::AddSampler(const char* name)
{
    m_kBindings.push_back(std::make_unique<ShaderConstantBinding>(kShaderConstantSampler));
    m_kBindings.back()->Attach(name, m_kBlock);
    return *m_kBindings.back();
}

ShaderConstantBinding& ShaderProgramBindings::AddColorSpaceParameter(const char* prefix)
{
    m_kBindings.push_back(std::make_unique<ShaderConstantBinding>(kShaderConstantParameter));
    DeclareColorSpaceParameter(*m_kBindings.back(), prefix, m_kBlock);
    return *m_kBindings.back();
}

bool ShaderProgramBindings::LoadWithLayout(const char* source, bool vertex, const char* layout)
{
    m_kSource = source != nullptr ? source : "";
    m_bVertex = vertex;
    m_kBindings.clear();
    // One layout for all the bindings.
    m_kBlock.Lock();
    const bool loaded = vertex ? m_kBlock.AttachVertexProgram(source) : m_kBlock.AttachPixelProgram(source);
    std::string_view rest = layout;
    while (!rest.empty())
    {
        const size_t space = rest.find(' ');
        const std::string_view token = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        if (token.size() < 3 || token[1] != ':')
        {
            continue;
        }
        std::string name(token.substr(2));
        int32_t registers = 1;
        if (token[0] == 'c')
        {
            const size_t colon = name.find(':');
            if (colon != std::string::npos)
            {
                registers = std::atoi(name.c_str() + colon + 1);
                name.resize(colon);
            }
        }
        switch (token[0])
        {
        case 'c':
            AddConstant(name.c_str(), registers);
            break;
        case 'p':
            AddParameter(name.c_str());
            break;
        case 's':
            AddSampler(name.c_str());
            break;
        case 'x':
            AddColorSpaceParameter(name.c_str());
            break;
        default:
            break;
        }
    }
    m_kBlock.Unlock();
    return loaded;
}

#define QM_FIXED_SOURCE(ClassName, Source, Vertex)                                                           \
    const char* const ClassName::kSource = Source;                                                           \
    bool ClassName::Load()                                                                                   \
    {                                                                                                        \
        return LoadWithLayout(kSource, Vertex, kLayout);                                                     \
    }

#define QM_VARIANT_SOURCE(ClassName, Vertex)                                                                 \
    bool ClassName::Load(const char* source)                                                                 \
    {                                                                                                        \
        return LoadWithLayout(source, Vertex, kLayout);                                                      \
    }

namespace
{
constexpr const char* kSkinnedVertex = "c:bonePalette:150 p:BONES_PER_VERTEX p:NEED_ALPHA c:viewProjMatrix:4 "
                                       "c:worldTransform:3";
} // namespace

QM_FIXED_SOURCE(ColorVertexProgram, "ColorShader.vsh", true)
const char* const ColorVertexProgram::kLayout =
    "c:bonePalette:150 p:BONES_PER_VERTEX c:viewProjMatrix:4 c:worldTransform:3";

QM_FIXED_SOURCE(ColorPixelProgram, "ColorShader.psh", false)
const char* const ColorPixelProgram::kLayout = "c:color:1 p:OUTPUT_COLORSPACE";

QM_FIXED_SOURCE(DepthOnlyVertexProgram, "DepthOnlyShader.vsh", true)
const char* const DepthOnlyVertexProgram::kLayout = kSkinnedVertex;

QM_FIXED_SOURCE(DepthOnlyPixelProgram, "DepthOnlyShader.psh", false)
const char* const DepthOnlyPixelProgram::kLayout = "s:alphaSampler p:NEED_ALPHA";

QM_FIXED_SOURCE(ShadowMapVertexProgram, "ShadowMapShader.vsh", true)
const char* const ShadowMapVertexProgram::kLayout = kSkinnedVertex;

QM_FIXED_SOURCE(ShadowMapPixelProgram, "ShadowMapShader.psh", false)
const char* const ShadowMapPixelProgram::kLayout = "s:alphaSampler p:FORCE_MAX_VALUE p:NEED_ALPHA";

QM_FIXED_SOURCE(WaterVertexProgram, "WaterShader.vsh", true)
const char* const WaterVertexProgram::kLayout =
    "c:eyePosition:1 c:fogConstants:1 c:baseTransform:2 c:detailTransform:2 c:heightTransform:2 "
    "c:viewProjMatrix:4 c:worldToLightProjMatrix:4 c:worldTransform:3";

QM_FIXED_SOURCE(WaterPixelProgram, "WaterShader.psh", false)
const char* const WaterPixelProgram::kLayout =
    "p:BODY_MODE p:IS_BLOOM_PASS p:USE_WORLD_REFLECTION s:diffuseSampler s:normalSampler s:detailSampler "
    "s:reflectionSampler x:REFLECTION c:eyePosition:1 c:fogColor:1 c:cameraUpDirection:1 "
    "c:cameraRightDirection:1 c:worldTime:1 c:lumaScale:1";

QM_FIXED_SOURCE(UiVertexProgram, "UiShader.vsh", true)
const char* const UiVertexProgram::kLayout = "c:color:1 c:screenParams:1 p:USE_VERTEX_COLORS p:USE_TEXTURE";

QM_FIXED_SOURCE(UiPixelProgram, "UiShader.psh", false)
const char* const UiPixelProgram::kLayout = "p:USE_TEXTURE s:BaseMapSampler";

QM_FIXED_SOURCE(PostProcessVertexProgram, "CorvelPostProcess.vsh", true)
const char* const PostProcessVertexProgram::kLayout = "c:targetParams:1";

QM_FIXED_SOURCE(PostProcessPixelProgram, "CorvelPostProcess.psh", false)
const char* const PostProcessPixelProgram::kLayout =
    "p:TECHNIQUE p:LAYOUT c:sampleOffsets:16 c:sampleWeights:16 c:strength:1 c:tint:1 c:taps:1 "
    "s:BaseMapSampler s:extraSampler s:maskSampler";

QM_FIXED_SOURCE(UIDecalVertexProgram, "UIDecalShader.vsh", true)
const char* const UIDecalVertexProgram::kLayout =
    "c:bonePalette:150 p:BONES_PER_VERTEX c:viewProjMatrix:4 c:worldTransform:3";

QM_FIXED_SOURCE(UIDecalPixelProgram, "UIDecalShader.psh", false)
const char* const UIDecalPixelProgram::kLayout = "s:decalSampler s:falloffSampler";

QM_FIXED_SOURCE(AtlasTerrainVertexProgram, "AtlasTerrain.vsh", true)
const char* const AtlasTerrainVertexProgram::kLayout =
    "c:layer0Transform:2 c:layer1Transform:2 c:layer2Transform:2 c:layer3Transform:2 c:layer4Transform:2 "
    "c:layer5Transform:2 p:LAYER_COUNT c:maskTransform:2 c:viewProjMatrix:4 c:worldTransform:3";

QM_FIXED_SOURCE(AtlasTerrainPixelProgram, "AtlasTerrain.psh", false)
const char* const AtlasTerrainPixelProgram::kLayout =
    "p:FIRST_PASS p:LAYER0_MASKUSAGE p:LAYER1_MASKUSAGE p:LAYER2_MASKUSAGE p:LAYER3_MASKUSAGE "
    "p:LAYER4_MASKUSAGE p:LAYER5_MASKUSAGE s:layer0_DiffuseSampler s:layer1_DiffuseSampler "
    "s:layer2_DiffuseSampler s:layer3_DiffuseSampler s:layer4_DiffuseSampler s:layer5_DiffuseSampler "
    "s:layer0_MaskSampler s:layer1_MaskSampler s:layer2_MaskSampler s:layer3_MaskSampler "
    "s:layer4_MaskSampler "
    "s:layer5_MaskSampler c:windowSizes:2 s:areaOverlaySampler p:USE_AREA_OVERLAY";

QM_VARIANT_SOURCE(GameTerrainVertexProgram, true)
const char* const GameTerrainVertexProgram::kLayout =
    "c:eyePosition:1 c:fogConstants:1 c:layer0Transform:2 c:layer1Transform:2 c:layer2Transform:2 "
    "c:layer3Transform:2 c:layer4Transform:2 c:layer5Transform:2 c:patchPos:1 c:patchSize:1 "
    "c:specularPower:1 "
    "p:USE_SPECULAR c:viewProjMatrix:4 c:worldToLightProjMatrix:4 c:worldTransform:3 p:USE_PIXEL_SHADER_FOG "
    "p:LAYER_COUNT c:maskTransform:2";

QM_VARIANT_SOURCE(GameTerrainPixelProgram, false)
const char* const GameTerrainPixelProgram::kLayout =
    "c:eyePosition:1 p:FIRST_PASS p:LAYER0_MASKUSAGE p:LAYER1_MASKUSAGE p:LAYER2_MASKUSAGE "
    "p:LAYER3_MASKUSAGE "
    "p:LAYER4_MASKUSAGE p:LAYER5_MASKUSAGE s:layer0_DiffuseSampler s:layer1_DiffuseSampler "
    "s:layer2_DiffuseSampler s:layer3_DiffuseSampler s:layer4_DiffuseSampler s:layer5_DiffuseSampler "
    "c:layer0_SpecularTint_Shininess:1 c:layer1_SpecularTint_Shininess:1 c:layer2_SpecularTint_Shininess:1 "
    "c:layer3_SpecularTint_Shininess:1 c:layer4_SpecularTint_Shininess:1 c:layer5_SpecularTint_Shininess:1 "
    "s:layer0_SpecularSampler s:layer1_SpecularSampler s:layer2_SpecularSampler s:layer3_SpecularSampler "
    "s:layer4_SpecularSampler s:layer5_SpecularSampler p:LAYER0_SPECULARTINT p:LAYER1_SPECULARTINT "
    "p:LAYER2_SPECULARTINT p:LAYER3_SPECULARTINT p:LAYER4_SPECULARTINT p:LAYER5_SPECULARTINT "
    "s:layer012_MaskSampler s:layer345_MaskSampler p:USE_SPECULAR p:USE_PIXEL_SHADER_FOG c:fogColor:1 "
    "c:windowSizes012:1 c:windowSizes345:1 p:OFFSCREEN p:OUTPUT_COLORSPACE";

QM_VARIANT_SOURCE(GenericVertexProgram, true)
const char* const GenericVertexProgram::kLayout =
    "c:bonePalette:150 p:BONES_PER_VERTEX c:eyePosition:1 c:fogConstants:1 c:parallaxOffsetScale:1 "
    "c:specularPower:1 c:specularTint:1 p:TEXCOORD_0_SOURCE p:TEXCOORD_1_SOURCE p:TEXCOORD_2_SOURCE "
    "p:TEXCOORD_3_SOURCE c:textureTransform0:2 c:textureTransform1:2 c:textureTransform2:2 "
    "c:textureTransform3:2 p:USE_PIXEL_SHADER_FOG p:USE_NORMAL_MAP p:USE_PARALLAX_MAP p:USE_SPECULAR "
    "c:viewProjMatrix:4 c:worldTransform:3 p:USE_COLORS c:alphaScale:1 p:USE_DISTANCE_FADE "
    "c:distanceFadeOffset:1 c:distanceFadeSpan:1 c:generatedTC_Scale:1 c:generatedTC_Offset:1 c:normalPush:1 "
    "p:HAS_NORMAL";

QM_VARIANT_SOURCE(GenericPixelProgram, false)
const char* const GenericPixelProgram::kLayout =
    "s:darkSampler p:DETAIL_NORMAL_PARALLAX_TYPE s:detailSampler s:diffuseSampler s:diffuseSampler_Blend "
    "c:eyePosition:1 c:fresnelEdgeBrightening:1 c:fresnelFacingColor:1 s:glowSampler s:glowSampler_Blend "
    "s:normalSampler s:parallaxSampler s:reflectMaskSampler s:reflectMaskSampler_Blend p:REFLECTMASK_TYPE "
    "c:specularConstants:1 s:specularMaskSampler s:specularMaskSampler_Blend p:SPECULAR_TYPE "
    "s:sphereMapSampler "
    "c:tintColor1A:1 c:tintColor1B:1 c:tintColor1C:1 c:tintColor2A:1 c:tintColor2B:1 c:tintColor2C:1 "
    "s:tintMaskSampler s:tintMaskSampler_Blend p:TINTCOLOR_TYPE p:USE_DARK_MAP p:USE_ENV_MAP p:USE_FRESNEL "
    "p:USE_GLOW_MAP p:USE_FIRE p:USE_PIXEL_SHADER_FOG p:USE_BLENDING p:IS_BLOOM_PASS p:IS_ALPHA_TESTED "
    "c:lumaScale:1 c:alphaScaleValue:1 c:alphaScaleWindow:1 p:USE_ALPHA_SCALE p:USE_DISTANCE_FADE "
    "p:USE_FALLOFF_MAP s:falloffSampler c:fogColor:1 x:TEXTURE p:HAS_NORMAL";
