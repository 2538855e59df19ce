// The HLSL sprite shaders.
#include "render/gameshaders/QMSpriteShaderHLSL.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiShaderDeclaration.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/d3dx/D3DXMath.h"
#include "render/gameshaders/TextureFileLocation.h"
#include "render/gameshaders/TextureManager.h"
#include "world/definitions/QMTextureFactory.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace d3d = plat::d3d9;

NiImplementRTTI(QMSpriteShaderHLSL, QMBaseShader);
NiImplementRTTI(QMSpriteUIShaderHLSL, QMBaseShader);

namespace
{
constexpr uint32_t kFloat4 = 3;
constexpr int kMaxMaskPath = 1023;

QMSpriteUIShaderHLSL::ObjectMaskSource s_objectMaskSource = nullptr;
} // namespace

namespace qmhlsl
{
const DeclarationEntry kSpriteDeclaration[] = {
    {NiShaderDeclaration::SHADERPARAM_POSITION, NiShaderDeclaration::PARAMTYPE_FLOAT3},
    {NiShaderDeclaration::SHADERPARAM_TEXCOORD0, NiShaderDeclaration::PARAMTYPE_FLOAT2},
    {NiShaderDeclaration::SHADERPARAM_TEXCOORD0 + 1, NiShaderDeclaration::PARAMTYPE_FLOAT2},
    {NiShaderDeclaration::SHADERPARAM_TEXCOORD0 + 2, NiShaderDeclaration::PARAMTYPE_FLOAT2},
    {NiShaderDeclaration::SHADERPARAM_COLOR, kFloat4},
};
const DeclarationEntry kUiDeclaration[] = {
    {NiShaderDeclaration::SHADERPARAM_POSITION, NiShaderDeclaration::PARAMTYPE_FLOAT3},
    {NiShaderDeclaration::SHADERPARAM_TEXCOORD0, NiShaderDeclaration::PARAMTYPE_FLOAT2},
    {NiShaderDeclaration::SHADERPARAM_COLOR, kFloat4},
};

NiTexturingProperty* Texturing(const NiPropertyState* propertyState)
{
    return propertyState != nullptr
               ? static_cast<NiTexturingProperty*>(propertyState->GetProperty(NiProperty::TEXTURING))
               : nullptr;
}

// Three registers holding the rows of a 3 x 3 matrix (the identity when there is none).
void SetRotation(QMProgramBlock& block, uint32_t index, NiTextureTransform* transform)
{
    float values[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    if (transform != nullptr)
    {
        const float* m = transform->GetMatrix();
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                values[row * 4 + column] = m[row * 3 + column];
            }
        }
    }
    block.SetFloats(index, values);
}

void BindMap(QMProgramBlock& block, uint32_t sampler, const NiTexturingProperty::Map* map)
{
    block.SetSampler(sampler, map->GetTexture(), map->GetClampMode(), map->GetFilterMode());
}

void AddBindings(QMHLSLShaderParts& parts, bool ui)
{
    QMProgramBlock& pixel = parts.m_kPixel;
    parts.m_uiSpriteSampler = pixel.AddSampler("SpriteSampler");
    parts.m_uiHueSampler = pixel.AddSampler("HueSampler");
    parts.m_uiHueMaskSampler = pixel.AddSampler("HueMaskSampler");
    parts.m_uiHasHue = pixel.AddParameter("HAS_HUE_TEX");
    parts.m_uiHasHueMask = pixel.AddParameter("HAS_HUEMASK_TEX");
    QMProgramBlock& vertex = parts.m_kVertex;
    parts.m_uiViewProj = vertex.AddFloats("viewProjMatrix", 4);
    parts.m_uiWorld = vertex.AddFloats("worldTransform", 3);
    if (ui)
    {
        parts.m_uiHueIndex = vertex.AddFloats("hueIndex", 1);
    }
    parts.m_uiSpriteTransform = vertex.AddFloats("spriteTransform", 3);
}

