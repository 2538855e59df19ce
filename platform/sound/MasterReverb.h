// The driver's master reverb: a Schroeder-Moorer reverberator (a predelay, eight parallel comb
// filters with a low-pass in their feedback, four all-passes in series, per channel) set by its
// decay time, predelay and damping, and the room types as our presets of it. Its buffers are
// made once with the driver, so the mixer never allocates for it.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::sound
{

struct RoomPreset
{
    float time;     // seconds to decay by 60 dB
    float predelay; // seconds
    float damping;  // 0 to 1: how much faster the highs decay
};

class MasterReverb
{
public:
    static constexpr float kLongestPredelay = 0.5f;

    explicit MasterReverb(uint32_t rate);

    // The preset of a room type (0 to 25); type 0 for any other value.
    static const RoomPreset& Preset(int32_t roomType);

    // Time 0 (or below) turns the reverb off and clears its tail.
    void Set(float time, float predelay, float damping);
    bool Active() const { return m_time > 0.0f; }
    float Time() const { return m_time; }

    // Reads the stereo send and adds the reverb, scaled by `level`, into the stereo output.
    void Process(const float* send, float* out, uint32_t frames, float level);

private:
    static constexpr int kCombs = 8;
    static constexpr int kAllPasses = 4;

    struct Line
    {
        std::vector<float> samples;
        uint32_t position = 0;
    };

    struct Comb
    {
        Line line;
        float feedback = 0.0f;
        float store = 0.0f;
    };

    void Clear();

    float m_rate;
    float m_time = 0.0f;
    float m_damping = 0.0f;
    float m_inputGain = 0.0f;
    uint32_t m_predelayFrames = 0;
    Line m_predelay;
    Comb m_combs[2][kCombs];
    Line m_allPasses[2][kAllPasses];
};

} // namespace plat::sound
