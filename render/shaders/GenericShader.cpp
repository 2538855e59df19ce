// The generic material shader's pipeline: initialisation, the declaration table, the depth
// pre-pass, the blend set-up and the pass sequence of the material and its overlays.
#include "render/shaders/GenericShader.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiFogProperty.h"
#include "platform/d3d9/D3D9States.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/LightingShaderLights.h"
#include "render/shaderlib/LightingShaderStates.h"
#include "render/shaderlib/StudioProgramSteps.h"
#include "render/shaders/CachedShaderState.h"
#include "render/shaders/GenericShaderTexturingProperty.h"
#include "render/shaders/MaterialVariations.h"

namespace d3d = plat::d3d9;

NiImplementRTTI(GenericShader, LightingShader);

namespace
{
GenericShader::DrawContext g_kGenericDrawContext;
bool g_bGenericDrawSkinned = false;

constexpr uint32_t kCompareGreaterEqual = 7;
constexpr uint32_t kDeclFloat1 = 0;
constexpr uint32_t kDeclFloat2 = 1;
constexpr uint32_t kDeclFloat3 = 2;
constexpr uint32_t kDeclColour = 4;

const NiAlphaProperty* AlphaOf(const NiPropertyState* state)
{
    return state != nullptr ? static_cast<const NiAlphaProperty*>(state->GetProperty(NiProperty::ALPHA))
                            : nullptr;
}

GenericShaderTexturingProperty* GenericPropertyOf(const NiPropertyState* state)
{
    NiProperty* property = state != nullptr ? state->GetProperty(NiProperty::TEXTURING) : nullptr;
    return property != nullptr && NiIsExactKindOfClass(GenericShaderTexturingProperty, property)
               ? static_cast<GenericShaderTexturingProperty*>(property)
               : nullptr;
}
} // namespace

GenericShader::GenericShader() : m_kDeclarations(kDeclarationCount)
{
    SetName(NiFixedString(kName));
    if (NiD3DPass* pass = NiD3DPass::CreateNewPass())
    {
        SetPass(0, pass);
        pass->DecRefCount();
    }
    SetPassCount(1);
}

GenericShader::~GenericShader()
{
    m_kDeclarations.clear();
    SetShaderDecl(nullptr);
    m_spDepthVertexProgram = nullptr;
    m_spDepthPixelProgram = nullptr;
    m_spVertexProgram = nullptr;
    m_spPixelProgram = nullptr;
}

NiShader* GenericShader::Create()
{
    return new GenericShader;
}

GenericShader::DrawContext& GenericShader::GetDrawContext()
{
    return g_kGenericDrawContext;
}

bool GenericShader::IsDrawSkinned()
{
    return g_bGenericDrawSkinned;
}

uint32_t GenericShader::DeclarationIndex(bool colours, uint32_t normals, uint32_t bones, uint32_t sets)
{
    return 90u * (colours ? 1u : 0u) + 30u * normals + 6u * bones + sets;
}

