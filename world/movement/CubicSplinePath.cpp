// Natural cubic spline coefficients (second derivative 0 at both ends) and their evaluation.
#include "world/movement/CubicSplinePath.h"

#include <algorithm>
#include <cmath>

namespace
{
// Second derivatives of the natural spline through the values, unit spacing.
std::vector<float> SecondDerivatives(const std::vector<float>& p)
{
    const size_t n = p.size();
    std::vector<float> m(n, 0.0f);
    if (n < 3)
    {
        return m;
    }
    // Thomas algorithm on M[i-1] + 4 M[i] + M[i+1] = 6 (p[i+1] - 2 p[i] + p[i-1]).
    std::vector<float> cPrime(n, 0.0f);
    std::vector<float> dPrime(n, 0.0f);
    for (size_t i = 1; i + 1 < n; ++i)
    {
        const float rhs = 6.0f * (p[i + 1] - 2.0f * p[i] + p[i - 1]);
        const float denominator = 4.0f - (i > 1 ? cPrime[i - 1] : 0.0f);
        cPrime[i] = 1.0f / denominator;
        dPrime[i] = (rhs - (i > 1 ? dPrime[i - 1] : 0.0f)) / denominator;
    }
    for (size_t i = n - 2; i > 0; --i)
    {
        m[i] = dPrime[i] - cPrime[i] * m[i + 1];
    }
    return m;
}
} // namespace

CubicSplinePath::CubicSplinePath(const std::vector<NiPoint3>& points)
{
    if (points.size() < 3)
    {
        return;
    }
    const size_t n = points.size();
    m_segments.resize(n - 1);
    const auto fill = [&](float NiPoint3::*field, Cubic Segment::*target)
    {
        std::vector<float> p;
        p.reserve(n);
        for (const NiPoint3& point : points)
        {
            p.push_back(point.*field);
        }
        const std::vector<float> m = SecondDerivatives(p);
        for (size_t i = 0; i + 1 < n; ++i)
        {
            Cubic& cubic = m_segments[i].*target;
            cubic.a = p[i];
            cubic.b = p[i + 1] - p[i] - (2.0f * m[i] + m[i + 1]) / 6.0f;
            cubic.c = m[i] * 0.5f;
            cubic.d = (m[i + 1] - m[i]) / 6.0f;
        }
    };
    fill(&NiPoint3::x, &Segment::x);
    fill(&NiPoint3::y, &Segment::y);
    fill(&NiPoint3::z, &Segment::z);
}

NiPoint3 CubicSplinePath::Evaluate(float t) const
{
    if (m_segments.empty())
    {
        return NiPoint3(0.0f, 0.0f, 0.0f);
    }
    t = std::clamp(t, 0.0f, 1.0f);
    const float n = static_cast<float>(m_segments.size());
    if (t >= 1.0f)
    {
        const Segment& last = m_segments.back();
        return NiPoint3(last.x.At(1.0f), last.y.At(1.0f), last.z.At(1.0f));
    }
    const float scaled = n * t;
    const size_t index = std::min(static_cast<size_t>(std::floor(scaled)), m_segments.size() - 1);
    const float u = scaled - static_cast<float>(index);
    const Segment& segment = m_segments[index];
    return NiPoint3(segment.x.At(u), segment.y.At(u), segment.z.At(u));
}
