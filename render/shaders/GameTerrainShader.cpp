// The game terrain shader's variants, passes, specular layers, fog and texture transforms.
#include "render/shaders/GameTerrainShader.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/StudioProgramSteps.h"
#include "render/shaders/TerrainShaderSteps.h"

#include <cmath>

namespace d3d = plat::d3d9;

NiImplementRTTI(GameTerrainShader, LightingShader);

namespace
{
GameTerrainTexturingProperty* GameTerrainPropertyOf(const NiPropertyState* state)
{
    NiProperty* property = state != nullptr ? state->GetProperty(NiProperty::TEXTURING) : nullptr;
    return property != nullptr && NiIsKindOf(&GameTerrainTexturingProperty::ms_RTTI, property)
               ? static_cast<GameTerrainTexturingProperty*>(property)
               : nullptr;
}

TerrainLayerSet_ShaderInterface* GameTerrainLayersOf(const GameTerrainTexturingProperty* holder)
{
    return holder != nullptr ? holder->GetLayerSet() : nullptr;
}

float GameTerrainFrac(float value)
{
    return value - std::floor(value);
}
} // namespace

GameTerrainShader::GameTerrainShader(TerrainLayerSet_ShaderInterface* layers, bool offscreen)
    : m_bOffscreen(offscreen), m_spVertexProgram(new GameTerrainVertexProgram),
      m_spPixelProgram(new GameTerrainPixelProgram)
{
    if (layers != nullptr)
    {
        m_spOwnHolder = new GameTerrainTexturingProperty(layers, !offscreen);
        m_pkHolder = m_spOwnHolder;
    }
    SetName(NiFixedString(GetName()));
    EnsureTerrainPasses(*this, 1);
    SetPassCount(0);
}

GameTerrainShader::~GameTerrainShader()
{
    m_pkHolder = nullptr;
    m_spOwnHolder = nullptr;
    SetShaderDecl(nullptr);
    m_spDeclaration = nullptr;
    m_spPixelProgram = nullptr;
    m_spVertexProgram = nullptr;
}

bool GameTerrainShader::Initialize()
{
    if (IsInitialized())
    {
        return true;
    }
    const char* vertexSource = "GameTerrain_Offscreen.vsh";
    const char* pixelSource = "GameTerrain_Offscreen.psh";
    if (!m_bOffscreen)
    {
        if (GetLightingMode() == kPerVertex)
        {
            vertexSource = "GameTerrain_VertexLighting.vsh";
            pixelSource = "GameTerrain_VertexLighting.psh";
        }
        else
        {
            SetLightingMode(kHybrid);
            vertexSource = "GameTerrain_HybridLighting.vsh";
            pixelSource = "GameTerrain_HybridLighting.psh";
        }
    }
    if (!LightingShader::Initialize())
    {
        SetInitialized(false);
        return false;
    }
    SetInitialized(true);
    ShaderConstantBlock& vertexBlock = m_spVertexProgram->GetBlock();
    ShaderConstantBlock& pixelBlock = m_spPixelProgram->GetBlock();
    vertexBlock.Lock();
    pixelBlock.Lock();
    const bool loaded = m_spPixelProgram->Load(pixelSource) && m_spVertexProgram->Load(vertexSource);
    if (loaded && !m_bOffscreen)
    {
        BindLightConstants(GetLightingMode(), m_kLightBindings, vertexBlock, pixelBlock);
    }
    pixelBlock.Unlock();
    vertexBlock.Unlock();
    if (!loaded)
    {
        SetInitialized(false);
        return false;
    }
    const bool offscreen = m_bOffscreen;
    std::vector<NiShaderDeclarationPtr> declarations(1);
    CreateStudioDeclarations(
        m_pkD3DRenderer, declarations,
        [offscreen](uint32_t, std::vector<StudioDeclarationEntry>& entries)
        {
            entries.push_back({NiShaderDeclaration::SHADERPARAM_POSITION, kTerrainFloat3});
            if (!offscreen)
            {
                entries.push_back({NiShaderDeclaration::SHADERPARAM_NORMAL, kTerrainFloat3});
            }
            entries.push_back({NiShaderDeclaration::SHADERPARAM_TEXCOORD0, kTerrainFloat2});
        });
    m_spDeclaration = declarations[0];
    SetShaderDecl(m_spDeclaration);
    return true;
}

