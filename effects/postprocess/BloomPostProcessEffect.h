// The bloom: chosen scene objects (the glow inputs) are drawn in their glow form into a full-size
// glow target, shrunk and blurred through a chain of smaller targets, and the blurred glow is added
// onto the frame. The effect draws into the back buffer itself, so the world stays where the chain
// drew it. Only the effects manager's by-kind request makes one. Main thread only.
#pragma once

#include "effects/postprocess/GlowInputPostProcessEffect.h"
#include "effects/postprocess/PostProcessSampleTable.h"

#include <array>
#include <cstdint>

class BloomPostProcessEffect : public GlowInputPostProcessEffect
{
public:
    // Samples of the Gaussian 5 x 5 and of the bloom blur.
    static constexpr uint32_t kGaussSamples = 13;
    static constexpr uint32_t kBloomSamples = 15;

    BloomPostProcessEffect();
    ~BloomPostProcessEffect() override;

    // The base's, then the targets, the six passes and the debug quads; targets that cannot be
    // made are not reported.
    bool Initialize() override;
    // The back buffer: the world is drawn where the bloom adds its glow.
    NiRenderTargetGroup* GetRenderTarget() override;
    NiTexture* GetRenderTexture() override { return nullptr; }
    // Draws the glow inputs, runs the passes and adds the result onto the destination.
    void Render(NiCamera* camera, NiRenderTargetGroup* destination, NiTexture* destinationTexture) override;
    // Also into the "Tweaks" of the down-scale passes.
    void SetTweak(uint32_t index, float value) override;
    void ReleaseResources() override;
    void OnDeviceReset() override;
    void CreateDebugQuads() override;

    // The tables of the next pass, for the shader: sixteen (u, v) pairs and sixteen quadruples.
    // Each generator writes its samples and leaves the rest as they were.
    void SampleOffsetsDownScale4x4(uint32_t width, uint32_t height);
    void SampleOffsetsDownScale2x2(uint32_t width, uint32_t height);
    void SampleOffsetsGaussBlur5x5(uint32_t width, uint32_t height);
    // The bloom blur's 15 offsets along one axis and their weights.
    void SampleOffsetsBloom(uint32_t size, float* offsets);
    const PostProcessSampleTable& GetSampleOffsets() const { return m_offsets; }
    const PostProcessSampleTable& GetSampleWeights() const { return m_weights; }

    // The records by role: T1 (final pass source, never made), T2 (glow), T3, T4, T5, then A0, A1,
    // A2 (the bloom blurs, A0 the last).
    enum Record : uint32_t
    {
        kT1,
        kT2,
        kT3,
        kT4,
        kT5,
        kA0,
        kA1,
        kA2,
        kRecordCount
    };
    const RenderTargetRecord& GetRecord(Record record) const { return m_records[record]; }

private:
    // The glow inputs into T2, dropping those nothing else holds.
    void DrawGlowPass(NiCamera* camera);
    void DrawGlowInput(NiCamera* camera, const BloomObjectInfo& info);
    // The "Technique" list of a pass quad.
    TechniqueList MakeTechniqueList() const;
    // Writes the 15 bloom offsets along one axis into the offset pairs.
    void WriteBloomOffsets(uint32_t size, bool vertical);

    std::array<RenderTargetRecord, kRecordCount> m_records;
    PostProcessSampleTable m_offsets{32};
    PostProcessSampleTable m_weights{64};
};

NiSmartPointer(BloomPostProcessEffect);
