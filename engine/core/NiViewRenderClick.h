// A render click that draws a list of render views through a render-list processor, measuring
// objects drawn, cull time and render time of its last pass.
#pragma once

#include "engine/core/NiRenderClick.h"
#include "engine/core/NiRenderListProcessor.h"
#include "engine/core/NiRenderView.h"
#include "engine/core/NiTPointerList.h"
#include "engine/core/NiVisibleArray.h"

class NiViewRenderClick : public NiRenderClick
{
public:
    static const NiRTTI ms_RTTI;

    NiViewRenderClick() = default;
    ~NiViewRenderClick() override;

    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    uint32_t GetNumObjectsDrawn() const override { return m_uiNumObjectsDrawn; }
    float GetCullTime() const override { return m_fCullTime; }
    float GetRenderTime() const override { return m_fRenderTime; }
    void PerformRendering(int32_t frameNumber) override;

    void AppendRenderView(NiRenderView* view);
    void PrependRenderView(NiRenderView* view);
    void RemoveRenderView(NiRenderView* view);
    void RemoveAllRenderViews();
    const NiTPointerList<NiRenderViewPtr>& GetRenderViews() const { return m_kRenderViews; }

    void SetProcessor(NiRenderListProcessor* processor) { m_spProcessor = processor; }
    NiRenderListProcessor* GetProcessor() const { return m_spProcessor; }
    void SetProcessorData(void* data) { m_pvProcessorData = data; }
    void* GetProcessorData() const { return m_pvProcessorData; }

protected:
    NiTPointerList<NiRenderViewPtr> m_kRenderViews;
    NiRenderListProcessorPtr m_spProcessor;
    void* m_pvProcessorData = nullptr;
    NiVisibleArray m_kProcessedGeometry{0, 4};
    uint32_t m_uiNumObjectsDrawn = 0;
    float m_fCullTime = 0.0f;
    float m_fRenderTime = 0.0f;
};

NiSmartPointer(NiViewRenderClick);
