// The Corvel program shaders' shared steps.
#include "render/shaderlib/StudioProgramSteps.h"

#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3dx/D3DXMath.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/ShaderProgramBindings.h"

namespace d3d = plat::d3d9;

uint32_t PartitionBonesPerVertex(const NiSkinPartition::Partition* partition)
{
    if (partition == nullptr)
    {
        return 0;
    }
    const uint32_t bones = partition->m_usBonesPerVertex;
    return bones == 0 ? 1 : (bones > 4 ? 4 : bones);
}

uint32_t WriteSkinningConstants(NiDX9Renderer* renderer, NiGeometry* geometry, const NiSkinInstance* skin,
                                const NiSkinPartition::Partition* partition, const NiTransform& world,
                                ShaderConstantBinding* palette, ShaderConstantBinding* bonesPerVertex,
                                ShaderConstantBinding* worldTransform)
{
    uint32_t bones = 0;
    if (partition != nullptr && palette != nullptr && palette->GetData() != nullptr)
    {
        const auto maxBones = static_cast<uint32_t>(palette->GetCount()) / 3;
        bones = CorvelShaderLibrary::GetBonePaletteProvider()(renderer, geometry, skin, partition, world,
                                                              palette->GetFloats(), maxBones);
    }
    if (bones > 0)
    {
        const uint32_t perVertex = PartitionBonesPerVertex(partition);
        if (bonesPerVertex != nullptr)
        {
            bonesPerVertex->SetInt(static_cast<int32_t>(perVertex));
        }
        return perVertex;
    }
    if (bonesPerVertex != nullptr)
    {
        bonesPerVertex->SetInt(0);
    }
    if (worldTransform != nullptr)
    {
        worldTransform->SetTransform(world);
    }
    return 0;
}

void WriteViewProjection(NiDX9Renderer* renderer, ShaderConstantBinding* binding)
{
    if (binding == nullptr || renderer == nullptr)
    {
        return;
    }
    d3d::Matrix product;
    plat::d3dx::D3DXMatrixMultiply(&product, &renderer->GetViewMatrix(), &renderer->GetProjectionMatrix());
    binding->SetMatrix4Transposed(&product.m[0][0]);
}

void CreateStudioDeclarations(
    NiDX9Renderer* renderer, std::vector<NiShaderDeclarationPtr>& declarations,
    const std::function<void(uint32_t, std::vector<StudioDeclarationEntry>&)>& describe)
{
    std::vector<StudioDeclarationEntry> entries;
    for (uint32_t index = 0; index < declarations.size(); ++index)
    {
        entries.clear();
        describe(index, entries);
        NiShaderDeclarationPtr declaration =
            renderer != nullptr ? renderer->CreateShaderDeclaration(static_cast<uint32_t>(entries.size()), 1)
                                : nullptr;
        if (declaration != nullptr)
        {
            for (uint32_t i = 0; i < entries.size(); ++i)
            {
                declaration->SetEntry(i, entries[i].input, entries[i].type, 0);
            }
        }
        // A declaration the renderer cannot make stays empty; geometry using it fails to draw.
        declarations[index] = declaration;
    }
}

void ApplyStudioPrograms(NiDX9RenderState* renderState, NiDX9Renderer* renderer, ShaderProgramBindings* pixel,
                         ShaderProgramBindings* vertex)
{
    if (renderState == nullptr)
    {
        return;
    }
    if (pixel != nullptr)
    {
        pixel->GetBlock().ApplyPixelProgram(renderState);
    }
    if (vertex != nullptr)
    {
        vertex->GetBlock().ApplyVertexProgram(renderState);
    }
    if (renderState->GetSoftwareVertexProcessing() && renderer != nullptr &&
        renderer->IsMixedVertexProcessing())
    {
        renderState->SetSoftwareVertexProcessing(false);
    }
}

void UseGeometryDeclaration(NiDX9RenderState* renderState, NiGeometryBufferData* buffer)
{
    if (buffer == nullptr || renderState == nullptr)
    {
        return;
    }
    if (buffer->GetVertexDeclaration() != nullptr)
    {
        renderState->SetDeclaration(buffer->GetVertexDeclaration());
    }
    else
    {
        renderState->SetFVF(buffer->GetFVF());
    }
}