bool AttachPrograms(QMHLSLShaderParts& parts, NiDX9Renderer* renderer, const char* pixelFile,
                    const char* vertexFile, const DeclarationEntry* entries, size_t N,
                    NiShaderDeclarationPtr& declaration)
{
    const bool pixel = parts.m_kPixel.Attach(pixelFile);
    const bool vertex = parts.m_kVertex.Attach(vertexFile);
    if (!pixel || !vertex)
    {
        return false;
    }
    declaration = renderer->CreateShaderDeclaration(static_cast<uint32_t>(N), 1);
    if (declaration == nullptr)
    {
        return false;
    }
    for (uint32_t i = 0; i < N; ++i)
    {
        declaration->SetEntry(i, entries[i].input, entries[i].type, 0);
    }
    return true;
}

void SetTransforms(QMHLSLShaderParts& parts, NiDX9Renderer* renderer, const NiTransform& world)
{
    float registers[16];
    for (uint32_t j = 0; j < 3; ++j)
    {
        registers[j * 4 + 0] = world.m_fScale * world.m_Rotate.GetEntry(j, 0);
        registers[j * 4 + 1] = world.m_fScale * world.m_Rotate.GetEntry(j, 1);
        registers[j * 4 + 2] = world.m_fScale * world.m_Rotate.GetEntry(j, 2);
    }
    registers[3] = world.m_Translate.x;
    registers[7] = world.m_Translate.y;
    registers[11] = world.m_Translate.z;
    parts.m_kVertex.SetFloats(parts.m_uiWorld, registers);
    if (renderer == nullptr)
    {
        return;
    }
    const d3d::Matrix& view = renderer->GetViewMatrix();
    const d3d::Matrix& projection = renderer->GetProjectionMatrix();
    if (parts.m_bViewProjMade && std::memcmp(&view, &parts.m_kViewProjView, sizeof(view)) == 0 &&
        std::memcmp(&projection, &parts.m_kViewProjProjection, sizeof(projection)) == 0)
    {
        return;
    }
    parts.m_kViewProjView = view;
    parts.m_kViewProjProjection = projection;
    parts.m_bViewProjMade = true;
    d3d::Matrix viewProj;
    plat::d3dx::D3DXMatrixMultiply(&viewProj, &view, &projection);
    for (uint32_t r = 0; r < 4; ++r)
    {
        for (uint32_t c = 0; c < 4; ++c)
        {
            registers[r * 4 + c] = viewProj.m[c][r];
        }
    }
    parts.m_kVertex.SetFloats(parts.m_uiViewProj, registers);
}

void ApplyPrograms(QMHLSLShaderParts& parts, NiDX9Renderer* renderer, NiDX9RenderState* renderState)
{
    if (renderState == nullptr)
    {
        return;
    }
    parts.m_kPixel.Apply(renderState);
    parts.m_kVertex.Apply(renderState);
    if (renderState->GetSoftwareVertexProcessing() && renderer != nullptr &&
        renderer->IsMixedVertexProcessing())
    {
        renderState->SetSoftwareVertexProcessing(false);
    }
    if (renderState->GetRenderState(d3d::RS_FOGENABLE) != 0)
    {
        renderState->SetRenderState(d3d::RS_FOGENABLE, 0);
    }
}

void SrgbWritesOff(NiDX9RenderState* renderState)
{
    if (renderState != nullptr && renderState->GetRenderState(d3d::RS_SRGBWRITEENABLE) != 0)
    {
        renderState->SetRenderState(d3d::RS_SRGBWRITEENABLE, 0);
    }
}

NiGeometryBufferData* PrepareGeometry(NiD3DShader& shader, NiGeometry* geometry,
                                      const NiSkinPartition::Partition* partition,
                                      NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                      NiDX9RenderState* renderState)
{
    if (geometry != nullptr && shader.GetShaderDecl() != nullptr)
    {
        geometry->SetShaderDeclaration(shader.GetShaderDecl());
    }
    return PrepareDeclaration(
        shader.NiD3DShader::PrepareGeometryForRendering(geometry, partition, bufferData, propertyState),
        renderState);
}

void PrefetchDrawObjects(const NiPropertyState* propertyState, const NiGeometryBufferData* bufferData)
{
    // A prefetch never faults: null pointers need no test.
    __builtin_prefetch(Texturing(propertyState));
    __builtin_prefetch(bufferData);
}

