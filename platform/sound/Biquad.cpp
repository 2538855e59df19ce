// Coefficients of the mixer's second-order filters.
#include "platform/sound/Biquad.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::sound
{
namespace
{

constexpr double kPi = 3.14159265358979323846;

struct Angle
{
    double cosine;
    double alpha;
};

Angle AngleOf(float frequency, float q, float rate)
{
    const double nyquistShare = 0.49 * static_cast<double>(rate);
    const double f = std::clamp(static_cast<double>(frequency), 10.0, nyquistShare);
    const double w0 = 2.0 * kPi * f / static_cast<double>(rate);
    const double safeQ = std::max(0.05, static_cast<double>(q));
    return {std::cos(w0), std::sin(w0) / (2.0 * safeQ)};
}

} // namespace

void Biquad::SetLowPass(float cutoff, float q, float rate)
{
    const Angle a = AngleOf(cutoff, q, rate);
    SetNormalised((1.0 - a.cosine) / 2.0, 1.0 - a.cosine, (1.0 - a.cosine) / 2.0, 1.0 + a.alpha,
                  -2.0 * a.cosine, 1.0 - a.alpha);
}

void Biquad::SetHighPass(float cutoff, float q, float rate)
{
    const Angle a = AngleOf(cutoff, q, rate);
    SetNormalised((1.0 + a.cosine) / 2.0, -(1.0 + a.cosine), (1.0 + a.cosine) / 2.0, 1.0 + a.alpha,
                  -2.0 * a.cosine, 1.0 - a.alpha);
}

void Biquad::SetPeaking(float centre, float q, float gainDecibels, float rate)
{
    const Angle a = AngleOf(centre, q, rate);
    const double amplitude = std::pow(10.0, static_cast<double>(gainDecibels) / 40.0);
    SetNormalised(1.0 + a.alpha * amplitude, -2.0 * a.cosine, 1.0 - a.alpha * amplitude,
                  1.0 + a.alpha / amplitude, -2.0 * a.cosine, 1.0 - a.alpha / amplitude);
}

void Biquad::SetIdentity()
{
    SetNormalised(1.0, 0.0, 0.0, 1.0, 0.0, 0.0);
}

void Biquad::ProcessStereo(float* stereo, uint32_t frames, float mix)
{
#if defined(__SSE2__)
    // Both sides in the two low lanes of one register: each frame is one pass through the
    // feedback instead of two, and the states stay in registers.
    const __m128 b0 = _mm_set1_ps(m_b0);
    const __m128 b1 = _mm_set1_ps(m_b1);
    const __m128 b2 = _mm_set1_ps(m_b2);
    const __m128 a1 = _mm_set1_ps(m_a1);
    const __m128 a2 = _mm_set1_ps(m_a2);
    const __m128 share = _mm_set1_ps(mix);
    __m128 x1 = _mm_setr_ps(m_state[0].x1, m_state[1].x1, 0.0f, 0.0f);
    __m128 x2 = _mm_setr_ps(m_state[0].x2, m_state[1].x2, 0.0f, 0.0f);
    __m128 y1 = _mm_setr_ps(m_state[0].y1, m_state[1].y1, 0.0f, 0.0f);
    __m128 y2 = _mm_setr_ps(m_state[0].y2, m_state[1].y2, 0.0f, 0.0f);
    for (uint32_t n = 0; n < frames; ++n)
    {
        __m64* frame = reinterpret_cast<__m64*>(stereo + 2 * n);
        const __m128 x = _mm_loadl_pi(_mm_setzero_ps(), frame);
        const __m128 feedforward = _mm_add_ps(_mm_add_ps(_mm_mul_ps(b0, x), _mm_mul_ps(b1, x1)),
                                              _mm_sub_ps(_mm_mul_ps(b2, x2), _mm_mul_ps(a2, y2)));
        const __m128 y = _mm_sub_ps(feedforward, _mm_mul_ps(a1, y1));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        _mm_storel_pi(frame, _mm_add_ps(x, _mm_mul_ps(share, _mm_sub_ps(y, x))));
    }
    float lanes[4][4];
    _mm_storeu_ps(lanes[0], x1);
    _mm_storeu_ps(lanes[1], x2);
    _mm_storeu_ps(lanes[2], y1);
    _mm_storeu_ps(lanes[3], y2);
    for (int c = 0; c < 2; ++c)
    {
        m_state[c] = State{lanes[0][c], lanes[1][c], lanes[2][c], lanes[3][c]};
    }
#else
    for (uint32_t n = 0; n < frames; ++n)
    {
        for (int c = 0; c < 2; ++c)
        {
            const float x = stereo[2 * n + c];
            stereo[2 * n + c] = x + mix * (Process(c, x) - x);
        }
    }
#endif
}

void Biquad::Reset()
{
    m_state[0] = State{};
    m_state[1] = State{};
}

void Biquad::SetNormalised(double b0, double b1, double b2, double a0, double a1, double a2)
{
    m_b0 = static_cast<float>(b0 / a0);
    m_b1 = static_cast<float>(b1 / a0);
    m_b2 = static_cast<float>(b2 / a0);
    m_a1 = static_cast<float>(a1 / a0);
    m_a2 = static_cast<float>(a2 / a0);
}

} // namespace plat::sound