bool GenericShader::Initialize()
{
    if (IsInitialized())
    {
        return true;
    }
    const char* vertexSource = "GenericShader_HybridLight.vsh";
    const char* pixelSource = "GenericShader_HybridLight.psh";
    if (GetLightingMode() == kPerVertex)
    {
        vertexSource = "GenericShader_VertexLight.vsh";
        pixelSource = "GenericShader_VertexLight.psh";
    }
    else
    {
        SetLightingMode(kHybrid);
    }
    m_pkCurrentFog = nullptr;
    m_pkCurrentBaseTransform = nullptr;
    m_bCacheableDraw = false;
    ResetLightPasses();
    if (!LightingShader::Initialize())
    {
        SetInitialized(false);
        return false;
    }
    SetInitialized(true);
    m_spPixelProgram = new GenericPixelProgram;
    m_spVertexProgram = new GenericVertexProgram;
    m_spDepthPixelProgram = new DepthOnlyPixelProgram;
    m_spDepthVertexProgram = new DepthOnlyVertexProgram;
    ShaderConstantBlock& pixelBlock = m_spPixelProgram->GetBlock();
    ShaderConstantBlock& vertexBlock = m_spVertexProgram->GetBlock();
    // One layout per block for the program bindings and the light bindings together.
    pixelBlock.Lock();
    vertexBlock.Lock();
    const bool loaded = m_spPixelProgram->Load(pixelSource) && m_spVertexProgram->Load(vertexSource) &&
                        m_spDepthPixelProgram->Load() && m_spDepthVertexProgram->Load();
    if (loaded)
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
    CreateStudioDeclarations(
        m_pkD3DRenderer, m_kDeclarations,
        [](uint32_t index, std::vector<StudioDeclarationEntry>& entries)
        {
            const uint32_t c = index / 90;
            const uint32_t n = (index / 30) % 3;
            const uint32_t b = (index / 6) % 5;
            const uint32_t t = index % 6;
            entries.push_back({NiShaderDeclaration::SHADERPARAM_POSITION, kDeclFloat3});
            if (c == 1)
                entries.push_back({NiShaderDeclaration::SHADERPARAM_COLOR, kDeclColour});
            if (n >= 1)
                entries.push_back({NiShaderDeclaration::SHADERPARAM_NORMAL, kDeclFloat3});
            if (n == 2)
            {
                entries.push_back({NiShaderDeclaration::SHADERPARAM_TANGENT, kDeclFloat3});
                entries.push_back({NiShaderDeclaration::SHADERPARAM_BINORMAL, kDeclFloat3});
            }
            if (b >= 1)
                entries.push_back({NiShaderDeclaration::SHADERPARAM_BLENDINDICES, kDeclFloat1 + (b - 1)});
            if (b >= 2)
                entries.push_back({NiShaderDeclaration::SHADERPARAM_BLENDWEIGHT, kDeclFloat1 + (b - 2)});
            for (uint32_t set = 0; set < t; ++set)
            {
                entries.push_back(
                    {static_cast<int32_t>(NiShaderDeclaration::SHADERPARAM_TEXCOORD0 + set), kDeclFloat2});
            }
        });
    return true;
}

uint32_t GenericShader::SelectDeclarationIndex(NiGeometry* geometry,
                                               const NiSkinPartition::Partition* partition) const
{
    const NiGeometryData* data = geometry != nullptr ? geometry->GetModelData() : nullptr;
    const uint32_t bones = PartitionBonesPerVertex(partition);
    const bool colours = data != nullptr && data->GetColors() != nullptr;
    const uint32_t normals = data != nullptr && data->GetNormals() != nullptr ? 1u : 0u;
    const uint32_t sets = data != nullptr ? std::min<uint32_t>(data->GetTextureSets(), 5u) : 0u;
    return DeclarationIndex(colours, normals, bones, sets);
}

NiShaderDeclaration* GenericShader::GetShaderDeclaration(NiGeometry* geometry,
                                                         const NiSkinPartition::Partition* partition) const
{
    return GetDeclaration(SelectDeclarationIndex(geometry, partition));
}

bool GenericShader::IsGenericShader(const NiShader* shader)
{
    for (const NiRTTI* rtti = shader != nullptr ? shader->GetRTTI() : nullptr; rtti != nullptr;
         rtti = rtti->GetBaseRTTI())
    {
        if (rtti == &ms_RTTI)
        {
            return true;
        }
    }
    return false;
}

NiShaderDeclaration* GenericShader::GetDeclarationForGeometry(NiShader* shader, NiGeometry* geometry)
{
    if (geometry == nullptr || !IsGenericShader(shader))
    {
        return nullptr;
    }
    const NiSkinPartition::Partition* partition = nullptr;
    if (NiSkinInstance* skin = geometry->GetSkinInstance())
    {
        NiSkinPartition* partitions = skin->GetSkinPartition();
        if (partitions != nullptr && partitions->GetPartitionCount() > 0)
        {
            partition = partitions->GetPartitions();
        }
    }
    return static_cast<GenericShader*>(shader)->GetShaderDeclaration(geometry, partition);
}

// ---------------------------------------------------------------------------------------------
// Pipeline slots