void PrefetchDrawBuffers(const NiTexturingProperty* texturing, const NiGeometryBufferData* bufferData)
{
    if (texturing != nullptr)
    {
        __builtin_prefetch(texturing->GetMaps().GetBase());
    }
    if (bufferData != nullptr)
    {
        __builtin_prefetch(bufferData->GetVBChip(0));
        __builtin_prefetch(bufferData->GetIndexBuffer());
    }
}

void RestoreAfterDraw(NiDX9RenderState* renderState, uint32_t oldLighting, NiD3DRenderStateGroup* group)
{
    if (renderState != nullptr && renderState->GetRenderState(d3d::RS_LIGHTING) != oldLighting)
    {
        renderState->SetRenderState(d3d::RS_LIGHTING, oldLighting);
    }
    if (group != nullptr)
    {
        group->RestoreRenderStates();
    }
}

void DestroyPrograms(QMHLSLShaderParts& parts, NiDX9RenderState* renderState)
{
    parts.m_kPixel.DestroyRendererData(renderState);
    parts.m_kVertex.DestroyRendererData(renderState);
}

void RecreatePrograms(QMHLSLShaderParts& parts)
{
    parts.m_kPixel.RecreateRendererData();
    parts.m_kVertex.RecreateRendererData();
}

NiGeometryBufferData* PrepareDeclaration(NiGeometryBufferData* buffer, NiDX9RenderState* renderState)
{
    if (buffer != nullptr && renderState != nullptr)
    {
        if (buffer->GetVertexDeclaration() != nullptr)
        {
            renderState->SetDeclaration(buffer->GetVertexDeclaration());
        }
        else
        {
            renderState->SetFVF(buffer->GetFVF());
        }
    }
    return buffer;
}

} // namespace qmhlsl

namespace
{
using namespace qmhlsl;

bool LoadTexture(const char* path, std::shared_ptr<QMTextureData>& texture)
{
    TextureManager* manager = GetCurrentTextureManager();
    if (manager == nullptr)
    {
        return false;
    }
    const SpriteTextureFileLocation location(path);
    std::shared_ptr<QMTextureData> loaded;
    bool success = false;
    manager->Load(success, location, loaded, 0, 4);
    if (!success || loaded == nullptr || loaded->GetTexture() == nullptr)
    {
        return false;
    }
    texture = std::move(loaded);
    return true;
}
} // namespace

QMHLSLShaderParts::QMHLSLShaderParts() = default;

// ---- QMSpriteShaderHLSL

QMSpriteShaderHLSL::QMSpriteShaderHLSL()
{
    m_bUsePropertyState = true;
    m_bUseLightManager = false;
    SetName(NiFixedString("QMSpriteShader"));
    AddBindings(m_kParts, false);
    if (NiD3DPass* pass = NiD3DPass::CreateNewPass())
    {
        SetPass(0, pass);
        pass->DecRefCount();
    }
    SetPassCount(1);
}

QMSpriteShaderHLSL::~QMSpriteShaderHLSL()
{
    SetShaderDecl(nullptr);
}

bool QMSpriteShaderHLSL::Initialize()
{
    auto* renderer = dynamic_cast<NiDX9Renderer*>(NiRenderer::GetRenderer());
    if (renderer == nullptr)
    {
        SetInitialized(false);
        return false;
    }
    SetD3DRenderer(renderer);
    SetInitialized(true);
    NiShaderDeclarationPtr declaration;
    if (!AttachPrograms(m_kParts, renderer, "QMSprite.psh", "QMSprite.vsh", kSpriteDeclaration,
                        std::size(kSpriteDeclaration), declaration))
    {
        SetInitialized(false);
        return false;
    }
    SetShaderDecl(declaration);
    return true;
}

uint32_t QMSpriteShaderHLSL::PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                                NiGeometryBufferData* bufferData,
                                                const NiPropertyState* propertyState,
                                                const NiDynamicEffectState* effectState,
                                                const NiTransform& world, const NiBound& worldBound)
{
    PrefetchDrawObjects(propertyState, bufferData);
    if (m_pkD3DRenderState != nullptr)
    {
        m_uiOldLightingValue = m_pkD3DRenderState->GetRenderState(d3d::RS_LIGHTING);
    }
    return NiD3DShader::PreProcessPipeline(geometry, skin, bufferData, propertyState, effectState, world,
                                           worldBound);
}

