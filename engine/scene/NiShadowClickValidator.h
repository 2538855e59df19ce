// Skips shadow clicks whose light reaches nothing the main camera sees: a shadow map nobody can
// see need not be drawn. Other clicks pass untested.
#pragma once

#include "engine/core/NiCamera.h"
#include "engine/core/NiCullingProcess.h"
#include "engine/core/NiRenderClickValidator.h"
#include "engine/core/NiVisibleArray.h"

#include <cstdint>

class NiShadowClickValidator : public NiRenderClickValidator
{
public:
    static const NiRTTI ms_RTTI;

    NiShadowClickValidator();
    ~NiShadowClickValidator() override;

    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    // True when the click is to be rendered this frame; an accepted shadow click is marked as
    // needing its render.
    bool ValidateClick(NiRenderClick* click, uint32_t frameNumber) override;

    // The main camera and the culling process the lights' affected nodes are tested with.
    void SetCamera(NiCamera* camera) { m_spCamera = camera; }
    NiCamera* GetCamera() const { return m_spCamera; }
    void SetCullingProcess(NiCullingProcess* culler) { m_spCuller = culler; }
    NiCullingProcess* GetCullingProcess() const { return m_spCuller; }

private:
    NiCameraPtr m_spCamera;
    NiCullingProcessPtr m_spCuller;
    NiVisibleArray m_kVisible{1024, 1024};
};

NiSmartPointer(NiShadowClickValidator);
