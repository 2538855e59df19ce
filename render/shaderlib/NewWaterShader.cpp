// The water shader's programs, samplers, transforms, per-frame values and light passes.
#include "render/shaderlib/NewWaterShader.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiColor.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"
#include "render/shaderlib/ColorSpace.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/StudioProgramSteps.h"
#include "render/shaderlib/WaterTexturingProperty.h"

namespace d3d = plat::d3d9;

NiImplementRTTI(NewWaterShader, CorvelBaseShader);

namespace
{
constexpr uint32_t kWrapWrap = 3;
constexpr uint32_t kPoint = 0;
constexpr uint32_t kFloat2 = 1;
constexpr uint32_t kFloat3 = 2;

void SetMapOrDefault(ShaderConstantBinding* sampler, const NiTexturingProperty::Map* map, bool srgb,
                     NiTexture* fallback)
{
    if (sampler == nullptr)
    {
        return;
    }
    if (map != nullptr)
    {
        sampler->SetSampler(map->GetTexture(), static_cast<uint8_t>(map->GetClampMode()),
                            static_cast<uint8_t>(map->GetFilterMode()), srgb);
    }
    else
    {
        sampler->SetSampler(fallback, kWrapWrap, kPoint, srgb);
    }
}
} // namespace

NewWaterShader::NewWaterShader() : m_kDeclarations(kDeclarationCount)
{
    SetName(NiFixedString(kName));
    if (NiD3DPass* pass = NiD3DPass::CreateNewPass())
    {
        SetPass(0, pass);
        pass->DecRefCount();
    }
    SetPassCount(1);
}

NewWaterShader::~NewWaterShader()
{
    m_kDeclarations.clear();
    SetShaderDecl(nullptr);
    m_spVertexProgram = nullptr;
    m_spPixelProgram = nullptr;
}

bool NewWaterShader::Initialize()
{
    if (IsInitialized())
    {
        return true;
    }
    if (!LightingShader::Initialize())
    {
        return false;
    }
    SetInitialized(true);
    NiPointer<WaterPixelProgram> pixel = new WaterPixelProgram;
    NiPointer<WaterVertexProgram> vertex = new WaterVertexProgram;
    m_spPixelProgram = pixel;
    m_spVertexProgram = vertex;
    // One layout per block for the program bindings and the light bindings together.
    ShaderConstantBlock& pixelBlock = pixel->GetBlock();
    ShaderConstantBlock& vertexBlock = vertex->GetBlock();
    pixelBlock.Lock();
    vertexBlock.Lock();
    const bool loaded = pixel->Load() && vertex->Load();
    if (loaded)
    {
        SetLightingMode(kHybrid);
        BindLightConstants(kHybrid, m_kLightBindings, vertexBlock, pixelBlock);
        CreateStudioDeclarations(
            m_pkD3DRenderer, m_kDeclarations,
            [](uint32_t index, std::vector<StudioDeclarationEntry>& entries)
            {
                entries.push_back({NiShaderDeclaration::SHADERPARAM_POSITION, kFloat3});
                for (uint32_t set = 0; set < index; ++set)
                {
                    entries.push_back(
                        {static_cast<int32_t>(NiShaderDeclaration::SHADERPARAM_TEXCOORD0 + set), kFloat2});
                }
            });
    }
    else
    {
        SetInitialized(false);
    }
    pixelBlock.Unlock();
    vertexBlock.Unlock();
    return loaded;
}

uint32_t NewWaterShader::SelectDeclaration(NiGeometry* geometry) const
{
    const NiGeometryData* data = geometry != nullptr ? geometry->GetModelData() : nullptr;
    const uint32_t sets = data != nullptr ? (data->GetDataFlags() & 0x3Fu) : 0;
    return sets < kDeclarationCount - 1 ? sets : kDeclarationCount - 1;
}

uint32_t NewWaterShader::PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                            NiGeometryBufferData* bufferData,
                                            const NiPropertyState* propertyState,
                                            const NiDynamicEffectState* effectState, const NiTransform& world,
                                            const NiBound& worldBound)
{
    if (!UsesPrograms())
    {
        return NiD3DDefaultShader::PreProcessPipeline(geometry, skin, bufferData, propertyState, effectState,
                                                      world, worldBound);
    }
    return LightingShader::PreProcessPipeline(geometry, skin, bufferData, propertyState, effectState, world,
                                              worldBound);
}