uint32_t GameTerrainShader::UpdatePipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                           const NiPropertyState* propertyState, const NiDynamicEffectState*,
                                           const NiTransform&, const NiBound&)
{
    ShaderProgramBindings* pixel = m_spPixelProgram;
    ShaderProgramBindings* vertex = m_spVertexProgram;
    if (m_bOffscreen)
    {
        // Only a terrain property carries layers: any other draws nothing.
        m_pkHolder = GameTerrainPropertyOf(propertyState);
        const uint32_t passes = TerrainPassCount(GameTerrainLayersOf(m_pkHolder));
        EnsureTerrainPasses(*this, passes);
        SetPassCount(passes);
        const OffscreenTerrainSettings& settings = GetOffscreenTerrainSettings();
        ShaderConstantBinding* mask = vertex->Find("maskTransform");
        if (mask != nullptr && mask->GetData() != nullptr && mask->GetCount() >= 2)
        {
            float* rows = mask->GetFloats();
            rows[0] = settings.scale;
            rows[1] = 0.0f;
            rows[2] = settings.baseX;
            rows[4] = 0.0f;
            rows[5] = settings.scale;
            rows[6] = settings.baseY;
        }
        SetRenderState(d3d::RS_SRGBWRITEENABLE, 0);
        SetRenderState(d3d::RS_FOGENABLE, 0);
        if (m_pkD3DRenderState != nullptr)
        {
            m_pkD3DRenderState->SetRenderStateSaved(d3d::RS_ZENABLE, 0);
        }
        SetTerrainInt(pixel, "OFFSCREEN", settings.offscreenValue);
        ResetLightPasses();
        return 0;
    }
    const uint32_t passes = TerrainPassCount(GameTerrainLayersOf(m_pkHolder));
    EnsureTerrainPasses(*this, passes);
    SetPassCount(passes);
    if (m_pkD3DRenderer != nullptr)
    {
        const d3d::Matrix& inverse = m_pkD3DRenderer->GetInverseViewMatrix();
        SetTerrainFloat4(pixel, "eyePosition", inverse.m[3][0], inverse.m[3][1], inverse.m[3][2], 1.0f);
        SetTerrainFloat4(vertex, "eyePosition", inverse.m[3][0], inverse.m[3][1], inverse.m[3][2], 1.0f);
    }
    SetTerrainFloat4(vertex, "fogConstants", 1.0f, 0.0f, 1.0f, 0.0f);
    ShaderConstantBinding* viewProj = vertex->Find("viewProjMatrix");
    if (viewProj != nullptr && viewProj->GetData() != nullptr && viewProj->GetCount() == 4)
    {
        WriteViewProjection(m_pkD3DRenderer, viewProj);
    }
    ResetLightPasses();
    return 0;
}

