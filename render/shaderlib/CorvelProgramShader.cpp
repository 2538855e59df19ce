// The shared skeleton of the studio's unlit program shaders.
#include "render/shaderlib/CorvelProgramShader.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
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

namespace d3d = plat::d3d9;

namespace
{
constexpr uint32_t kBoneRegisters = 150;
} // namespace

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
    std::vector<DeclarationEntry> entries;
    for (uint32_t index = 0; index < m_kDeclarations.size(); ++index)
    {
        entries.clear();
        DescribeDeclaration(index, entries);
        NiShaderDeclarationPtr declaration =
            renderer->CreateShaderDeclaration(static_cast<uint32_t>(entries.size()), 1);
        if (declaration != nullptr)
        {
            for (uint32_t i = 0; i < entries.size(); ++i)
            {
                declaration->SetEntry(i, entries[i].input, entries[i].type, 0);
            }
        }
        // A declaration the renderer cannot make stays empty; geometry using it fails to draw.
        m_kDeclarations[index] = declaration;
    }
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
    if (m_spPixelProgram != nullptr)
    {
        m_spPixelProgram->GetBlock().ApplyPixelProgram(m_pkD3DRenderState);
    }
    if (m_spVertexProgram != nullptr)
    {
        m_spVertexProgram->GetBlock().ApplyVertexProgram(m_pkD3DRenderState);
    }
    if (m_pkD3DRenderState->GetSoftwareVertexProcessing() && m_pkD3DRenderer != nullptr &&
        m_pkD3DRenderer->IsMixedVertexProcessing())
    {
        m_pkD3DRenderState->SetSoftwareVertexProcessing(false);
    }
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
    if (buffer != nullptr && m_pkD3DRenderState != nullptr)
    {
        if (buffer->GetVertexDeclaration() != nullptr)
        {
            m_pkD3DRenderState->SetDeclaration(buffer->GetVertexDeclaration());
        }
        else
        {
            m_pkD3DRenderState->SetFVF(buffer->GetFVF());
        }
    }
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
    if (partition == nullptr)
    {
        return 0;
    }
    const uint32_t bones = partition->m_usBonesPerVertex;
    return bones == 0 ? 1 : (bones > 4 ? 4 : bones);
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
    ShaderConstantBinding* palette = m_spVertexProgram->Find("bonePalette");
    ShaderConstantBinding* bonesPerVertex = m_spVertexProgram->Find("BONES_PER_VERTEX");
    ShaderConstantBinding* worldTransform = m_spVertexProgram->Find("worldTransform");
    uint32_t bones = 0;
    if (partition != nullptr && palette != nullptr && palette->GetData() != nullptr)
    {
        bones = CorvelShaderLibrary::GetBonePaletteProvider()(
            m_pkD3DRenderer, geometry, skin, partition, world, palette->GetFloats(), kBoneRegisters / 3);
    }
    if (bones > 0)
    {
        if (bonesPerVertex != nullptr)
        {
            bonesPerVertex->SetInt(static_cast<int32_t>(BonesPerVertex(partition)));
        }
    }
    else
    {
        if (bonesPerVertex != nullptr)
        {
            bonesPerVertex->SetInt(0);
        }
        if (worldTransform != nullptr)
        {
            worldTransform->SetTransform(world);
        }
    }
    ShaderConstantBinding* viewProjection = m_spVertexProgram->Find("viewProjMatrix");
    if (viewProjection != nullptr && m_pkD3DRenderer != nullptr)
    {
        d3d::Matrix product;
        plat::d3dx::D3DXMatrixMultiply(&product, &m_pkD3DRenderer->GetViewMatrix(),
                                       &m_pkD3DRenderer->GetProjectionMatrix());
        viewProjection->SetMatrix4Transposed(&product.m[0][0]);
    }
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
