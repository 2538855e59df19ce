// The HDR bloom: the world (or the previous effect) is drawn into the effect's own full-size
// target, shrunk, blurred by a separable Gaussian whose width follows the frame width, shrunk on
// through a chain of smaller targets, and a final pass of the scene and the blurred image replaces
// what the destination held. It keeps glow inputs as the bloom does but draws no glow pass. Only
// the effects manager's by-kind request makes one. Main thread only.
#pragma once

#include "effects/postprocess/GlowInputPostProcessEffect.h"
#include "effects/postprocess/PostProcessSampleTable.h"

#include <array>
#include <cstdint>

class HDRBloomPostProcessEffect : public GlowInputPostProcessEffect
{
public:
    // Blur samples at most, and the quadruples of each table.
    static constexpr int32_t kMaxBlurTaps = 32;
    static constexpr uint32_t kTableQuadruples = 16;
    // Targets of the down-scale chain C0-C5 (C4 and C5 are never made).
    static constexpr uint32_t kChainCount = 6;

    HDRBloomPostProcessEffect();
    ~HDRBloomPostProcessEffect() override;

    // The base's, then the targets, the seven passes and the debug quads; targets that cannot be
    // made are not reported.
    bool Initialize() override;
    // The scene target.
    NiRenderTargetGroup* GetRenderTarget() override { return m_scene.group; }
    NiTexture* GetRenderTexture() override { return nullptr; }
    // Runs the passes and replaces the destination's content with the final pass.
    void Render(NiCamera* camera, NiRenderTargetGroup* destination, NiTexture* destinationTexture) override;
    // Also into the "Tweaks" of the first down-scale.
    void SetTweak(uint32_t index, float value) override;
    void ReleaseResources() override;
    void OnDeviceReset() override;
    void CreateDebugQuads() override;

    // Blur samples for a frame width: twice the first whole distance (1-15) at which the
    // Gaussian of deviation width / 192 falls below a hundredth of its peak, else 32.
    static int32_t ComputeBlurTaps(uint32_t frameWidth);
    // The tables of the next pass: down-scale offsets as (u, v, 0, 0); the blur's samples two to a
    // quadruple (offsets along the axis, weights each written twice) for a target of `size`
    // texels along it.
    void SampleOffsetsDownScale4x4(uint32_t width, uint32_t height);
    void SampleOffsetsDownScale2x2(uint32_t width, uint32_t height);
    void SampleWeightsBlur1D(uint32_t size, bool vertical);
    const PostProcessSampleTable& GetSampleOffsets() const { return m_offsets; }
    const PostProcessSampleTable& GetSampleWeights() const { return m_weights; }
    int32_t GetBlurTaps() const { return m_blurTaps; }

    // The records by role: S (scene), Q (first down-scale), R (never made), B0 (the blur result),
    // B1 (horizontal blur), C0-C5 (the down-scale chain).
    const RenderTargetRecord& GetScene() const { return m_scene; }
    const RenderTargetRecord& GetDownScale() const { return m_downScale; }
    const RenderTargetRecord& GetUnused() const { return m_unused; }
    const RenderTargetRecord& GetBlur(uint32_t index) const { return m_blur[index]; }
    const RenderTargetRecord& GetChain(uint32_t index) const { return m_chain[index]; }

private:
    // The "Technique" list of a pass quad; the blur taps are computed anew for it.
    TechniqueList MakeTechniqueList();

    int32_t m_blurTaps = 0;
    RenderTargetRecord m_scene;
    RenderTargetRecord m_downScale;
    RenderTargetRecord m_unused;
    std::array<RenderTargetRecord, 2> m_blur;
    std::array<RenderTargetRecord, kChainCount> m_chain;
    PostProcessSampleTable m_offsets{64};
    PostProcessSampleTable m_weights{64};
};

NiSmartPointer(HDRBloomPostProcessEffect);
