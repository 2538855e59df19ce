// A render click: one rendering pass into one render-target group. It makes the group current
// (clearing it with the click's or the renderer's background colour), renders, and runs the
// caller's pre- and post-processing callbacks around the pass.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRTTI.h"
#include "engine/core/NiRect.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/math/NiColor.h"

#include <cstdint>

class NiRenderClick;
class NiRenderClickValidator;

class NiRenderClick : public NiRefObject
{
public:
    static const NiRTTI ms_RTTI;

    using PreProcessingCallback = bool (*)(NiRenderClick* click, void* data);
    using PostProcessingCallback = void (*)(NiRenderClick* click, void* data);

    static constexpr uint16_t ACTIVE_MASK = 0x0001;
    static constexpr uint16_t USE_RENDERER_BG_COLOR_MASK = 0x0002;
    static constexpr uint16_t PERSIST_BG_COLOR_MASK = 0x0004;

    NiRenderClick();
    ~NiRenderClick() override;

    virtual const NiRTTI* GetRTTI() const { return &ms_RTTI; }
    virtual uint32_t GetNumObjectsDrawn() const = 0;
    virtual float GetCullTime() const = 0;
    virtual float GetRenderTime() const = 0;
    virtual void PerformRendering(int32_t frameNumber) = 0;

    // Runs one pass.
    void Render(int32_t frameNumber);

    void SetActive(bool active) { SetFlag(ACTIVE_MASK, active); }
    bool GetActive() const { return (m_uFlags & ACTIVE_MASK) != 0; }
    void SetUseRendererBackgroundColor(bool use) { SetFlag(USE_RENDERER_BG_COLOR_MASK, use); }
    bool GetUseRendererBackgroundColor() const { return (m_uFlags & USE_RENDERER_BG_COLOR_MASK) != 0; }
    void SetPersistBackgroundColorToRenderer(bool persist) { SetFlag(PERSIST_BG_COLOR_MASK, persist); }
    bool GetPersistBackgroundColorToRenderer() const { return (m_uFlags & PERSIST_BG_COLOR_MASK) != 0; }
    void SetFlag(uint16_t mask, bool on)
    {
        m_uFlags = static_cast<uint16_t>(on ? (m_uFlags | mask) : (m_uFlags & ~mask));
    }
    uint16_t GetFlags() const { return m_uFlags; }

    void SetValidator(NiRenderClickValidator* validator);
    NiRenderClickValidator* GetValidator() const { return m_spValidator; }
    void SetRenderTargetGroup(NiRenderTargetGroup* group) { m_spRenderTargetGroup = group; }
    NiRenderTargetGroup* GetRenderTargetGroup() const { return m_spRenderTargetGroup; }
    void SetViewport(const NiRect<float>& viewport) { m_kViewport = viewport; }
    const NiRect<float>& GetViewport() const { return m_kViewport; }
    void SetPreProcessingCallbackFunc(PreProcessingCallback callback, void* data = nullptr)
    {
        m_pfnPreProcessingCallback = callback;
        m_pvPreProcessingCallbackData = data;
    }
    void SetPostProcessingCallbackFunc(PostProcessingCallback callback, void* data = nullptr)
    {
        m_pfnPostProcessingCallback = callback;
        m_pvPostProcessingCallbackData = data;
    }
    void SetClearMode(uint32_t mode) { m_uiClearMode = mode; }
    uint32_t GetClearMode() const { return m_uiClearMode; }
    void SetBackgroundColor(const NiColorA& color) { m_kBackgroundColor = color; }
    const NiColorA& GetBackgroundColor() const { return m_kBackgroundColor; }
    void SetName(const NiFixedString& name) { m_kName = name; }
    const NiFixedString& GetName() const { return m_kName; }

    // Default names, made at engine start-up: "Render Click", and "Render Step" and
    // "Render Frame" held for callers that group clicks.
    static const NiFixedString& GetDefaultName() { return ms_kDefaultName; }
    static const NiFixedString& GetRenderStepName() { return ms_kRenderStepName; }
    static const NiFixedString& GetRenderFrameName() { return ms_kRenderFrameName; }
    static void CreateDefaultNames();
    static void ReleaseDefaultNames();

protected:
    uint16_t m_uFlags = ACTIVE_MASK | USE_RENDERER_BG_COLOR_MASK;
    NiPointer<NiRenderClickValidator> m_spValidator;
    NiRenderTargetGroupPtr m_spRenderTargetGroup;
    NiRect<float> m_kViewport{0.0f, 1.0f, 1.0f, 0.0f};
    PreProcessingCallback m_pfnPreProcessingCallback = nullptr;
    PostProcessingCallback m_pfnPostProcessingCallback = nullptr;
    void* m_pvPreProcessingCallbackData = nullptr;
    void* m_pvPostProcessingCallbackData = nullptr;
    uint32_t m_uiClearMode = 0;
    NiColorA m_kBackgroundColor{0.0f, 0.0f, 0.0f, 0.0f};
    NiFixedString m_kName;

private:
    static NiFixedString ms_kDefaultName;
    static NiFixedString ms_kRenderStepName;
    static NiFixedString ms_kRenderFrameName;
};

NiSmartPointer(NiRenderClick);