uint32_t GenericShader::PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                           NiGeometryBufferData* bufferData,
                                           const NiPropertyState* propertyState,
                                           const NiDynamicEffectState* effectState, const NiTransform& world,
                                           const NiBound& worldBound)
{
    g_bGenericDrawSkinned = skin != nullptr;
    SetCurrentGeometrySkinned(skin != nullptr);
    if (!StudioPath())
    {
        return NiD3DDefaultShader::PreProcessPipeline(geometry, skin, bufferData, propertyState, effectState,
                                                      world, worldBound);
    }
    m_bCacheableDraw = true;
    if (geometry != nullptr && geometry->GetSourceTexturingProperty() == nullptr)
    {
        // A property that already is the generic one (streamed as such, or built before) is kept:
        // rebuilding it from its numbered maps would drop the rest of its material.
        if (NiProperty* current =
                propertyState != nullptr ? propertyState->GetProperty(NiProperty::TEXTURING) : nullptr;
            current != nullptr && NiIsKindOfClass(GenericShaderTexturingProperty, current))
        {
            geometry->SetSourceTexturingProperty(current);
        }
        else
        {
            ApplyMaterialVariation(geometry, 0, nullptr, nullptr, false);
        }
    }
    // Fixed-function states, fog and the alpha property through the render-state cache.
    const uint32_t result = LightingShader::PreProcessPipeline(geometry, skin, bufferData, propertyState,
                                                               effectState, world, worldBound);
    if (result != 0)
    {
        return result;
    }
    GenericShaderTexturingProperty* property = GenericPropertyOf(propertyState);
    bool prePass = false;
    if (property != nullptr && GetRenderState(d3d::RS_ZWRITEENABLE) != 0)
    {
        const float threshold = property->GetDepthPrePassDistance();
        if (threshold > 0.0f)
        {
            NiPoint3 camera(0.0f, 0.0f, 0.0f);
            if (m_pkD3DRenderer != nullptr)
            {
                const d3d::Matrix& inverse = m_pkD3DRenderer->GetInverseViewMatrix();
                camera = NiPoint3(inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]);
            }
            const NiPoint3 offset = worldBound.GetCenter() - camera;
            prePass = offset.SqrLength() < threshold * threshold;
        }
        else
        {
            prePass = property->GetBlendMode() != 0;
        }
    }
    if (prePass)
    {
        m_bCacheableDraw = false;
        m_bDepthPrePass = true;
        SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
        SetRenderState(d3d::RS_ALPHATESTENABLE, 1);
        SetRenderState(d3d::RS_ALPHAFUNC, kCompareGreaterEqual);
        SetRenderState(d3d::RS_ALPHAREF, 255);
        SetRenderState(d3d::RS_COLORWRITEENABLE, 0);
        ShaderConstantBinding* viewProjection = m_spDepthVertexProgram->Find("viewProjMatrix");
        if (viewProjection != nullptr && viewProjection->GetCount() == 4)
        {
            WriteViewProjection(m_pkD3DRenderer, viewProjection);
        }
    }
    else
    {
        m_bDepthPrePass = false;
        SetupBlending(propertyState);
    }
    m_pkCurrentFog = propertyState != nullptr
                         ? static_cast<const NiFogProperty*>(propertyState->GetProperty(NiProperty::FOG))
                         : nullptr;
    return 0;
}

void GenericShader::SetupBlending(const NiPropertyState* propertyState)
{
    const NiAlphaProperty* alpha = AlphaOf(propertyState);
    const bool fire = alpha != nullptr && alpha->GetAlphaBlending() &&
                      !(alpha->GetSrcBlendMode() == NiAlphaProperty::ALPHA_SRCALPHA &&
                        alpha->GetDestBlendMode() == NiAlphaProperty::ALPHA_INVSRCALPHA);
    SetPixelInt("USE_FIRE", fire ? 1 : 0);
    if (m_pkD3DRenderState != nullptr)
    {
        m_pkD3DRenderState->SetAlpha(alpha);
    }
    float factor = 1.0f;
    uint32_t mode = 0;
    if (GenericShaderTexturingProperty* property = GenericPropertyOf(propertyState))
    {
        m_pkCurrentProperty = property;
        factor = property->GetBlendAlphaFactor();
        mode = property->GetBlendMode();
    }
    if (mode != 0)
    {
        const bool bloom = CorvelShaderLibrary::GetBloomPass();
        uint32_t source = d3d::BLEND_SRCALPHA;
        uint32_t destination = d3d::BLEND_INVSRCALPHA;
        if (mode == 2)
        {
            destination = d3d::BLEND_ONE;
        }
        else if (mode == 3)
        {
            source = bloom ? d3d::BLEND_SRCALPHA : d3d::BLEND_ONE;
            destination = d3d::BLEND_SRCALPHA;
        }
        else if (bloom)
        {
            source = d3d::BLEND_ZERO;
        }
        SetRenderState(d3d::RS_ALPHABLENDENABLE, 1);
        SetRenderState(d3d::RS_SRCBLEND, source);
        SetRenderState(d3d::RS_DESTBLEND, destination);
    }
    const GenericShaderTexturingProperty* property = GenericPropertyOf(propertyState);
    const bool fade = property != nullptr && property->GetDistanceFadeStart() >= 0.0f &&
                      property->GetDistanceFadeEnd() >= 0.0f;
    const bool tested = alpha != nullptr && alpha->GetAlphaTesting();
    if (!tested && !fade)
    {
        SetRenderState(d3d::RS_ALPHATESTENABLE, 0);
        return;
    }
    SetRenderState(d3d::RS_ALPHATESTENABLE, 1);
    SetRenderState(d3d::RS_ALPHAFUNC, kCompareGreaterEqual);
    const uint32_t reference = alpha != nullptr ? alpha->GetTestRef() : 0u;
    SetRenderState(d3d::RS_ALPHAREF, static_cast<uint32_t>(factor * static_cast<float>(reference)));
}