uint32_t GameTerrainShader::SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                               NiGeometryBufferData* bufferData,
                                               const NiPropertyState* propertyState,
                                               const NiDynamicEffectState* effectState,
                                               const NiTransform& world, const NiBound& worldBound)
{
    ShaderProgramBindings* pixel = m_spPixelProgram;
    ShaderProgramBindings* vertex = m_spVertexProgram;
    GameTerrainTexturingProperty* drawn = GameTerrainPropertyOf(propertyState);
    const TerrainLayerSet_ShaderInterface* layers =
        GameTerrainLayersOf(drawn != nullptr ? drawn : m_pkHolder);
    if (GetLightPassIndex() == 0)
    {
        const uint32_t pass = GetCurrentPassIndex();
        const int32_t first = static_cast<int32_t>(kLayersPerPass * pass);
        const int32_t n = TerrainLayersInPass(layers, pass);
        if (n == 0)
        {
            SetPassCount(0);
            return static_cast<uint32_t>(-1);
        }
        m_iLayersInPass = n;
        SetTerrainInt(vertex, "LAYER_COUNT", n);

        float windows[6] = {16.0f, 16.0f, 16.0f, 16.0f, 16.0f, 16.0f};
        float shininess[6] = {};
        NiTexture* white = CorvelShaderLibrary::GetWhiteTexture();
        SetTerrainSampler(pixel->Find("layer012_MaskSampler"), white, kTerrainClamp, kTerrainTrilinear,
                          false);
        SetTerrainSampler(pixel->Find("layer345_MaskSampler"), white, kTerrainClamp, kTerrainTrilinear,
                          false);
        const float px = static_cast<float>(layers->GetPatchX());
        const float py = static_cast<float>(layers->GetPatchY());
        SetTerrainFloat4(vertex, "patchSize", 8192.0f, 8192.0f, 8192.0f, 8192.0f);
        SetTerrainFloat4(vertex, "patchPos", px, py, px, py);
        for (int32_t i = 0; i < 6; ++i)
        {
            SetTerrainInt(pixel, TerrainPlaceName("LAYER%d_MASKUSAGE", i).c_str(), 0);
        }
        for (int32_t i = 0; i < n; ++i)
        {
            const TerrainLayer_ShaderInterface* layer = layers->GetLayer(first + i);
            ShaderConstantBinding* diffuse =
                pixel->Find(TerrainPlaceName("layer%d_DiffuseSampler", i).c_str());
            const std::string usage = TerrainPlaceName("LAYER%d_MASKUSAGE", i);
            if (layer == nullptr)
            {
                SetTerrainSampler(diffuse, CorvelShaderLibrary::GetOpaqueBlackTexture(), kTerrainWrap,
                                  kTerrainPoint, false);
                SetTerrainInt(pixel, usage.c_str(), 1);
                continue;
            }
            if (NiTexture* mask = layer->GetMaskTexture())
            {
                if (i == 0 && (n > 1 || pass > 0))
                {
                    SetTerrainSampler(pixel->Find("layer012_MaskSampler"), mask, kTerrainClamp,
                                      kTerrainTrilinear, false);
                }
                else if (i == 3)
                {
                    SetTerrainSampler(pixel->Find("layer345_MaskSampler"), mask, kTerrainClamp,
                                      kTerrainTrilinear, false);
                }
            }
            const uint8_t clamp = layer->IsWrapped() ? kTerrainWrap : kTerrainClamp;
            NiTexture* texture = layer->GetDiffuseTexture();
            SetTerrainSampler(diffuse,
                              texture != nullptr ? texture : CorvelShaderLibrary::GetOpaqueBlackTexture(),
                              clamp, kTerrainTrilinear, false);
            SetTerrainInt(pixel, usage.c_str(), TerrainMaskUsage(*layer) + 1);
            windows[i] = 255.0f / static_cast<float>(layer->GetWindowSize());
            ShaderConstantBinding* specularSampler =
                pixel->Find(TerrainPlaceName("layer%d_SpecularSampler", i).c_str());
            const std::string specularSwitch = TerrainPlaceName("LAYER%d_SPECULARTINT", i);
            if (layer->HasSpecular())
            {
                float tint[3];
                layer->GetSpecularTint(tint);
                SetTerrainFloat4(pixel, TerrainPlaceName("layer%d_SpecularTint_Shininess", i).c_str(),
                                 tint[0], tint[1], tint[2], layer->GetShininess());
                shininess[i] = layer->GetShininess();
                if (NiTexture* specular = layer->GetSpecularTexture())
                {
                    SetTerrainInt(pixel, specularSwitch.c_str(), 1);
                    SetTerrainSampler(specularSampler, specular, clamp, kTerrainTrilinear, false);
                }
                else
                {
                    SetTerrainInt(pixel, specularSwitch.c_str(), 0);
                    ClearTerrainSampler(specularSampler);
                }
            }
            else
            {
                SetTerrainInt(pixel, specularSwitch.c_str(), 0);
                ClearTerrainSampler(specularSampler);
            }
            ComputeLayerTransform(vertex->Find(TerrainPlaceName("layer%dTransform", i).c_str()), *layer,
                                  *layers, geometry);
        }
        SetTerrainInt(pixel, "USE_SPECULAR", 0);
        SetTerrainInt(vertex, "USE_SPECULAR", 0);
        for (int32_t i = 0; i < n; ++i)
        {
            if (shininess[i] == 0.0f)
            {
                SetTerrainFloat4(pixel, TerrainPlaceName("layer%d_SpecularTint_Shininess", i).c_str(), 0.0f,
                                 0.0f, 0.0f, 32.0f);
            }
        }
        SetTerrainFloat4(pixel, "windowSizes012", windows[0], windows[1], windows[2], 1.0f);
        SetTerrainFloat4(pixel, "windowSizes345", windows[3], windows[4], windows[5], 1.0f);

        if (pass == 0)
        {
            SetTerrainInt(pixel, "FIRST_PASS", 1);
            if (m_bOffscreen)
            {
                const ColorSpace* space = m_pkHolder != nullptr ? m_pkHolder->GetColorSpace() : nullptr;
                SetTerrainInt(pixel, "OUTPUT_COLORSPACE",
                              space != nullptr ? static_cast<int32_t>(space->GetOutputValue()) : 0);
                SetRenderState(d3d::RS_SRGBWRITEENABLE, space != nullptr && space->GetSrgbWrite() ? 1 : 0);
            }
            else
            {
                GatherLights(m_kLightBindings, effectState, worldBound, 0.0f, nullptr, nullptr,
                             NiColor(1.0f, 1.0f, 1.0f), nullptr, false, 1);
            }
            SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
        }
        else
        {
            SetTerrainInt(pixel, "FIRST_PASS", 0);
            if (!m_bOffscreen)
            {
                SetMaxPasses(m_kLightBindings, 10);
            }
            SetRenderState(d3d::RS_ALPHABLENDENABLE, 1);
            SetRenderState(d3d::RS_DESTBLEND, d3d::BLEND_SRCALPHA);
            SetRenderState(d3d::RS_SRCBLEND, d3d::BLEND_ONE);
        }
        if (!m_bOffscreen)
        {
            if (pass + 1 == GetPassCount())
            {
                SetRenderState(d3d::RS_FOGENABLE, GetFogOn() ? 1 : 0);
                SetRenderState(d3d::RS_FOGCOLOR, GetPackedFogColor());
                SetFogDepthConstants(propertyState, vertex->Find("fogConstants"));
            }
            else
            {
                SetRenderState(d3d::RS_FOGENABLE, 0);
                SetTerrainFloat4(vertex, "fogConstants", 1.0f, 0.0f, 1.0f, 0.0f);
            }
        }
    }
    if (m_bOffscreen)
    {
        return 0;
    }
    SetTerrainInt(pixel, "USE_PIXEL_SHADER_FOG", 0);
    SetTerrainInt(vertex, "USE_PIXEL_SHADER_FOG", 0);
    if (ShaderConstantBinding* worldTransform = vertex->Find("worldTransform"))
    {
        worldTransform->SetTransform(world);
    }
    return LightingShader::SetupRenderingPass(geometry, skin, bufferData, propertyState, effectState, world,
                                              worldBound);
}

