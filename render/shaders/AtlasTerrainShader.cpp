// The atlas terrain shader's passes: layers, masks, window sizes and texture transforms per pass,
// the lights of the first pass and the blending of the later ones.
#include "render/shaders/AtlasTerrainShader.h"

#include "engine/core/NiShaderDeclaration.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/d3dx/D3DXMath.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/StudioProgramSteps.h"
#include "render/shaders/TerrainShaderSteps.h"

#include <cmath>

namespace d3d = plat::d3d9;

NiImplementRTTI(AtlasTerrainShader, LightingShader);

AtlasTerrainShader::AtlasTerrainShader(TerrainLayerSet_ShaderInterface* layers)
    : m_pkLayers(layers), m_spVertexProgram(new AtlasTerrainVertexProgram),
      m_spPixelProgram(new AtlasTerrainPixelProgram)
{
    SetName(NiFixedString(GetName()));
    EnsureTerrainPasses(*this, 1);
    SetPassCount(0);
}

AtlasTerrainShader::~AtlasTerrainShader()
{
    delete m_pkLayers;
    m_pkLayers = nullptr;
    SetShaderDecl(nullptr);
    m_spDeclaration = nullptr;
    m_spPixelProgram = nullptr;
    m_spVertexProgram = nullptr;
}

bool AtlasTerrainShader::Initialize()
{
    if (IsInitialized())
    {
        return true;
    }
    if (!LightingShader::Initialize())
    {
        SetInitialized(false);
        return false;
    }
    SetInitialized(true);
    NiPointer<ShaderProgramBindings> vertex = m_spVertexProgram;
    NiPointer<ShaderProgramBindings> pixel = m_spPixelProgram;
    ShaderConstantBlock& vertexBlock = vertex->GetBlock();
    ShaderConstantBlock& pixelBlock = pixel->GetBlock();
    vertexBlock.Lock();
    pixelBlock.Lock();
    const bool loaded =
        static_cast<AtlasTerrainVertexProgram*>(static_cast<ShaderProgramBindings*>(vertex))->Load() &&
        static_cast<AtlasTerrainPixelProgram*>(static_cast<ShaderProgramBindings*>(pixel))->Load();
    if (loaded)
    {
        BindLightConstants(kPerVertex, m_kLightBindings, vertexBlock, pixelBlock);
    }
    else
    {
        SetInitialized(false);
    }
    pixelBlock.Unlock();
    vertexBlock.Unlock();
    if (!loaded)
    {
        return false;
    }
    std::vector<NiShaderDeclarationPtr> declarations(1);
    CreateStudioDeclarations(
        m_pkD3DRenderer, declarations,
        [](uint32_t, std::vector<StudioDeclarationEntry>& entries)
        {
            entries.push_back({NiShaderDeclaration::SHADERPARAM_POSITION, kTerrainFloat3});
            entries.push_back({NiShaderDeclaration::SHADERPARAM_NORMAL, kTerrainFloat3});
            entries.push_back({NiShaderDeclaration::SHADERPARAM_COLOR, kTerrainColor});
            entries.push_back({NiShaderDeclaration::SHADERPARAM_TEXCOORD0, kTerrainFloat2});
            entries.push_back({NiShaderDeclaration::SHADERPARAM_TEXCOORD0 + 1, kTerrainFloat2});
        });
    m_spDeclaration = declarations[0];
    SetShaderDecl(m_spDeclaration);
    return true;
}

uint32_t AtlasTerrainShader::UpdatePipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                            const NiPropertyState*, const NiDynamicEffectState*,
                                            const NiTransform&, const NiBound&)
{
    const uint32_t passes = TerrainPassCount(m_pkLayers);
    EnsureTerrainPasses(*this, passes);
    SetPassCount(passes);
    ShaderConstantBinding* viewProj = m_spVertexProgram->Find("viewProjMatrix");
    if (viewProj != nullptr && viewProj->GetData() != nullptr && m_pkD3DRenderer != nullptr)
    {
        d3d::Matrix scale{};
        scale.m[0][0] = kViewScale;
        scale.m[1][1] = kViewScale;
        scale.m[2][2] = kViewScale;
        scale.m[3][3] = 1.0f;
        d3d::Matrix viewScaled;
        d3d::Matrix product;
        plat::d3dx::D3DXMatrixMultiply(&viewScaled, &m_pkD3DRenderer->GetViewMatrix(), &scale);
        plat::d3dx::D3DXMatrixMultiply(&product, &viewScaled, &m_pkD3DRenderer->GetProjectionMatrix());
        viewProj->SetMatrix4Transposed(&product.m[0][0]);
    }
    ResetLightPasses();
    return 0;
}