uint32_t GenericShader::UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                       NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                       const NiDynamicEffectState* effectState, const NiTransform& world,
                                       const NiBound& worldBound)
{
    if (!StudioPath())
    {
        ResetLightPasses();
        return NiD3DDefaultShader::UpdatePipeline(geometry, skin, bufferData, propertyState, effectState,
                                                  world, worldBound);
    }
    DrawContext& context = g_kGenericDrawContext;
    context.geometry = geometry;
    context.propertyState = propertyState;
    context.effectState = effectState;
    context.worldBound = worldBound;
    context.property = GenericPropertyOf(propertyState);
    context.overlayCursor = 0;
    return 0;
}

uint32_t GenericShader::FirstPass()
{
    if (!StudioPath())
    {
        return NiD3DDefaultShader::FirstPass();
    }
    DrawContext& context = g_kGenericDrawContext;
    GenericShaderTexturingProperty* property = context.property;
    if (m_bDepthPrePass)
    {
        const NiTexturingProperty::Map* base = property != nullptr ? property->GetBaseMap() : nullptr;
        ShaderConstantBinding* sampler = m_spDepthPixelProgram->Find("alphaSampler");
        if (base != nullptr && sampler != nullptr)
        {
            sampler->SetSampler(base->GetTexture(), static_cast<uint8_t>(base->GetClampMode()),
                                static_cast<uint8_t>(base->GetFilterMode()), false);
        }
        const int32_t needAlpha = base != nullptr ? 1 : 0;
        if (ShaderConstantBinding* p = m_spDepthPixelProgram->Find("NEED_ALPHA"))
            p->SetInt(needAlpha);
        if (ShaderConstantBinding* v = m_spDepthVertexProgram->Find("NEED_ALPHA"))
            v->SetInt(needAlpha);
        return 1;
    }
    SetupMaterial(context.propertyState, property);
    uint32_t overlays = 0;
    if (property != nullptr && !property->GetTextureOverlays().empty())
    {
        m_bCacheableDraw = false;
        context.overlayCursor = 0;
        overlays = static_cast<uint32_t>(property->GetTextureOverlays().size());
    }
    return LightingShader::FirstPass() + overlays;
}

uint32_t GenericShader::NextPass()
{
    if (!StudioPath())
    {
        return NiD3DDefaultShader::NextPass();
    }
    DrawContext& context = g_kGenericDrawContext;
    if (m_bDepthPrePass)
    {
        m_bDepthPrePass = false;
        SetupBlending(context.propertyState);
        if (GetRenderState(d3d::RS_ZWRITEENABLE) != 0)
        {
            SetRenderState(d3d::RS_ZWRITEENABLE, 0);
        }
        SetRenderState(d3d::RS_COLORWRITEENABLE, 15);
        return FirstPass();
    }
    if (LightingShader::NextPass() != 0)
    {
        return 1;
    }
    GenericShaderTexturingProperty* property = context.property;
    // An overlay without a property state has no material to draw: drawing the geometry again
    // with default textures would paint over it, so such overlays are passed over.
    while (property != nullptr && context.overlayCursor < property->GetTextureOverlays().size() &&
           property->GetTextureOverlays()[context.overlayCursor]->m_spPropertyState == nullptr)
    {
        ++context.overlayCursor;
    }
    if (property != nullptr && context.overlayCursor < property->GetTextureOverlays().size())
    {
        GenericShaderTexturingProperty::TextureOverlayInfo* overlay =
            property->GetTextureOverlays()[context.overlayCursor];
        const NiPropertyState* overlayState = overlay->m_spPropertyState;
        SetupMaterial(overlayState, GenericPropertyOf(overlayState));
        SetupBlending(overlayState);
        ++context.overlayCursor;
        return LightingShader::FirstPass() + 1;
    }
    return 0;
}