void GameTerrainShader::ComputeLayerTransform(ShaderConstantBinding* binding,
                                              const TerrainLayer_ShaderInterface& layer,
                                              const TerrainLayerSet_ShaderInterface& layers,
                                              const NiGeometry* geometry) const
{
    if (binding == nullptr || binding->GetData() == nullptr || binding->GetCount() != 2)
    {
        return;
    }
    float* out = binding->GetFloats();
    float rows[8];
    if (m_bOffscreen)
    {
        const OffscreenTerrainSettings& settings = GetOffscreenTerrainSettings();
        TerrainRotationScale(layer, 0.125f, rows);
        const float x = static_cast<float>(layers.GetPatchX()) + settings.baseX;
        const float y = static_cast<float>(layers.GetPatchY()) + settings.baseY;
        out[0] = rows[0] * settings.scale;
        out[1] = rows[1] * settings.scale;
        out[2] = GameTerrainFrac(layer.GetOffsetU() + rows[0] * x + rows[1] * y);
        out[4] = rows[4] * settings.scale;
        out[5] = rows[5] * settings.scale;
        out[6] = GameTerrainFrac(layer.GetOffsetV() + rows[4] * x + rows[5] * y);
        return;
    }
    TerrainPatchLayerRows(layer, 1.0f / 65536.0f, layers, rows);
    const NiGeometryData* data = geometry != nullptr ? geometry->GetModelData() : nullptr;
    if (data != nullptr)
    {
        // Keeps the coordinates small near the patch, where a float's precision is wanted.
        const NiPoint3& c = data->GetBound().GetCenter();
        rows[3] -= std::floor(rows[0] * c.x + rows[1] * c.y + rows[3] + 0.5f);
        rows[7] -= std::floor(rows[4] * c.x + rows[5] * c.y + rows[7] + 0.5f);
    }
    for (int i = 0; i < 8; ++i)
    {
        out[i] = rows[i];
    }
}

uint32_t GameTerrainShader::SetupTransformations(NiGeometry*, const NiSkinInstance*,
                                                 const NiSkinPartition::Partition*, NiGeometryBufferData*,
                                                 const NiPropertyState*, const NiDynamicEffectState*,
                                                 const NiTransform&, const NiBound&)
{
    return 0;
}

uint32_t GameTerrainShader::SetupShaderPrograms(NiGeometry*, const NiSkinInstance*,
                                                const NiSkinPartition::Partition*, NiGeometryBufferData*,
                                                const NiPropertyState*, const NiDynamicEffectState*,
                                                const NiTransform&, const NiBound&)
{
    ApplyStudioPrograms(m_pkD3DRenderState, m_pkD3DRenderer, m_spPixelProgram, m_spVertexProgram);
    return 0;
}

NiGeometryBufferData* GameTerrainShader::PrepareGeometryForRendering(
    NiGeometry* geometry, const NiSkinPartition::Partition* partition, NiGeometryBufferData* bufferData,
    const NiPropertyState* propertyState)
{
    NiGeometryBufferData* buffer =
        NiD3DShader::PrepareGeometryForRendering(geometry, partition, bufferData, propertyState);
    UseGeometryDeclaration(m_pkD3DRenderState, buffer);
    return buffer;
}

uint32_t GameTerrainShader::PostProcessPipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                                const NiPropertyState*, const NiDynamicEffectState*,
                                                const NiTransform&, const NiBound&)
{
    if (NiD3DRenderStateGroup* group = GetRenderStateGroup())
    {
        group->RestoreRenderStates();
    }
    return 0;
}
