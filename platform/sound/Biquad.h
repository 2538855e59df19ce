// A second-order filter of two channels with the low-pass, high-pass and peaking forms of the
// audio EQ cookbook (Robert Bristow-Johnson), run in direct form I, whose feedback waits on one
// multiply-add a sample.
#pragma once

#include <cstdint>

namespace plat::sound
{

class Biquad
{
public:
    struct Coefficients
    {
        float b0;
        float b1;
        float b2;
        float a1;
        float a2;
    };

    // Cutoff and centre in hertz, clamped into the band the rate can hold.
    void SetLowPass(float cutoff, float q, float rate);
    void SetHighPass(float cutoff, float q, float rate);
    void SetPeaking(float centre, float q, float gainDecibels, float rate);
    // Passes the signal unchanged.
    void SetIdentity();
    void Reset();
    Coefficients GetCoefficients() const { return {m_b0, m_b1, m_b2, m_a1, m_a2}; }

    // Filters interleaved stereo frames in place, blending `mix` of the filtered signal with the
    // rest of the unfiltered signal.
    void ProcessStereo(float* stereo, uint32_t frames, float mix);

    float Process(int channel, float x)
    {
        State& s = m_state[channel];
        const float y = ((m_b0 * x + m_b1 * s.x1) + (m_b2 * s.x2 - m_a2 * s.y2)) - m_a1 * s.y1;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    }

private:
    struct State
    {
        float x1 = 0.0f;
        float x2 = 0.0f;
        float y1 = 0.0f;
        float y2 = 0.0f;
    };

    void SetNormalised(double b0, double b1, double b2, double a0, double a1, double a2);

    float m_b0 = 1.0f;
    float m_b1 = 0.0f;
    float m_b2 = 0.0f;
    float m_a1 = 0.0f;
    float m_a2 = 0.0f;
    State m_state[2];
};

} // namespace plat::sound