uint32_t QMSpriteShaderHLSL::UpdatePipeline(NiGeometry*, const NiSkinInstance*,
                                            NiGeometryBufferData* bufferData,
                                            const NiPropertyState* propertyState, const NiDynamicEffectState*,
                                            const NiTransform&, const NiBound&)
{
    SetPassCount(1);
    const NiTexturingProperty* texturing = Texturing(propertyState);
    PrefetchDrawBuffers(texturing, bufferData);
    QMProgramBlock& pixel = m_kParts.m_kPixel;
    if (const NiTexturingProperty::Map* sprite = texturing != nullptr ? texturing->GetShaderMap(0) : nullptr)
    {
        BindMap(pixel, m_kParts.m_uiSpriteSampler, sprite);
        SetRotation(m_kParts.m_kVertex, m_kParts.m_uiSpriteTransform, sprite->GetTextureTransform());
    }
    const NiTexturingProperty::Map* hue = texturing != nullptr ? texturing->GetBaseMap() : nullptr;
    if (hue != nullptr)
    {
        BindMap(pixel, m_kParts.m_uiHueSampler, hue);
        pixel.SetParameter(m_kParts.m_uiHasHue, 1);
        const NiTexturingProperty::Map* mask = texturing->GetShaderMap(2);
        if (mask != nullptr)
        {
            BindMap(pixel, m_kParts.m_uiHueMaskSampler, mask);
            pixel.SetParameter(m_kParts.m_uiHasHueMask, 1);
        }
        else
        {
            pixel.SetParameter(m_kParts.m_uiHasHueMask, 0);
        }
    }
    else
    {
        pixel.SetParameter(m_kParts.m_uiHasHue, 0);
    }
    SrgbWritesOff(m_pkD3DRenderState);
    return 0;
}

uint32_t QMSpriteShaderHLSL::SetupTransformations(NiGeometry*, const NiSkinInstance*,
                                                  const NiSkinPartition::Partition*, NiGeometryBufferData*,
                                                  const NiPropertyState*, const NiDynamicEffectState*,
                                                  const NiTransform& world, const NiBound&)
{
    SetTransforms(m_kParts, m_pkD3DRenderer, world);
    return 0;
}

uint32_t QMSpriteShaderHLSL::SetupShaderPrograms(NiGeometry*, const NiSkinInstance*,
                                                 const NiSkinPartition::Partition*, NiGeometryBufferData*,
                                                 const NiPropertyState*, const NiDynamicEffectState*,
                                                 const NiTransform&, const NiBound&)
{
    ApplyPrograms(m_kParts, m_pkD3DRenderer, m_pkD3DRenderState);
    return 0;
}

NiGeometryBufferData* QMSpriteShaderHLSL::PrepareGeometryForRendering(
    NiGeometry* geometry, const NiSkinPartition::Partition* partition, NiGeometryBufferData* bufferData,
    const NiPropertyState* propertyState)
{
    return PrepareGeometry(*this, geometry, partition, bufferData, propertyState, m_pkD3DRenderState);
}

uint32_t QMSpriteShaderHLSL::PostProcessPipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                                 const NiPropertyState*, const NiDynamicEffectState*,
                                                 const NiTransform&, const NiBound&)
{
    RestoreAfterDraw(m_pkD3DRenderState, m_uiOldLightingValue, m_pkRenderStateGroup);
    return 0;
}

void QMSpriteShaderHLSL::DestroyRendererData()
{
    DestroyPrograms(m_kParts, m_pkD3DRenderState);
    QMBaseShader::DestroyRendererData();
}

void QMSpriteShaderHLSL::RecreateRendererData()
{
    QMBaseShader::RecreateRendererData();
    RecreatePrograms(m_kParts);
}

// ---- QMSpriteUIShaderHLSL

