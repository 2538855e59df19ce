// Directions, distances, chunk keys, the view rotation, splines and DXT1 blocks.
#include "core/geometry/GeometryFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
int Sign(float v)
{
    return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
}

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegreesPerRadian = 57.2957763671875f;
} // namespace

int DirectionFromSigns(float x, float y)
{
    // Indexed by (sign of y + 1) * 3 + (sign of x + 1).
    static constexpr int kBySigns[9] = {7, 0, 1, 6, kDirectionNone, 2, 5, 4, 3};
    return kBySigns[(Sign(y) + 1) * 3 + (Sign(x) + 1)];
}

int DirectionFromDegrees(float angle)
{
    if (!std::isfinite(angle))
        return kDirectionNone;
    if (angle < 0.0f || angle > 360.0f)
    {
        angle = std::fmod(angle, 360.0f);
        if (angle < 0.0f)
            angle += 360.0f;
    }

    if ((angle >= 337.5f && angle <= 360.0f) || (angle >= 0.0f && angle < 22.5f))
        return 4;
    if (angle < 67.5f)
        return 3;
    if (angle < 112.5f)
        return 2;
    if (angle < 157.5f)
        return 1;
    if (angle < 202.5f)
        return 0;
    if (angle < 247.5f)
        return 7;
    if (angle < 292.5f)
        return 6;
    if (angle < 337.5f)
        return 5;
    return kDirectionNone;
}

namespace
{
float VectorDegrees(const float v[2])
{
    float radians = std::atan2(v[0], v[1]);
    if (radians < 0.0f)
        radians += 2.0f * kPi;
    return radians * kDegreesPerRadian;
}
} // namespace

int DirectionFromVector(const float v[2])
{
    return DirectionFromDegrees(VectorDegrees(v));
}

int DirectionFromVector45(const float v[2])
{
    return DirectionFromDegrees(VectorDegrees(v) + 45.0f);
}

uint32_t IntegerDistance(int x1, int y1, int x2, int y2)
{
    const int64_t dx = int64_t{x1} - x2;
    const int64_t dy = int64_t{y1} - y2;
    return static_cast<uint32_t>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
}

void UnpackChunkKey(uint32_t key, int& facet, int& x, int& y)
{
    facet = static_cast<int>((key >> 20) & 0xF);
    x = static_cast<int>((key >> 10) & 0x3FF) * 32;
    y = static_cast<int>(key & 0x3FF) * 32;
}

