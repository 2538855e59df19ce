// The shared skeleton of the Corvel unlit program shaders.
#include "render/shaderlib/CorvelProgramShader.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/d3dx/D3DXMath.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/StudioProgramSteps.h"

namespace d3d = plat::d3d9;

CorvelProgramShader::CorvelProgramShader(const char* name, bool ownsPass, uint32_t declarationCount)
    : m_kDeclarations(declarationCount)
{
    SetName(NiFixedString(name));
    if (ownsPass)
    {
        if (NiD3DPass* pass = NiD3DPass::CreateNewPass())
        {
            SetPass(0, pass);
            pass->DecRefCount();
        }
        SetPassCount(1);
    }
}

CorvelProgramShader::~CorvelProgramShader()
{
    m_kDeclarations.clear();
    SetShaderDecl(nullptr);
    m_spVertexProgram = nullptr;
    m_spPixelProgram = nullptr;
}

bool CorvelProgramShader::Initialize()
{
    if (IsInitialized())
    {
        return true;
    }
    auto* renderer = dynamic_cast<NiDX9Renderer*>(NiRenderer::GetRenderer());
    if (renderer == nullptr)
    {
        return false;
    }
    SetD3DRenderer(renderer);
    SetInitialized(true);
    if (!LoadPrograms())
    {
        SetInitialized(false);
        return false;
    }
    CreateStudioDeclarations(renderer, m_kDeclarations,
                             [this](uint32_t index, std::vector<StudioDeclarationEntry>& entries)
                             { DescribeDeclaration(index, entries); });
    return true;
}

uint32_t CorvelProgramShader::PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                                 NiGeometryBufferData* bufferData,
                                                 const NiPropertyState* propertyState,
                                                 const NiDynamicEffectState* effectState,
                                                 const NiTransform& world, const NiBound& worldBound)
{
    if (!UsesPrograms())
    {
        return NiD3DDefaultShader::PreProcessPipeline(geometry, skin, bufferData, propertyState, effectState,
                                                      world, worldBound);
    }
    // The lighting state the draw found, put back afterwards.
    m_uiOldLightingValue = GetRenderState(d3d::RS_LIGHTING);
    return NiD3DShader::PreProcessPipeline(geometry, skin, bufferData, propertyState, effectState, world,
                                           worldBound);
}

uint32_t CorvelProgramShader::UpdatePipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                             NiGeometryBufferData* bufferData,
                                             const NiPropertyState* propertyState,
                                             const NiDynamicEffectState* effectState,
                                             const NiTransform& world, const NiBound& worldBound)
{
    if (!UsesPrograms())
    {
        return NiD3DDefaultShader::UpdatePipeline(geometry, skin, bufferData, propertyState, effectState,
                                                  world, worldBound);
    }
    SetPassCount(1);
    return 0;
}

uint32_t CorvelProgramShader::SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                                 NiGeometryBufferData* bufferData,
                                                 const NiPropertyState* propertyState,
                                                 const NiDynamicEffectState* effectState,
                                                 const NiTransform& world, const NiBound& worldBound)
{
    return NiD3DShader::SetupRenderingPass(geometry, skin, bufferData, propertyState, effectState, world,
                                           worldBound);
}

uint32_t CorvelProgramShader::SetupTransformations(NiGeometry* geometry, const NiSkinInstance* skin,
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
    SetSkinningAndViewProjection(geometry, skin, partition, world);
    return 0;
}

uint32_t CorvelProgramShader::SetupShaderPrograms(NiGeometry* geometry, const NiSkinInstance* skin,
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
    if (m_pkD3DRenderState == nullptr)
    {
        return 0;
    }
    ApplyStudioPrograms(m_pkD3DRenderState, m_pkD3DRenderer, m_spPixelProgram, m_spVertexProgram);
    if (TurnsFogOff())
    {
        SetRenderState(d3d::RS_FOGENABLE, 0);
    }
    return 0;
}