QMSpriteUIShaderHLSL::QMSpriteUIShaderHLSL()
{
    m_bUsePropertyState = true;
    m_bUseLightManager = false;
    SetName(NiFixedString("QMSpriteUIShader"));
    AddBindings(m_kParts, true);
    if (NiD3DPass* pass = NiD3DPass::CreateNewPass())
    {
        SetPass(0, pass);
        pass->DecRefCount();
    }
    SetPassCount(1);
}

QMSpriteUIShaderHLSL::~QMSpriteUIShaderHLSL()
{
    SetShaderDecl(nullptr);
}

void QMSpriteUIShaderHLSL::SetObjectMaskSource(ObjectMaskSource source)
{
    s_objectMaskSource = source;
}

QMSpriteUIShaderData QMSpriteUIShaderHLSL::ReadCustomShaderData(NiGeometry* geometry)
{
    QMSpriteUIShaderData data;
    // Made per call: a name kept across an engine restart would point into a dropped string table.
    const NiFixedString name("CustomShaderData");
    auto* extra =
        geometry != nullptr ? dynamic_cast<NiFloatsExtraData*>(geometry->GetExtraData(name)) : nullptr;
    if (extra == nullptr)
    {
        return data;
    }
    const auto truncated = [](float value)
    {
        if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0f)
        {
            return 0;
        }
        return static_cast<int>(value);
    };
    data.hue = extra->GetValue(0);
    data.maskId = truncated(extra->GetValue(1));
    data.maskKind = truncated(extra->GetValue(2));
    return data;
}

std::string QMSpriteUIShaderHLSL::GumpMaskPath(int maskId)
{
    char path[kMaxMaskPath + 1];
    std::snprintf(path, sizeof(path), "Build\\GumpArtMask\\0%d.dds", maskId + 1000000);
    return path;
}

bool QMSpriteUIShaderHLSL::Initialize()
{
    auto* renderer = dynamic_cast<NiDX9Renderer*>(NiRenderer::GetRenderer());
    if (renderer == nullptr)
    {
        SetInitialized(false);
        return false;
    }
    SetD3DRenderer(renderer);
    SetInitialized(true);
    NiShaderDeclarationPtr declaration;
    if (!AttachPrograms(m_kParts, renderer, "QMSpriteUI.psh", "QMSpriteUI.vsh", kUiDeclaration,
                        std::size(kUiDeclaration), declaration))
    {
        SetInitialized(false);
        return false;
    }
    SetShaderDecl(declaration);
    return true;
}

uint32_t QMSpriteUIShaderHLSL::PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                                  NiGeometryBufferData* bufferData,
                                                  const NiPropertyState* propertyState,
                                                  const NiDynamicEffectState* effectState,
                                                  const NiTransform& world, const NiBound& worldBound)
{
    PrefetchDrawObjects(propertyState, bufferData);
    if (m_pkD3DRenderState != nullptr)
    {
        m_uiOldLightingValue = m_pkD3DRenderState->GetRenderState(d3d::RS_LIGHTING);
    }
    return NiD3DShader::PreProcessPipeline(geometry, skin, bufferData, propertyState, effectState, world,
                                           worldBound);
}

uint32_t QMSpriteUIShaderHLSL::UpdatePipeline(NiGeometry* geometry, const NiSkinInstance*,
                                              NiGeometryBufferData* bufferData,
                                              const NiPropertyState* propertyState,
                                              const NiDynamicEffectState*, const NiTransform&, const NiBound&)
{
    SetPassCount(1);
    const NiTexturingProperty* texturing = Texturing(propertyState);
    PrefetchDrawBuffers(texturing, bufferData);
    QMProgramBlock& pixel = m_kParts.m_kPixel;
    if (const NiTexturingProperty::Map* base = texturing != nullptr ? texturing->GetBaseMap() : nullptr)
    {
        BindMap(pixel, m_kParts.m_uiSpriteSampler, base);
        SetRotation(m_kParts.m_kVertex, m_kParts.m_uiSpriteTransform, base->GetTextureTransform());
    }
    const QMSpriteUIShaderData data = ReadCustomShaderData(geometry);
    const float hueIndex[4] = {data.hue, data.hue, data.hue, data.hue};
    m_kParts.m_kVertex.SetFloats(m_kParts.m_uiHueIndex, hueIndex);
    if (data.hue != 0.0f && m_spHueTexture == nullptr)
    {
        LoadTexture(kHuePath, m_spHueTexture);
    }
    if (m_spHueTexture != nullptr)
    {
        pixel.SetSampler(m_kParts.m_uiHueSampler, m_spHueTexture->GetTexture(), 0, 0);
        pixel.SetParameter(m_kParts.m_uiHasHue, 1);
    }
    else
    {
        pixel.SetParameter(m_kParts.m_uiHasHue, 0);
    }
    UpdateHueMask(texturing, data);
    SrgbWritesOff(m_pkD3DRenderState);
    return 0;
}