uint32_t NewWaterShader::UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                        NiGeometryBufferData* bufferData,
                                        const NiPropertyState* propertyState,
                                        const NiDynamicEffectState* effectState, const NiTransform& world,
                                        const NiBound& worldBound)
{
    if (!UsesPrograms())
    {
        // The fixed-function path draws each of its passes once.
        ResetLightPasses();
        return NiD3DDefaultShader::UpdatePipeline(geometry, skin, bufferData, propertyState, effectState,
                                                  world, worldBound);
    }
    SetPassCount(1);
    ShaderProgramBindings* pixel = m_spPixelProgram;
    ShaderProgramBindings* vertex = m_spVertexProgram;
    if (pixel == nullptr || vertex == nullptr)
    {
        ResetLightPasses();
        return 0;
    }
    NiProperty* property =
        propertyState != nullptr ? propertyState->GetProperty(NiProperty::TEXTURING) : nullptr;
    const WaterTexturingProperty* water =
        property != nullptr && NiIsKindOf(&WaterTexturingProperty::ms_RTTI, property)
            ? static_cast<const WaterTexturingProperty*>(property)
            : nullptr;

    SetMapOrDefault(pixel->Find("diffuseSampler"), water != nullptr ? water->GetDiffuseMap() : nullptr, true,
                    CorvelShaderLibrary::GetWhiteTexture());
    SetMapOrDefault(pixel->Find("normalSampler"), water != nullptr ? water->GetWaterNormalMap() : nullptr,
                    false, CorvelShaderLibrary::GetFlatNormalTexture());
    SetMapOrDefault(pixel->Find("detailSampler"), water != nullptr ? water->GetWaterDetailMap() : nullptr,
                    false, CorvelShaderLibrary::GetFlatNormalTexture());
    const NiTexturingProperty::Map* reflection = water != nullptr ? water->GetReflectionMap() : nullptr;
    ShaderConstantBinding* worldReflection = pixel->Find("USE_WORLD_REFLECTION");
    if (reflection != nullptr)
    {
        const ColorSpace* space = water->GetReflectionColorSpace();
        if (space == nullptr)
        {
            space = GetSRGBColorSpace();
        }
        const bool srgb = space == nullptr || space->GetSrgbRead();
        SetMapOrDefault(pixel->Find("reflectionSampler"), reflection, srgb, nullptr);
        if (ShaderConstantBinding* parameter = pixel->Find("REFLECTION_COLORSPACE"))
        {
            parameter->SetInt(space != nullptr ? static_cast<int32_t>(space->GetInputValue()) : 0);
        }
        if (worldReflection != nullptr)
        {
            worldReflection->SetInt(1);
        }
    }
    else
    {
        SetMapOrDefault(pixel->Find("reflectionSampler"), nullptr, true,
                        CorvelShaderLibrary::GetOpaqueBlackTexture());
        if (worldReflection != nullptr)
        {
            worldReflection->SetInt(0);
        }
    }

    SetTransformRows("baseTransform", water != nullptr ? water->GetBaseTransform() : nullptr);
    SetTransformRows("detailTransform", water != nullptr ? water->GetDetailTransform() : nullptr);

    if (m_pkD3DRenderer != nullptr)
    {
        const d3d::Matrix& inverse = m_pkD3DRenderer->GetInverseViewMatrix();
        SetFloat4(pixel, "eyePosition", inverse.m[3][0], inverse.m[3][1], inverse.m[3][2], 1.0f);
        SetFloat4(vertex, "eyePosition", inverse.m[3][0], inverse.m[3][1], inverse.m[3][2], 1.0f);
    }
    SetFogDepthConstants(propertyState, vertex->Find("fogConstants"));
    if (ShaderConstantBinding* toLight = vertex->Find("worldToLightProjMatrix"))
    {
        toLight->SetMatrix4Transposed(CorvelShaderLibrary::GetWorldToLightProjection());
    }
    const float time = CorvelShaderLibrary::GetWorldTime();
    SetFloat4(pixel, "worldTime", time, time, time, time);
    if (m_pkD3DRenderer != nullptr)
    {
        const d3d::Matrix& view = m_pkD3DRenderer->GetViewMatrix();
        SetFloat4(pixel, "cameraUpDirection", view.m[0][0], view.m[0][1], view.m[0][2], 1.0f);
        SetFloat4(pixel, "cameraRightDirection", view.m[1][0], view.m[1][1], view.m[1][2], 1.0f);
    }
    const float* fogColor = GetFogColor();
    SetFloat4(pixel, "fogColor", fogColor[0], fogColor[1], fogColor[2], 1.0f);
    const bool bloom = CorvelShaderLibrary::GetBloomPass();
    if (ShaderConstantBinding* bloomPass = pixel->Find("IS_BLOOM_PASS"))
    {
        bloomPass->SetInt(bloom ? 1 : 0);
    }
    const float luma = bloom ? CorvelShaderLibrary::GetLumaScale() : 1.0f;
    SetFloat4(pixel, "lumaScale", luma, luma, luma, luma);
    if (ShaderConstantBinding* body = pixel->Find("BODY_MODE"))
    {
        body->SetInt(water != nullptr ? water->GetBodyMode() : 0);
    }
    ResetLightPasses();
    return 0;
}

