// A second-order filter of two channels with the low-pass, high-pass and peaking forms of the
// audio EQ cookbook (Robert Bristow-Johnson), run in transposed direct form II.
#pragma once

namespace plat::sound
{

class Biquad
{
public:
    // Cutoff and centre in hertz, clamped into the band the rate can hold.
    void SetLowPass(float cutoff, float q, float rate);
    void SetHighPass(float cutoff, float q, float rate);
    void SetPeaking(float centre, float q, float gainDecibels, float rate);
    // Passes the signal unchanged.
    void SetIdentity();
    void Reset();

    float Process(int channel, float x)
    {
        State& s = m_state[channel];
        const float y = m_b0 * x + s.z1;
        s.z1 = m_b1 * x - m_a1 * y + s.z2;
        s.z2 = m_b2 * x - m_a2 * y;
        return y;
    }

private:
    struct State
    {
        float z1 = 0.0f;
        float z2 = 0.0f;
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