uint32_t GenericShader::SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                           NiGeometryBufferData* bufferData,
                                           const NiPropertyState* propertyState,
                                           const NiDynamicEffectState* effectState, const NiTransform& world,
                                           const NiBound& worldBound)
{
    if (!StudioPath())
    {
        return NiD3DShader::SetupRenderingPass(geometry, skin, bufferData, propertyState, effectState, world,
                                               worldBound);
    }
    if (m_bDepthPrePass)
    {
        return 0;
    }
    if (GetLightPassIndex() > 0)
    {
        // Glow is added once, in the first light pass.
        SetPixelInt("USE_GLOW_MAP", 0);
    }
    return LightingShader::SetupRenderingPass(geometry, skin, bufferData, propertyState, effectState, world,
                                              worldBound);
}

uint32_t GenericShader::SetupTransformations(NiGeometry* geometry, const NiSkinInstance* skin,
                                             const NiSkinPartition::Partition* partition,
                                             NiGeometryBufferData* bufferData,
                                             const NiPropertyState* propertyState,
                                             const NiDynamicEffectState* effectState,
                                             const NiTransform& world, const NiBound& worldBound)
{
    if (!StudioPath())
    {
        return NiD3DDefaultShader::SetupTransformations(geometry, skin, partition, bufferData, propertyState,
                                                        effectState, world, worldBound);
    }
    ShaderProgramBindings* vertex =
        m_bDepthPrePass ? static_cast<ShaderProgramBindings*>(m_spDepthVertexProgram) : m_spVertexProgram;
    if (vertex == nullptr)
    {
        return 0;
    }
    SetSkinningConstants(geometry, skin, partition, world, vertex->Find("bonePalette"),
                         vertex->Find("BONES_PER_VERTEX"), vertex->Find("worldTransform"));
    return 0;
}

uint32_t GenericShader::SetupShaderPrograms(NiGeometry* geometry, const NiSkinInstance* skin,
                                            const NiSkinPartition::Partition* partition,
                                            NiGeometryBufferData* bufferData,
                                            const NiPropertyState* propertyState,
                                            const NiDynamicEffectState* effectState, const NiTransform& world,
                                            const NiBound& worldBound)
{
    if (!StudioPath())
    {
        return NiD3DDefaultShader::SetupShaderPrograms(geometry, skin, partition, bufferData, propertyState,
                                                       effectState, world, worldBound);
    }
    if (m_bDepthPrePass)
    {
        ApplyStudioPrograms(m_pkD3DRenderState, m_pkD3DRenderer, m_spDepthPixelProgram,
                            m_spDepthVertexProgram);
    }
    else
    {
        ApplyStudioPrograms(m_pkD3DRenderState, m_pkD3DRenderer, m_spPixelProgram, m_spVertexProgram);
    }
    return 0;
}

NiGeometryBufferData* GenericShader::PrepareGeometryForRendering(NiGeometry* geometry,
                                                                 const NiSkinPartition::Partition* partition,
                                                                 NiGeometryBufferData* bufferData,
                                                                 const NiPropertyState* propertyState)
{
    if (!StudioPath())
    {
        return NiD3DDefaultShader::PrepareGeometryForRendering(geometry, partition, bufferData,
                                                               propertyState);
    }
    SetShaderDecl(GetShaderDeclaration(geometry, partition));
    if (GenericShaderTexturingProperty* property = GenericPropertyOf(propertyState))
    {
        const NiGeometryData* data = geometry != nullptr ? geometry->GetModelData() : nullptr;
        // Data of that consistency has no tangent frame to map normals with: such geometry, and
        // every geometry sharing the property, draws without the normal map from then on.
        if (property->GetGenericNormalMap() != nullptr && data != nullptr && data->GetConsistency() == 0)
        {
            property->ClearNormalMap();
        }
    }
    NiGeometryBufferData* buffer =
        NiD3DShader::PrepareGeometryForRendering(geometry, partition, bufferData, propertyState);
    UseGeometryDeclaration(m_pkD3DRenderState, buffer);
    return buffer;
}

