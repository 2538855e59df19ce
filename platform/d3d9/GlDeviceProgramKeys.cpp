// How the OpenGL device names the program a draw needs: the keys of its generated stages, from the
// states and the vertex layout, and what it adds to translated programs (texture wrapping, fog,
// sRGB encoding and decoding, point-sprite coordinates), gathered in one key string.
#include "platform/d3d9/GlDevice.h"

#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlDeviceCommon.h"
#include "platform/d3d9/GlProgram.h"
#include "platform/d3d9/GlResources.h"

#include <algorithm>
#include <string>

namespace plat::d3d9
{
namespace
{
constexpr uint8_t kDeclTypeColor = 4;

// Whether a target takes sRGB-encoded writes: the 8-bit colour formats. Blending then works on the
// encoded values, as on the hardware of this interface's time.
bool SrgbWritable(const GlSurface* target)
{
    if (target == nullptr)
    {
        return false;
    }
    const Format format = target->GetStore().GetFormat();
    return format == FMT_A8R8G8B8 || format == FMT_X8R8G8B8 || format == FMT_A8B8G8R8;
}

uint8_t DeclTypeComponents(uint8_t type)
{
    switch (type)
    {
    case 0:
        return 1;
    case 1:
    case 6:
    case 9:
    case 11:
    case 15:
        return 2;
    case 2:
        return 3;
    default:
        return 4;
    }
}
} // namespace

void GlDevice::BeginProgramRecipe(ProgramRecipe& recipe) const
{
    const uint32_t* rs = m_renderStates;
    // Stages in use: up to the first disabled colour operation.
    while (recipe.activeStages < kFixedStages && m_stageStates[recipe.activeStages][TSS_COLOROP] != 1)
    {
        ++recipe.activeStages;
    }
    recipe.fogOn = rs[RS_FOGENABLE] != 0;
    recipe.tableFog = recipe.fogOn ? (rs[RS_FOGTABLEMODE] & 3) : 0;
    recipe.vertexFog = recipe.fogOn && recipe.tableFog == 0 ? (rs[RS_FOGVERTEXMODE] & 3) : 0;
    if (m_vertexShader != nullptr)
    {
        for (const ShaderVarying& varying : m_vertexShader->varyings)
        {
            if (varying.output && varying.usage == kDeviceUsageFog)
            {
                recipe.programFogName = varying.glslName;
            }
        }
    }
}

void GlDevice::AppendVertexStage(const std::vector<VertexElement>& elements, ProgramRecipe& recipe,
                                 std::string& key) const
{
    if (m_vertexShader == nullptr)
    {
        FillFixedVertexKey(elements, recipe);
        key.append("F");
        key.append(reinterpret_cast<const char*>(&recipe.vertexKey), sizeof(recipe.vertexKey));
        return;
    }
    const uint32_t* rs = m_renderStates;
    key.append("V");
    key.append(std::to_string(m_vertexShader->id));
    // Wrapping of the program's texture coordinates, as the sets it writes are numbered.
    std::vector<uint8_t>& programWraps = recipe.programWraps;
    if (m_drawingTriangles || m_drawingLines)
    {
        for (const ShaderVarying& varying : m_vertexShader->varyings)
        {
            if (varying.output && varying.usage == kDeviceUsageTexCoord && varying.usageIndex < 16)
            {
                const uint32_t set = varying.usageIndex;
                const uint32_t wrap = rs[WrapState(set)] & 0xF;
                if (wrap != 0)
                {
                    programWraps.resize(16, 0);
                    programWraps[set] = static_cast<uint8_t>(wrap);
                }
            }
        }
        if (!programWraps.empty())
        {
            key.append(m_drawingLines ? "L" : "W");
            key.append(reinterpret_cast<const char*>(programWraps.data()), programWraps.size());
        }
    }
    // Vertex programs' samplers sit on the units after the stages'; the reads of those that read
    // sRGB are decoded by the program.
    for (const ShaderConstantPlace& place : m_vertexShader->constants)
    {
        if (place.set != ConstantSet::Sampler)
        {
            continue;
        }
        for (uint32_t k = 0; k < place.registerCount && place.registerIndex + k < kVertexSamplers; ++k)
        {
            const uint32_t unit = kMaxTextureStages + place.registerIndex + k;
            if (m_samplerStates[unit][SAMP_SRGBTEXTURE] != 0)
            {
                recipe.vertexSrgbSamplers.push_back(SamplerElementName(place, k));
                key.append("v");
                key.append(std::to_string(unit));
            }
        }
    }
}

void GlDevice::FillFixedVertexKey(const std::vector<VertexElement>& elements, ProgramRecipe& recipe) const
{
    const uint32_t* rs = m_renderStates;
    FixedVertexKey& vk = recipe.vertexKey;
    for (const VertexElement& e : elements)
    {
        if (e.usage == kDeviceUsagePositionT)
        {
            vk.positionT = 1;
        }
        else if (e.usage == kDeviceUsageNormal && e.usageIndex == 0)
        {
            vk.hasNormal = 1;
        }
        else if (e.usage == kDeviceUsageColor && e.usageIndex == 0)
        {
            vk.hasColor0 = 1;
        }
        else if (e.usage == kDeviceUsageColor && e.usageIndex == 1)
        {
            vk.hasColor1 = 1;
        }
        else if (e.usage == kDeviceUsageTexCoord && e.usageIndex < 8)
        {
            vk.texCoordSize[e.usageIndex] = DeclTypeComponents(e.type);
        }
        else if (e.usage == kDeviceUsagePSize && e.usageIndex == 0)
        {
            vk.hasPointSize = 1;
        }
    }
    vk.pointScale = rs[RS_POINTSCALEENABLE] != 0;
    const uint32_t blend = rs[RS_VERTEXBLEND];
    vk.blendWeights = blend >= 1 && blend <= 3 && !vk.positionT ? static_cast<uint8_t>(blend) : 0;
    // Indexed blending needs the vertex's indices; with no weights (VBF_0WEIGHTS) one matrix.
    if (rs[RS_INDEXEDVERTEXBLENDENABLE] != 0 && !vk.positionT &&
        ((blend >= 1 && blend <= 3) || blend == 256) && m_caps.maxVertexBlendMatrixIndex > 0)
    {
        for (const VertexElement& e : elements)
        {
            if (e.usage == kDeviceUsageBlendIndices && e.usageIndex == 0)
            {
                vk.indexedBlend = e.type == kDeclTypeColor ? 2 : 1;
            }
        }
    }
    vk.lighting = rs[RS_LIGHTING] != 0 && !vk.positionT;
    if (vk.lighting)
    {
        vk.normalizeNormals = rs[RS_NORMALIZENORMALS] != 0;
        vk.localViewer = rs[RS_LOCALVIEWER] != 0;
        vk.specular = rs[RS_SPECULARENABLE] != 0;
        auto source = [&](uint32_t state) -> uint8_t
        {
            if (rs[RS_COLORVERTEX] == 0)
            {
                return 0;
            }
            const uint32_t value = rs[state];
            if (value == 1 && vk.hasColor0)
            {
                return 1;
            }
            if (value == 2 && vk.hasColor1)
            {
                return 2;
            }
            return 0;
        };
        vk.diffuseSource = source(RS_DIFFUSEMATERIALSOURCE);
        vk.specularSource = source(RS_SPECULARMATERIALSOURCE);
        vk.ambientSource = source(RS_AMBIENTMATERIALSOURCE);
        vk.emissiveSource = source(RS_EMISSIVEMATERIALSOURCE);
        for (const auto& [index, light] : m_lights)
        {
            if (light.enabled && vk.lightCount < kFixedLights)
            {
                vk.lightType[vk.lightCount++] = static_cast<uint8_t>(light.light.type);
            }
        }
    }
    vk.vertexFog = static_cast<uint8_t>(recipe.vertexFog);
    vk.rangeFog = rs[RS_RANGEFOGENABLE] != 0;
    vk.fogFromSpecular = recipe.fogOn && recipe.tableFog == 0 && recipe.vertexFog == 0;
    vk.flat = rs[RS_SHADEMODE] == 1;
    uint32_t coordStages = recipe.activeStages;
    if (m_pixelShader != nullptr)
    {
        vk.toProgram = 1;
        vk.flat = 0;
        coordStages = 0;
        for (const ShaderVarying& varying : m_pixelShader->varyings)
        {
            if (!varying.output && varying.usage == kDeviceUsageTexCoord && varying.usageIndex < kFixedStages)
            {
                coordStages = std::max<uint32_t>(coordStages, varying.usageIndex + 1u);
            }
        }
    }
    for (uint32_t stage = 0; stage < coordStages; ++stage)
    {
        const uint32_t tci = m_stageStates[stage][TSS_TEXCOORDINDEX];
        vk.texGen[stage] = static_cast<uint8_t>(std::min<uint32_t>(tci >> 16, 4));
        vk.texIndex[stage] = static_cast<uint8_t>(tci & 7);
        vk.texTransform[stage] = static_cast<uint8_t>(m_stageStates[stage][TSS_TEXTURETRANSFORMFLAGS] & 0xFF);
        vk.stageUsed[stage] = 1;
        // Wrapping belongs to the coordinate set a stage reads, and shows only across triangles
        // and lines.
        if ((m_drawingTriangles || m_drawingLines) && vk.texGen[stage] == 0)
        {
            const uint32_t wrap = rs[WrapState(tci & 0xF)];
            vk.wrap[stage] = static_cast<uint8_t>(wrap & 0xF);
            vk.wrapLines = m_drawingLines && vk.wrap[stage] != 0 ? 1 : vk.wrapLines;
        }
    }
}

void GlDevice::AppendPixelStage(ProgramRecipe& recipe, std::string& key) const
{
    if (m_pixelShader != nullptr)
    {
        key.append("P");
        key.append(std::to_string(m_pixelShader->id));
        return;
    }
    FillFixedPixelKey(recipe);
    key.append("F");
    key.append(reinterpret_cast<const char*>(&recipe.pixelKey), sizeof(recipe.pixelKey));
}

void GlDevice::FillFixedPixelKey(ProgramRecipe& recipe) const
{
    const uint32_t* rs = m_renderStates;
    FixedPixelKey& pk = recipe.pixelKey;
    const uint32_t activeStages = recipe.activeStages;
    for (uint32_t stage = 0; stage < activeStages; ++stage)
    {
        const uint32_t* ts = m_stageStates[stage];
        FixedStageKey& sk = pk.stages[stage];
        sk.colorOp = static_cast<uint8_t>(ts[TSS_COLOROP]);
        sk.colorArg[0] = static_cast<uint8_t>(ts[TSS_COLORARG0]);
        sk.colorArg[1] = static_cast<uint8_t>(ts[TSS_COLORARG1]);
        sk.colorArg[2] = static_cast<uint8_t>(ts[TSS_COLORARG2]);
        sk.alphaOp = static_cast<uint8_t>(ts[TSS_ALPHAOP]);
        sk.alphaArg[0] = static_cast<uint8_t>(ts[TSS_ALPHAARG0]);
        sk.alphaArg[1] = static_cast<uint8_t>(ts[TSS_ALPHAARG1]);
        sk.alphaArg[2] = static_cast<uint8_t>(ts[TSS_ALPHAARG2]);
        sk.resultArg = static_cast<uint8_t>(ts[TSS_RESULTARG]);
        ClearUnreadArguments(sk);
        sk.texture = static_cast<uint8_t>(KindOf(m_textureStores[stage]));
        sk.srgbRead = m_samplerStates[stage][SAMP_SRGBTEXTURE] != 0;
        const uint32_t flags = ts[TSS_TEXTURETRANSFORMFLAGS];
        if ((flags & 256) != 0)
        {
            const uint32_t count = flags & 0xFF;
            sk.projected = static_cast<uint8_t>(count >= 1 && count <= 4 ? count : 4);
        }
    }
    if (activeStages < kFixedStages)
    {
        pk.stages[activeStages].colorOp = 1;
    }
    pk.alphaFunc = rs[RS_ALPHATESTENABLE] != 0 ? static_cast<uint8_t>(rs[RS_ALPHAFUNC]) : 8;
    pk.tableFog = static_cast<uint8_t>(recipe.tableFog);
    pk.vertexFog = recipe.fogOn && recipe.tableFog == 0;
    pk.specularAdd = rs[RS_SPECULARENABLE] != 0;
    pk.flat = rs[RS_SHADEMODE] == 1;
    pk.pointSprite = m_drawingPoints && rs[RS_POINTSPRITEENABLE] != 0;
    pk.srgbWrite = rs[RS_SRGBWRITEENABLE] != 0 && SrgbWritable(m_renderTargets[0]);
    if (m_vertexShader != nullptr)
    {
        pk.fromProgram = 1;
        pk.flat = 0;
        // Table fog reads the program's clip w; vertex fog, its fog output.
        pk.programFog = !recipe.programFogName.empty();
        pk.vertexFog = recipe.fogOn && recipe.tableFog == 0 && pk.programFog;
        for (const ShaderVarying& varying : m_vertexShader->varyings)
        {
            if (varying.output && varying.usage == kDeviceUsageColor && varying.usageIndex < 2)
            {
                pk.colorsWritten |= static_cast<uint8_t>(1u << varying.usageIndex);
            }
            if (varying.output && varying.usage == kDeviceUsageTexCoord && varying.usageIndex < 8)
            {
                pk.texCoordsWritten |= static_cast<uint8_t>(1u << varying.usageIndex);
            }
        }
    }
}

void GlDevice::AppendPixelEnding(ProgramRecipe& recipe, std::string& key) const
{
    // Only translated pixel programs get an ending; the generated ones do all of it themselves.
    if (m_pixelShader == nullptr)
    {
        return;
    }
    const uint32_t* rs = m_renderStates;
    const uint32_t tableFog = recipe.tableFog;
    PixelProgramEnding& ending = recipe.ending;
    // The fog the device appends to a pixel program below shader model 3.
    ending.fog = m_pixelShader->fogAfter && recipe.fogOn;
    if (ending.fog)
    {
        ending.tableFog = static_cast<uint8_t>(tableFog);
        if (m_vertexShader == nullptr)
        {
            const std::string depthName = DefaultVaryingName(kDeviceUsageDepthVarying, 0);
            const std::string fogName = DefaultVaryingName(kDeviceUsageFog, 0);
            ending.declarations = "in float " + depthName + ";\nin float " + fogName + ";\n";
            ending.depth = tableFog != 0 ? depthName : std::string();
            ending.factor = tableFog == 0 ? fogName : std::string();
        }
        else
        {
            ending.depth = tableFog != 0 ? "1.0 / gl_FragCoord.w" : "";
            if (tableFog == 0 && !recipe.programFogName.empty())
            {
                ending.declarations = "in vec4 " + recipe.programFogName + ";\n";
                ending.factor = recipe.programFogName + ".x";
            }
        }
        key.append("f");
        key.append(std::to_string(tableFog));
        key.append(ending.factor);
    }
    // The sRGB encoding of its outputs.
    if (rs[RS_SRGBWRITEENABLE] != 0)
    {
        for (const ShaderVarying& varying : m_pixelShader->varyings)
        {
            if (varying.output && varying.usage == kDeviceUsageColor &&
                varying.usageIndex < kMaxRenderTargets && SrgbWritable(m_renderTargets[varying.usageIndex]))
            {
                ending.srgbTargets |= static_cast<uint8_t>(1u << varying.usageIndex);
            }
        }
        key.append("s");
        key.append(std::to_string(ending.srgbTargets));
    }
    // Texels of the samplers that read sRGB are decoded by the program.
    for (const ShaderConstantPlace& place : m_pixelShader->constants)
    {
        if (place.set != ConstantSet::Sampler)
        {
            continue;
        }
        for (uint32_t k = 0; k < place.registerCount && place.registerIndex + k < kMaxTextureStages; ++k)
        {
            if (m_samplerStates[place.registerIndex + k][SAMP_SRGBTEXTURE] != 0)
            {
                ending.srgbSamplers.push_back(SamplerElementName(place, k));
                key.append("r");
                key.append(std::to_string(place.registerIndex + k));
            }
        }
    }
    // Across a point sprite every texture coordinate runs over the sprite.
    if (m_drawingPoints && rs[RS_POINTSPRITEENABLE] != 0)
    {
        for (const ShaderVarying& varying : m_pixelShader->varyings)
        {
            if (!varying.output && varying.usage == kDeviceUsageTexCoord)
            {
                ending.spriteCoords.push_back(varying.glslName);
            }
        }
        key.append("p");
    }
}

} // namespace plat::d3d9