uint32_t NewWaterShader::SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                            NiGeometryBufferData* bufferData,
                                            const NiPropertyState* propertyState,
                                            const NiDynamicEffectState* effectState, const NiTransform& world,
                                            const NiBound& worldBound)
{
    if (!UsesPrograms())
    {
        return NiD3DShader::SetupRenderingPass(geometry, skin, bufferData, propertyState, effectState, world,
                                               worldBound);
    }
    GatherLights(m_kLightBindings, effectState, worldBound, 1.0f, nullptr, nullptr, NiColor(1.0f, 1.0f, 1.0f),
                 nullptr, true, 0);
    return LightingShader::SetupRenderingPass(geometry, skin, bufferData, propertyState, effectState, world,
                                              worldBound);
}

uint32_t NewWaterShader::SetupTransformations(NiGeometry* geometry, const NiSkinInstance* skin,
                                              const NiSkinPartition::Partition* partition,
                                              NiGeometryBufferData* bufferData,
                                              const NiPropertyState* propertyState,
                                              const NiDynamicEffectState* effectState,
                                              const NiTransform& world, const NiBound& worldBound)
{
    if (!UsesPrograms())
    {
        return NiD3DDefaultShader::SetupTransformations(geometry, skin, partition, bufferData, propertyState,
                                                        effectState, world, worldBound);
    }
    if (m_spVertexProgram == nullptr)
    {
        return 0;
    }
    WriteViewProjection(m_pkD3DRenderer, m_spVertexProgram->Find("viewProjMatrix"));
    if (ShaderConstantBinding* worldTransform = m_spVertexProgram->Find("worldTransform"))
    {
        worldTransform->SetTransform(world);
    }
    return 0;
}

uint32_t NewWaterShader::SetupShaderPrograms(NiGeometry* geometry, const NiSkinInstance* skin,
                                             const NiSkinPartition::Partition* partition,
                                             NiGeometryBufferData* bufferData,
                                             const NiPropertyState* propertyState,
                                             const NiDynamicEffectState* effectState,
                                             const NiTransform& world, const NiBound& worldBound)
{
    if (!UsesPrograms())
    {
        return NiD3DDefaultShader::SetupShaderPrograms(geometry, skin, partition, bufferData, propertyState,
                                                       effectState, world, worldBound);
    }
    ApplyStudioPrograms(m_pkD3DRenderState, m_pkD3DRenderer, m_spPixelProgram, m_spVertexProgram);
    // The programs fog the water themselves.
    SetRenderState(d3d::RS_FOGENABLE, 0);
    return 0;
}

NiGeometryBufferData* NewWaterShader::PrepareGeometryForRendering(NiGeometry* geometry,
                                                                  const NiSkinPartition::Partition* partition,
                                                                  NiGeometryBufferData* bufferData,
                                                                  const NiPropertyState* propertyState)
{
    if (!UsesPrograms())
    {
        return NiD3DDefaultShader::PrepareGeometryForRendering(geometry, partition, bufferData,
                                                               propertyState);
    }
    SetShaderDecl(GetDeclaration(SelectDeclaration(geometry)));
    NiGeometryBufferData* buffer =
        NiD3DShader::PrepareGeometryForRendering(geometry, partition, bufferData, propertyState);
    UseGeometryDeclaration(m_pkD3DRenderState, buffer);
    return buffer;
}

uint32_t NewWaterShader::PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                             NiGeometryBufferData* bufferData,
                                             const NiPropertyState* propertyState,
                                             const NiDynamicEffectState* effectState,
                                             const NiTransform& world, const NiBound& worldBound)
{
    if (!UsesPrograms())
    {
        return NiD3DDefaultShader::PostProcessPipeline(geometry, skin, bufferData, propertyState, effectState,
                                                       world, worldBound);
    }
    return LightingShader::PostProcessPipeline(geometry, skin, bufferData, propertyState, effectState, world,
                                               worldBound);
}

void NewWaterShader::SetTransformRows(const char* name, NiTextureTransform* transform)
{
    ShaderConstantBinding* binding = m_spVertexProgram != nullptr ? m_spVertexProgram->Find(name) : nullptr;
    if (binding == nullptr)
    {
        return;
    }
    static const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    binding->SetRotation(transform != nullptr ? transform->GetMatrix() : kIdentity);
}

void NewWaterShader::SetFloat4(ShaderProgramBindings* program, const char* name, float x, float y, float z,
                               float w)
{
    if (ShaderConstantBinding* binding = program != nullptr ? program->Find(name) : nullptr)
    {
        binding->SetFloat4(x, y, z, w);
    }
}