namespace
{
RotationMatrix3 RotationZ(float t)
{
    const float c = std::cos(t);
    const float s = std::sin(t);
    return {{{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}

RotationMatrix3 RotationX(float t)
{
    const float c = std::cos(t);
    const float s = std::sin(t);
    return {{{1.0f, 0.0f, 0.0f}, {0.0f, c, s}, {0.0f, -s, c}}};
}

RotationMatrix3 Multiply(const RotationMatrix3& a, const RotationMatrix3& b)
{
    RotationMatrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}
} // namespace

RotationMatrix3 ViewRotation()
{
    return Multiply(Multiply(RotationZ(kPi * 0.5f), RotationX(kPi * 0.25f - 0.001f)), RotationZ(0.05f));
}

namespace
{
// The natural cubic spline through values y[0..n] in Hermite form.
std::vector<CubicSegment> BuildAxis(const std::vector<float>& y)
{
    const size_t n = y.size() - 1;
    std::vector<float> gamma(n + 1);
    std::vector<float> delta(n + 1);
    std::vector<float> derivative(n + 1);

    gamma[0] = 0.5f;
    for (size_t i = 1; i < n; ++i)
        gamma[i] = 1.0f / (4.0f - gamma[i - 1]);
    gamma[n] = 1.0f / (2.0f - gamma[n - 1]);

    delta[0] = 3.0f * (y[1] - y[0]) * gamma[0];
    for (size_t i = 1; i < n; ++i)
        delta[i] = (3.0f * (y[i + 1] - y[i - 1]) - delta[i - 1]) * gamma[i];
    delta[n] = (3.0f * (y[n] - y[n - 1]) - delta[n - 1]) * gamma[n];

    derivative[n] = delta[n];
    for (size_t i = n; i-- > 0;)
        derivative[i] = delta[i] - gamma[i] * derivative[i + 1];

    std::vector<CubicSegment> segments(n);
    for (size_t i = 0; i < n; ++i)
    {
        CubicSegment& s = segments[i];
        s.a = y[i];
        s.b = derivative[i];
        s.c = 3.0f * (y[i + 1] - y[i]) - 2.0f * derivative[i] - derivative[i + 1];
        s.d = 2.0f * (y[i] - y[i + 1]) + derivative[i] + derivative[i + 1];
    }
    return segments;
}

float Evaluate(const CubicSegment& s, float u)
{
    return ((s.d * u + s.c) * u + s.b) * u + s.a;
}

float EndValue(const CubicSegment& s)
{
    return s.a + s.b + s.c + s.d;
}
} // namespace

SplineSet BuildSplines(const std::vector<SplinePoint>& points)
{
    SplineSet set;
    if (points.size() < 3)
        return set;

    std::vector<float> xs, ys, zs;
    xs.reserve(points.size());
    ys.reserve(points.size());
    zs.reserve(points.size());
    for (const SplinePoint& p : points)
    {
        xs.push_back(p.x);
        ys.push_back(p.y);
        zs.push_back(p.z);
    }
    set.x = BuildAxis(xs);
    set.y = BuildAxis(ys);
    set.z = BuildAxis(zs);
    return set;
}

SplinePoint EvaluateSplines(const SplineSet& set, float t)
{
    const size_t n = set.x.size();
    if (n == 0 || set.y.size() != n || set.z.size() != n)
        return {};

    // Parameters outside [0, 1] are held to the ends rather than indexing past the segments.
    const float scaled = static_cast<float>(n) * std::clamp(t, 0.0f, 1.0f);
    const size_t k = std::min(static_cast<size_t>(scaled), n);
    if (k == n)
        return {EndValue(set.x[n - 1]), EndValue(set.y[n - 1]), EndValue(set.z[n - 1])};

    const float u = scaled - static_cast<float>(k);
    return {Evaluate(set.x[k], u), Evaluate(set.y[k], u), Evaluate(set.z[k], u)};
}

namespace
{
struct Rgb
{
    int r, g, b;
};

uint16_t To565(const Rgb& c)
{
    return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

Rgb Expand565(uint16_t c)
{
    const int r = (c >> 11) & 0x1F;
    const int g = (c >> 5) & 0x3F;
    const int b = c & 0x1F;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

int DistanceSquared(const Rgb& a, const Rgb& b)
{
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

Rgb PixelRgb(const uint8_t* p)
{
    return {p[0], p[1], p[2]};
}
} // namespace

void EncodeDxt1Block(const uint8_t pixels[64], uint8_t block[8])
{
    // The distinct colours in the order they first appear, each pixel naming its own: painted
    // blocks hold few, and the widest pair of them is the first widest pair of pixels.
    Rgb colours[16];
    uint8_t colourOf[16];
    int distinct = 0;
    for (int i = 0; i < 16; ++i)
    {
        const Rgb p = PixelRgb(pixels + 4 * i);
        int k = 0;
        while (k < distinct && (colours[k].r != p.r || colours[k].g != p.g || colours[k].b != p.b))
            ++k;
        if (k == distinct)
            colours[distinct++] = p;
        colourOf[i] = static_cast<uint8_t>(k);
    }
    int first = 0;
    int second = 0;
    int widest = -1;
    for (int i = 0; i < distinct; ++i)
        for (int j = i + 1; j < distinct; ++j)
        {
            const int d = DistanceSquared(colours[i], colours[j]);
            if (d > widest)
            {
                widest = d;
                first = i;
                second = j;
            }
        }

    uint16_t c0 = To565(colours[first]);
    uint16_t c1 = To565(colours[second]);
    if (c1 > c0)
        std::swap(c0, c1);

    const Rgb e0 = Expand565(c0);
    const Rgb e1 = Expand565(c1);
    const Rgb palette[4] = {e0,
                            e1,
                            {(2 * e0.r + e1.r) / 3, (2 * e0.g + e1.g) / 3, (2 * e0.b + e1.b) / 3},
                            {(e0.r + 2 * e1.r) / 3, (e0.g + 2 * e1.g) / 3, (e0.b + 2 * e1.b) / 3}};

    uint32_t nearest[16];
    for (int k = 0; k < distinct; ++k)
    {
        uint32_t best = 0;
        int bestDistance = DistanceSquared(colours[k], palette[0]);
        for (uint32_t entry = 1; entry < 4; ++entry)
        {
            const int d = DistanceSquared(colours[k], palette[entry]);
            if (d < bestDistance)
            {
                bestDistance = d;
                best = entry;
            }
        }
        nearest[k] = best;
    }
    uint32_t indices = 0;
    for (int i = 0; i < 16; ++i)
        indices |= nearest[colourOf[i]] << (2 * i);

    block[0] = static_cast<uint8_t>(c0);
    block[1] = static_cast<uint8_t>(c0 >> 8);
    block[2] = static_cast<uint8_t>(c1);
    block[3] = static_cast<uint8_t>(c1 >> 8);
    for (int i = 0; i < 4; ++i)
        block[4 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

void DecodeDxt1Block(const uint8_t block[8], uint8_t pixels[64])
{
    const uint16_t c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
    const uint16_t c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
    const uint32_t indices = uint32_t{block[4]} | (uint32_t{block[5]} << 8) | (uint32_t{block[6]} << 16) |
                             (uint32_t{block[7]} << 24);

    const Rgb e0 = Expand565(c0);
    const Rgb e1 = Expand565(c1);
    uint8_t colors[4][4];
    auto set = [&colors](int k, const Rgb& c, uint8_t alpha)
    {
        colors[k][0] = static_cast<uint8_t>(c.r);
        colors[k][1] = static_cast<uint8_t>(c.g);
        colors[k][2] = static_cast<uint8_t>(c.b);
        colors[k][3] = alpha;
    };
    set(0, e0, 255);
    set(1, e1, 255);
    if (c0 > c1)
    {
        set(2, {(2 * e0.r + e1.r) / 3, (2 * e0.g + e1.g) / 3, (2 * e0.b + e1.b) / 3}, 255);
        set(3, {(e0.r + 2 * e1.r) / 3, (e0.g + 2 * e1.g) / 3, (e0.b + 2 * e1.b) / 3}, 255);
    }
    else
    {
        set(2, {(e0.r + e1.r) / 2, (e0.g + e1.g) / 2, (e0.b + e1.b) / 2}, 255);
        set(3, {0, 0, 0}, 0);
    }

    for (int i = 0; i < 16; ++i)
        std::memcpy(pixels + 4 * i, colors[(indices >> (2 * i)) & 3], 4);
}