uint32_t AtlasTerrainShader::SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                                NiGeometryBufferData* bufferData,
                                                const NiPropertyState* propertyState,
                                                const NiDynamicEffectState* effectState,
                                                const NiTransform& world, const NiBound& worldBound)
{
    ShaderProgramBindings* pixel = m_spPixelProgram;
    ShaderProgramBindings* vertex = m_spVertexProgram;
    if (GetLightPassIndex() == 0)
    {
        const uint32_t pass = GetCurrentPassIndex();
        const int32_t first = static_cast<int32_t>(kLayersPerPass * pass);
        const int32_t n = TerrainLayersInPass(m_pkLayers, pass);
        if (n == 0)
        {
            SetPassCount(0);
            return static_cast<uint32_t>(-1);
        }
        m_iLayersInPass = n;
        SetTerrainInt(vertex, "LAYER_COUNT", n);
        float scratch[8] = {};
        ShaderConstantBinding* windows = pixel->Find("windowSizes");
        float* windowSizes = windows != nullptr && windows->GetData() != nullptr && windows->GetCount() >= 2
                                 ? windows->GetFloats()
                                 : scratch;
        for (int32_t i = 0; i < n; ++i)
        {
            const TerrainLayer_ShaderInterface* layer = m_pkLayers->GetLayer(first + i);
            const bool counts = layer != nullptr && (i == 0 || layer->IsEnabled());
            ShaderConstantBinding* diffuse =
                pixel->Find(TerrainPlaceName("layer%d_DiffuseSampler", i).c_str());
            ShaderConstantBinding* mask = pixel->Find(TerrainPlaceName("layer%d_MaskSampler", i).c_str());
            const std::string usage = TerrainPlaceName("LAYER%d_MASKUSAGE", i);
            if (counts)
            {
                const uint8_t clamp = layer->IsWrapped() ? kTerrainWrap : kTerrainClamp;
                NiTexture* texture = layer->GetDiffuseTexture();
                SetTerrainSampler(diffuse,
                                  texture != nullptr ? texture : CorvelShaderLibrary::GetGreyTexture(), clamp,
                                  kTerrainTrilinear, true);
                NiTexture* maskTexture =
                    first + i == 0 ? CorvelShaderLibrary::GetWhiteTexture() : layer->GetMaskTexture();
                SetTerrainSampler(mask,
                                  maskTexture != nullptr ? maskTexture
                                                         : CorvelShaderLibrary::GetTransparentBlackTexture(),
                                  kTerrainClamp, kTerrainTrilinear, false);
                SetTerrainInt(pixel, usage.c_str(), TerrainMaskUsage(*layer) + 1);
                windowSizes[i] = 255.0f / static_cast<float>(layer->GetWindowSize());
                ComputeLayerTransform(vertex->Find(TerrainPlaceName("layer%dTransform", i).c_str()), *layer);
            }
            else
            {
                SetTerrainSampler(diffuse, CorvelShaderLibrary::GetGreyTexture(), kTerrainWrap, kTerrainPoint,
                                  true);
                SetTerrainSampler(mask, CorvelShaderLibrary::GetTransparentBlackTexture(), kTerrainClamp,
                                  kTerrainTrilinear, false);
                SetTerrainInt(pixel, usage.c_str(), 1);
                windowSizes[i] = 16.0f;
            }
        }
        for (int32_t i = n; i < 6; ++i)
        {
            SetTerrainInt(pixel, TerrainPlaceName("LAYER%d_MASKUSAGE", i).c_str(), 0);
        }
        if (pass == 0)
        {
            SetTerrainInt(pixel, "FIRST_PASS", 1);
            if (m_pkLayers->IsLit())
            {
                GatherLights(m_kLightBindings, effectState, worldBound, 0.0f, nullptr, nullptr,
                             NiColor(1.0f, 1.0f, 1.0f), nullptr, false, kMaxLightPasses);
            }
            else
            {
                SetupUnlit(m_kLightBindings, nullptr, NiColorA(1.0f, 1.0f, 1.0f, 1.0f));
            }
            SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
        }
        else
        {
            SetTerrainInt(pixel, "FIRST_PASS", 0);
            SetMaxPasses(m_kLightBindings, kMaxLightPasses);
            SetRenderState(d3d::RS_ALPHABLENDENABLE, 1);
            SetRenderState(d3d::RS_DESTBLEND, d3d::BLEND_SRCALPHA);
            SetRenderState(d3d::RS_SRCBLEND, d3d::BLEND_ONE);
        }
        NiTexture* overlay = m_pkLayers->GetAreaOverlayTexture();
        ShaderConstantBinding* overlaySampler = pixel->Find("areaOverlaySampler");
        if (overlay != nullptr)
        {
            SetTerrainSampler(overlaySampler, overlay, kTerrainClamp, kTerrainPoint, true);
            SetTerrainInt(pixel, "USE_AREA_OVERLAY", 1);
        }
        else
        {
            ClearTerrainSampler(overlaySampler);
            SetTerrainInt(pixel, "USE_AREA_OVERLAY", 0);
        }
        SetRenderState(d3d::RS_FOGENABLE, 0);
    }
    if (ShaderConstantBinding* worldTransform = vertex->Find("worldTransform"))
    {
        worldTransform->SetTransform(world);
    }
    SetTerrainIdentityRows(vertex->Find("maskTransform"));
    return LightingShader::SetupRenderingPass(geometry, skin, bufferData, propertyState, effectState, world,
                                              worldBound);
}