NiGeometryBufferData* CorvelProgramShader::PrepareGeometryForRendering(
    NiGeometry* geometry, const NiSkinPartition::Partition* partition, NiGeometryBufferData* bufferData,
    const NiPropertyState* propertyState)
{
    if (!UsesPrograms())
    {
        return NiD3DDefaultShader::PrepareGeometryForRendering(geometry, partition, bufferData,
                                                               propertyState);
    }
    SetShaderDecl(GetDeclaration(SelectDeclaration(geometry, partition)));
    NiGeometryBufferData* buffer =
        NiD3DShader::PrepareGeometryForRendering(geometry, partition, bufferData, propertyState);
    UseGeometryDeclaration(m_pkD3DRenderState, buffer);
    return buffer;
}

uint32_t CorvelProgramShader::PostProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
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
    SetRenderState(d3d::RS_LIGHTING, m_uiOldLightingValue);
    return NiD3DShader::PostProcessPipeline(geometry, skin, bufferData, propertyState, effectState, world,
                                            worldBound);
}

uint32_t CorvelProgramShader::SelectDeclaration(NiGeometry*,
                                                const NiSkinPartition::Partition* partition) const
{
    return BonesPerVertex(partition);
}

uint32_t CorvelProgramShader::BonesPerVertex(const NiSkinPartition::Partition* partition)
{
    return PartitionBonesPerVertex(partition);
}

void CorvelProgramShader::AppendBlendEntries(std::vector<DeclarationEntry>& entries, uint32_t bones)
{
    if (bones >= 1)
    {
        entries.push_back({NiShaderDeclaration::SHADERPARAM_BLENDINDICES, kFloat1 + (bones - 1)});
    }
    if (bones >= 2)
    {
        entries.push_back({NiShaderDeclaration::SHADERPARAM_BLENDWEIGHT, kFloat1 + (bones - 2)});
    }
}

bool CorvelProgramShader::HasVertexColors(const NiGeometry* geometry)
{
    const NiGeometryData* data = geometry != nullptr ? geometry->GetModelData() : nullptr;
    return data != nullptr && data->GetColors() != nullptr;
}

void CorvelProgramShader::SetSkinningAndViewProjection(NiGeometry* geometry, const NiSkinInstance* skin,
                                                       const NiSkinPartition::Partition* partition,
                                                       const NiTransform& world)
{
    if (m_spVertexProgram == nullptr)
    {
        return;
    }
    WriteSkinningConstants(
        m_pkD3DRenderer, geometry, skin, partition, world, m_spVertexProgram->Find("bonePalette"),
        m_spVertexProgram->Find("BONES_PER_VERTEX"), m_spVertexProgram->Find("worldTransform"));
    WriteViewProjection(m_pkD3DRenderer, m_spVertexProgram->Find("viewProjMatrix"));
}

void CorvelProgramShader::SetMapSampler(ShaderConstantBinding* sampler, const NiTexturingProperty* texturing,
                                        uint32_t mapIndex, bool srgb)
{
    if (sampler == nullptr)
    {
        return;
    }
    const NiTexturingProperty::Map* map = texturing != nullptr ? texturing->GetMap(mapIndex) : nullptr;
    if (map == nullptr)
    {
        sampler->SetSampler(nullptr, 0, 0, srgb);
        return;
    }
    sampler->SetSampler(map->GetTexture(), static_cast<uint8_t>(map->GetClampMode()),
                        static_cast<uint8_t>(map->GetFilterMode()), srgb);
}

void CorvelProgramShader::GetCurrentTargetSize(uint32_t& width, uint32_t& height) const
{
    NiRenderTargetGroup* target = nullptr;
    if (m_pkD3DRenderer != nullptr)
    {
        target = m_pkD3DRenderer->GetCurrentRenderTargetGroup();
        if (target == nullptr)
        {
            target = m_pkD3DRenderer->GetDefaultRenderTargetGroup();
        }
    }
    width = target != nullptr ? target->GetWidth(0) : 0;
    height = target != nullptr ? target->GetHeight(0) : 0;
}

void CorvelProgramShader::SetRenderState(uint32_t state, uint32_t value)
{
    if (m_pkD3DRenderState != nullptr)
    {
        m_pkD3DRenderState->SetRenderState(state, value);
    }
}

uint32_t CorvelProgramShader::GetRenderState(uint32_t state) const
{
    return m_pkD3DRenderState != nullptr ? m_pkD3DRenderState->GetRenderState(state) : 0;
}
