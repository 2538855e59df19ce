// Coefficients of the mixer's second-order filters.
#include "platform/sound/Biquad.h"

#include <algorithm>
#include <cmath>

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