uint32_t GenericShader::PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                            NiGeometryBufferData* bufferData,
                                            const NiPropertyState* propertyState,
                                            const NiDynamicEffectState* effectState, const NiTransform& world,
                                            const NiBound& worldBound)
{
    if (!StudioPath())
    {
        return NiD3DDefaultShader::PostProcessPipeline(geometry, skin, bufferData, propertyState, effectState,
                                                       world, worldBound);
    }
    return LightingShader::PostProcessPipeline(geometry, skin, bufferData, propertyState, effectState, world,
                                               worldBound);
}

CachedShaderState* GenericShader::CreateCachedState(NiDX9Renderer* renderer, NiGeometry* geometry,
                                                    CachedShaderState** existing)
{
    if (!m_bCacheableDraw || GetLightState().GetAmbientLightCount() > 1 || renderer == nullptr ||
        renderer->GetRenderState() == nullptr)
    {
        return nullptr;
    }
    NiSkinInstance* skin = geometry != nullptr ? geometry->GetSkinInstance() : nullptr;
    NiSkinPartition* partitions = skin != nullptr ? skin->GetSkinPartition() : nullptr;
    if (partitions != nullptr && partitions->GetPartitionCount() > 1)
    {
        return nullptr;
    }
    const bool skinned = partitions != nullptr && partitions->GetPartitionCount() == 1 &&
                         partitions->GetPartitions() != nullptr;
    const uint32_t eyeMode = ComputeEyeMode(m_spVertexProgram, m_spPixelProgram);
    CachedShaderState* state =
        CreateCachedGenericShaderState(m_spVertexProgram, eyeMode, skinned, geometry, m_spPixelProgram,
                                       *renderer->GetRenderState(), existing);
    if (state == nullptr)
    {
        return nullptr;
    }
    auto* generic = static_cast<CachedGenericShaderState*>(state);
    generic->SetLightingState(
        SelectLightingShaderState(*this, state, m_kLightBindings, renderer->GetRenderState(), geometry));
    return state;
}

void GenericShader::RequestCachedStateCapture(NiGeometry* geometry, CachedShaderState** slot)
{
    ms_pkCaptureGeometry = geometry;
    ms_ppkCaptureSlot = slot;
}

uint32_t GenericShader::PostRender(NiGeometry* geometry, const NiSkinInstance* skin,
                                   const NiSkinPartition::Partition* partition,
                                   NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                   const NiDynamicEffectState* effectState, const NiTransform& world,
                                   const NiBound& worldBound)
{
    // The device still holds everything the pass set: the moment a requested record is taken.
    if (geometry != nullptr && geometry == ms_pkCaptureGeometry && ms_ppkCaptureSlot != nullptr)
    {
        CachedShaderState** slot = ms_ppkCaptureSlot;
        ms_pkCaptureGeometry = nullptr;
        ms_ppkCaptureSlot = nullptr;
        if (CreateCachedState(m_pkD3DRenderer, geometry, slot) == nullptr)
        {
            delete *slot;
            *slot = nullptr;
        }
    }
    return LightingShader::PostRender(geometry, skin, partition, bufferData, propertyState, effectState,
                                      world, worldBound);
}

// ---------------------------------------------------------------------------------------------
// Binding helpers

void GenericShader::SetPixelInt(const char* name, int32_t value)
{
    if (ShaderConstantBinding* binding = m_spPixelProgram != nullptr ? m_spPixelProgram->Find(name) : nullptr)
    {
        if (binding->GetInt() != value)
        {
            binding->SetInt(value);
        }
    }
}

void GenericShader::SetVertexInt(const char* name, int32_t value)
{
    if (ShaderConstantBinding* binding =
            m_spVertexProgram != nullptr ? m_spVertexProgram->Find(name) : nullptr)
    {
        if (binding->GetInt() != value)
        {
            binding->SetInt(value);
        }
    }
}

void GenericShader::SetBothInt(const char* name, int32_t value)
{
    SetPixelInt(name, value);
    SetVertexInt(name, value);
}

void GenericShader::SetPixelFloat4(const char* name, float x, float y, float z, float w)
{
    if (ShaderConstantBinding* binding = m_spPixelProgram != nullptr ? m_spPixelProgram->Find(name) : nullptr)
    {
        binding->SetFloat4(x, y, z, w);
    }
}

void GenericShader::SetVertexFloat4(const char* name, float x, float y, float z, float w)
{
    if (ShaderConstantBinding* binding =
            m_spVertexProgram != nullptr ? m_spVertexProgram->Find(name) : nullptr)
    {
        binding->SetFloat4(x, y, z, w);
    }
}