void QMSpriteUIShaderHLSL::UpdateHueMask(const NiTexturingProperty* texturing,
                                         const QMSpriteUIShaderData& data)
{
    QMProgramBlock& pixel = m_kParts.m_kPixel;
    if (const NiTexturingProperty::Map* mask = texturing != nullptr ? texturing->GetShaderMap(0) : nullptr)
    {
        BindMap(pixel, m_kParts.m_uiHueMaskSampler, mask);
        pixel.SetParameter(m_kParts.m_uiHasHueMask, 1);
        return;
    }
    pixel.SetParameter(m_kParts.m_uiHasHueMask, 0);
    if (data.maskId == 0 || data.maskKind == 0)
    {
        return;
    }
    if (data.maskId == m_iMaskId)
    {
        if (m_spMaskTexture != nullptr)
        {
            pixel.SetParameter(m_kParts.m_uiHasHueMask, 1);
        }
        return;
    }
    std::string path;
    if (data.maskKind == 1)
    {
        if (s_objectMaskSource == nullptr || !s_objectMaskSource(data.maskId, path))
        {
            return;
        }
    }
    else if (data.maskKind == 2)
    {
        path = GumpMaskPath(data.maskId);
    }
    else
    {
        return;
    }
    if (!LoadTexture(path.c_str(), m_spMaskTexture))
    {
        return;
    }
    pixel.SetSampler(m_kParts.m_uiHueMaskSampler, m_spMaskTexture->GetTexture(), 0, 0);
    pixel.SetParameter(m_kParts.m_uiHasHueMask, 1);
    m_iMaskId = data.maskId;
}

uint32_t QMSpriteUIShaderHLSL::SetupTransformations(NiGeometry*, const NiSkinInstance*,
                                                    const NiSkinPartition::Partition*, NiGeometryBufferData*,
                                                    const NiPropertyState*, const NiDynamicEffectState*,
                                                    const NiTransform& world, const NiBound&)
{
    SetTransforms(m_kParts, m_pkD3DRenderer, world);
    return 0;
}

uint32_t QMSpriteUIShaderHLSL::SetupShaderPrograms(NiGeometry*, const NiSkinInstance*,
                                                   const NiSkinPartition::Partition*, NiGeometryBufferData*,
                                                   const NiPropertyState*, const NiDynamicEffectState*,
                                                   const NiTransform&, const NiBound&)
{
    ApplyPrograms(m_kParts, m_pkD3DRenderer, m_pkD3DRenderState);
    return 0;
}

NiGeometryBufferData* QMSpriteUIShaderHLSL::PrepareGeometryForRendering(
    NiGeometry* geometry, const NiSkinPartition::Partition* partition, NiGeometryBufferData* bufferData,
    const NiPropertyState* propertyState)
{
    return PrepareGeometry(*this, geometry, partition, bufferData, propertyState, m_pkD3DRenderState);
}

uint32_t QMSpriteUIShaderHLSL::PostProcessPipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                                   const NiPropertyState*, const NiDynamicEffectState*,
                                                   const NiTransform&, const NiBound&)
{
    RestoreAfterDraw(m_pkD3DRenderState, m_uiOldLightingValue, m_pkRenderStateGroup);
    return 0;
}

void QMSpriteUIShaderHLSL::DestroyRendererData()
{
    DestroyPrograms(m_kParts, m_pkD3DRenderState);
    QMBaseShader::DestroyRendererData();
}

void QMSpriteUIShaderHLSL::RecreateRendererData()
{
    QMBaseShader::RecreateRendererData();
    RecreatePrograms(m_kParts);
}
