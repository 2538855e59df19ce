// One processing stage of a voice: a stereo delay line, a low-pass or high-pass filter, or the
// parametric equaliser with its compressor, with the stage properties that set them. Property
// changes run on the caller's thread under the output lock; Process runs in the mixer and
// neither allocates nor waits.
#pragma once

#include "platform/sound/Biquad.h"

#include <cstdint>
#include <vector>

namespace plat::sound
{

class FilterProvider;

class VoiceStage
{
public:
    // Delay buffers hold at most this long a delay.
    static constexpr float kLongestDelayMs = 5000.0f;
    static constexpr float kDefaultMaxDelayMs = 300.0f;

    const FilterProvider* Provider() const { return m_provider; }
    bool Active() const { return m_provider != nullptr; }

    // Samples (per channel) a delay buffer needs for a longest delay at the rate.
    static uint32_t DelayBufferFrames(float maxDelayMs, uint32_t rate);
    // Starts the provider's processing from its defaults (the same provider keeps its state).
    // A delay takes `delayBuffer` (zeroed, two channels of DelayBufferFrames for the default
    // longest delay; empty for the other kinds), which receives the old buffer in return, so that
    // the caller frees it outside the output lock.
    void Install(const FilterProvider* provider, uint32_t rate, std::vector<float>& delayBuffer);
    void Clear();

    // A property of the installed provider: answers false for an unknown name. A new "Max Delay
    // Time" takes `delayBuffer` (zeroed and sized for it by the caller) in the same way.
    bool Property(const char* name, float* before, const float* value, float* after,
                  std::vector<float>& delayBuffer);
    // True when setting this property needs a buffer of DelayBufferFrames(value).
    bool NeedsDelayBuffer(const char* name) const;

    void Process(float* stereo, uint32_t frames);

private:
    void UpdateFilter();
    void ProcessDelay(float* stereo, uint32_t frames);
    void ProcessFilter(float* stereo, uint32_t frames);
    void ProcessEqualiser(float* stereo, uint32_t frames);

    const FilterProvider* m_provider = nullptr;
    float m_rate = 48000.0f;
    float m_mix = 1.0f;
    // Delay: times in milliseconds.
    float m_maxDelayMs = kDefaultMaxDelayMs;
    float m_delayMs[2] = {100.0f, 100.0f};
    float m_feedforward = 0.5f;
    float m_feedback = 0.0f;
    std::vector<float> m_delayLine; // two channels, interleaved
    uint32_t m_delayFrames = 0;
    uint32_t m_delayWrite = 0;
    // Filters.
    float m_cutoff = 1000.0f;
    float m_centre = 1000.0f;
    float m_q = 0.7071068f;
    float m_gainDecibels = 0.0f;
    Biquad m_biquad;
    // Compressor: off at a ratio of 1 or below.
    float m_ratio = 1.0f;
    float m_envelope = 0.0f;
    float m_attack = 0.0f;
    float m_release = 0.0f;
};

} // namespace plat::sound
