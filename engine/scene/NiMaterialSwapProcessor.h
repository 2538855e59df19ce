// A render-list processor that draws every geometry of a view with one fixed material and then
// gives each geometry its own active material back; shadow passes draw casters' depth this way.
#pragma once

#include "engine/core/NiMaterial.h"
#include "engine/core/NiMaterialInstance.h"
#include "engine/core/NiRenderListProcessor.h"

#include <cstdint>

class NiMaterialSwapProcessor : public NiRenderListProcessor
{
public:
    static const NiRTTI ms_RTTI;

    explicit NiMaterialSwapProcessor(NiMaterial* material = nullptr,
                                     uint32_t extraData = NiMaterialInstance::kDefaultExtraData);
    ~NiMaterialSwapProcessor() override;

    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    // With a material, draws the input at once and leaves the output empty; without one, passes
    // the input through to the output in order.
    void PreRenderProcessList(const NiVisibleArray* input, NiVisibleArray& output, void* data) override;

    NiMaterial* GetMaterial() const { return m_spMaterial; }
    void SetMaterial(NiMaterial* material) { m_spMaterial = material; }
    uint32_t GetMaterialExtraData() const { return m_uiMaterialExtraData; }
    void SetMaterialExtraData(uint32_t extraData) { m_uiMaterialExtraData = extraData; }

private:
    NiMaterialPtr m_spMaterial;
    uint32_t m_uiMaterialExtraData;
};

NiSmartPointer(NiMaterialSwapProcessor);
