// Variance shadow maps: two-moment depth maps that are blurred after rendering by two
// screen-filling passes through an intermediate texture.
#pragma once

#include "engine/core/NiMaterial.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/scene/NiShadowTechnique.h"

class NiVSMShadowTechnique : public NiShadowTechnique
{
public:
    static const NiRTTI ms_RTTI;
    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }

    static constexpr int32_t kDefaultBlurKernelSize = 4;
    static constexpr float kDefaultBlurTextureSize = 512.0f;

    NiVSMShadowTechnique(const NiFixedString& name, const NiFixedString& directionalReadFragment,
                         const NiFixedString& pointReadFragment, const NiFixedString& spotReadFragment,
                         const NiFixedString& directionalWriteFragment,
                         const NiFixedString& pointWriteFragment, const NiFixedString& spotWriteFragment,
                         bool useDescription = false);
    ~NiVSMShadowTechnique() override;

    // Two blur passes for a 2-D map: into the blur texture and back into the map.
    void AppendPostProcessRenderClicks(NiShadowMap* map, NiShadowClickGenerator* clickGenerator) override;
    // Bilinear sampling.
    void PrepareShadowMap(NiShadowMap* map) override;

    bool GetBlurDisabled() const { return m_bBlurDisabled; }
    void SetBlurDisabled(bool disabled) { m_bBlurDisabled = disabled; }
    // An odd size is lowered by one; 0 turns the blur off.
    void SetBlurKernelSize(int32_t size);
    int32_t GetBlurKernelSize() const { return m_iBlurKernelSize; }
    bool GetSettingsChanged() const { return m_bSettingsChanged; }
    float GetBlurTextureWidth() const { return m_fBlurTextureWidth; }
    float GetBlurTextureHeight() const { return m_fBlurTextureHeight; }
    NiRenderedTexture* GetBlurTexture() const { return m_spBlurTexture; }
    NiRenderTargetGroup* GetBlurRenderTargetGroup() const { return m_spBlurRenderTargetGroup; }
    NiMaterial* GetBlurMaterial() const { return m_spBlurMaterial; }

private:
    bool SetupBlur(NiShadowMap* map);

    bool m_bBlurDisabled = false;
    bool m_bSettingsChanged = false;
    int32_t m_iBlurKernelSize = kDefaultBlurKernelSize;
    float m_fBlurTextureWidth = kDefaultBlurTextureSize;
    float m_fBlurTextureHeight = kDefaultBlurTextureSize;
    NiRenderedTexturePtr m_spBlurTexture;
    NiRenderTargetGroupPtr m_spBlurRenderTargetGroup;
    NiPointer<NiRefObject> m_spBlurMaterialNodeLibrary;
    NiMaterialPtr m_spBlurMaterial;
};
