// Drawing a visible array with one override shader.
#include "render/shaders/ShaderOverrideSorter.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiSingleShaderMaterial.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/core/NiVisibleArray.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/OverriddenShaderSlot.h"

NiImplementRTTI(ShaderOverrideSorter, NiAccumulator);

namespace
{
// Whether the renderer has packed the geometry's buffers yet (a skinned one's in its first
// partition; a skin without partitions has nothing to test).
bool NeedsFirstDraw(const NiGeometry& geometry)
{
    if (const NiSkinInstance* skin = geometry.GetSkinInstance())
    {
        const NiSkinPartition* partitions = skin->GetSkinPartition();
        if (partitions == nullptr || partitions->GetPartitionCount() == 0 ||
            partitions->GetPartitions() == nullptr)
        {
            return false;
        }
        return partitions->GetPartitions()[0].m_pvRendererData == nullptr;
    }
    const NiGeometryData* data = geometry.GetModelData();
    return data != nullptr && data->GetRendererData() == nullptr;
}
} // namespace

ShaderOverrideSorter::~ShaderOverrideSorter() = default;

void ShaderOverrideSorter::SetOverrideShader(NiShader* shader)
{
    m_spOverrideMaterial = shader != nullptr ? NiSingleShaderMaterial::Create(shader, true) : nullptr;
}

void ShaderOverrideSorter::RegisterObjectArray(NiVisibleArray& visibleSet)
{
    NiRenderer* const renderer = NiRenderer::GetRenderer();
    const uint32_t count = visibleSet.GetCount();
    for (uint32_t index = 0; index < count; ++index)
    {
        NiGeometry& geometry = visibleSet.GetAt(index);
        if (NeedsFirstDraw(geometry))
        {
            geometry.RenderImmediate(renderer);
        }
        const NiMaterialPtr own = geometry.GetActiveMaterial();
        OverriddenShaderSlot::Set(geometry.ComputeShaderFromMaterial());
        ApplyMaterialToSceneTree(&geometry, m_spOverrideMaterial);
        geometry.RenderImmediate(renderer);
        ApplyMaterialToSceneTree(&geometry, own);
        OverriddenShaderSlot::Set(nullptr);
    }
}
