// Material swapping around an immediate draw: the swap material stays in each geometry's list,
// only the active choice is restored.
#include "engine/scene/NiMaterialSwapProcessor.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiVisibleArray.h"

const NiRTTI NiMaterialSwapProcessor::ms_RTTI("NiMaterialSwapProcessor", &NiRenderListProcessor::ms_RTTI);

NiMaterialSwapProcessor::NiMaterialSwapProcessor(NiMaterial* material, uint32_t extraData)
    : m_spMaterial(material), m_uiMaterialExtraData(extraData)
{
}

NiMaterialSwapProcessor::~NiMaterialSwapProcessor()
{
    m_spMaterial = nullptr;
}

void NiMaterialSwapProcessor::PreRenderProcessList(const NiVisibleArray* input, NiVisibleArray& output, void*)
{
    if (input == nullptr)
    {
        return;
    }
    const uint32_t count = input->GetCount();
    if (m_spMaterial == nullptr)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            output.Add(input->GetAt(i));
        }
        return;
    }
    NiRenderer* renderer = NiRenderer::GetRenderer();
    for (uint32_t i = 0; i < count; ++i)
    {
        NiGeometry& geometry = input->GetAt(i);
        NiMaterial* previous = geometry.GetActiveMaterial();
        geometry.ApplyAndSetActiveMaterial(m_spMaterial, m_uiMaterialExtraData);
        geometry.RenderImmediate(renderer);
        // Null leaves no material active, which is what the geometry had.
        geometry.SetActiveMaterial(previous);
    }
}