void AtlasTerrainShader::ComputeLayerTransform(ShaderConstantBinding* binding,
                                               const TerrainLayer_ShaderInterface& layer) const
{
    if (binding == nullptr || binding->GetData() == nullptr || binding->GetCount() != 2 ||
        m_pkLayers == nullptr)
    {
        return;
    }
    float rows[8];
    TerrainPatchLayerRows(layer, 1.0f, *m_pkLayers, rows);
    float* out = binding->GetFloats();
    for (int i = 0; i < 8; ++i)
    {
        out[i] = rows[i];
    }
}

uint32_t AtlasTerrainShader::SetupTransformations(NiGeometry*, const NiSkinInstance*,
                                                  const NiSkinPartition::Partition*, NiGeometryBufferData*,
                                                  const NiPropertyState*, const NiDynamicEffectState*,
                                                  const NiTransform&, const NiBound&)
{
    return 0;
}

uint32_t AtlasTerrainShader::SetupShaderPrograms(NiGeometry*, const NiSkinInstance*,
                                                 const NiSkinPartition::Partition*, NiGeometryBufferData*,
                                                 const NiPropertyState*, const NiDynamicEffectState*,
                                                 const NiTransform&, const NiBound&)
{
    ApplyStudioPrograms(m_pkD3DRenderState, m_pkD3DRenderer, m_spPixelProgram, m_spVertexProgram);
    return 0;
}

NiGeometryBufferData* AtlasTerrainShader::PrepareGeometryForRendering(
    NiGeometry* geometry, const NiSkinPartition::Partition* partition, NiGeometryBufferData* bufferData,
    const NiPropertyState* propertyState)
{
    NiGeometryBufferData* buffer =
        NiD3DShader::PrepareGeometryForRendering(geometry, partition, bufferData, propertyState);
    UseGeometryDeclaration(m_pkD3DRenderState, buffer);
    return buffer;
}

uint32_t AtlasTerrainShader::PostProcessPipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                                 const NiPropertyState*, const NiDynamicEffectState*,
                                                 const NiTransform&, const NiBound&)
{
    if (NiD3DRenderStateGroup* group = GetRenderStateGroup())
    {
        group->RestoreRenderStates();
    }
    return 0;
}
