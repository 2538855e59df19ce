// A render view that supplies one quad covering the whole viewport, drawn with screen-space camera
// data; its owner attaches properties to the quad and lists the effects that light it. All such
// views share one quad data object while any of them lives.
#pragma once

#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiRenderView.h"
#include "engine/core/NiScreenElements.h"
#include "engine/core/NiTPointerList.h"

#include <cstdint>

class NiDynamicEffect;

class NiScreenFillingRenderView : public NiRenderView
{
public:
    static const NiRTTI ms_RTTI;

    NiScreenFillingRenderView();
    ~NiScreenFillingRenderView() override;

    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    void SetCameraData(const NiRect<float>& viewport) override;
    void CalculateVisibleSet() override;

    // The quad, to attach properties to; set the properties-changed flag afterwards.
    NiScreenElements& GetScreenQuad() const { return *m_spScreenQuad; }

    // Effects that reach the quad; set the effects-changed flag after changing the list.
    void AppendEffect(NiDynamicEffect* effect);
    void RemoveEffect(NiDynamicEffect* effect);
    void RemoveAllEffects();
    const NiTPointerList<NiDynamicEffect*>& GetEffects() const { return m_kEffectList; }
    NiDynamicEffectState* GetEffectState() const { return m_spEffectState; }

    void SetPropertiesChanged(bool changed) { m_bPropertiesChanged = changed; }
    bool GetPropertiesChanged() const { return m_bPropertiesChanged; }
    void SetEffectsChanged(bool changed) { m_bEffectsChanged = changed; }
    bool GetEffectsChanged() const { return m_bEffectsChanged; }

    // The quad data the live views share (null when none lives) and the count of live views.
    static NiScreenElementsData* GetSharedQuadData();
    static int32_t GetLiveViewCount();

private:
    NiScreenElementsPtr m_spScreenQuad;
    NiTPointerList<NiDynamicEffect*> m_kEffectList;
    NiDynamicEffectStatePtr m_spEffectState;
    bool m_bPropertiesChanged = false;
    bool m_bEffectsChanged = false;
};

NiSmartPointer(NiScreenFillingRenderView);
