// The engine's 3-D vector and 2-D point value types.
#pragma once

class NiStream;

#include <cstddef>

class NiPoint3
{
public:
    // Scene-file form: each float one 4-byte element.
    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;
    NiPoint3() = default;
    constexpr NiPoint3(float fx, float fy, float fz) : x(fx), y(fy), z(fz) {}

    NiPoint3 operator+(const NiPoint3& p) const { return {x + p.x, y + p.y, z + p.z}; }
    NiPoint3 operator-(const NiPoint3& p) const { return {x - p.x, y - p.y, z - p.z}; }
    NiPoint3 operator-() const { return {-x, -y, -z}; }
    NiPoint3 operator*(float s) const { return {x * s, y * s, z * s}; }
    NiPoint3 operator/(float s) const { return {x / s, y / s, z / s}; }
    // The dot product, as the engine writes it.
    float operator*(const NiPoint3& p) const { return x * p.x + y * p.y + z * p.z; }
    NiPoint3& operator+=(const NiPoint3& p)
    {
        x += p.x;
        y += p.y;
        z += p.z;
        return *this;
    }
    NiPoint3& operator-=(const NiPoint3& p)
    {
        x -= p.x;
        y -= p.y;
        z -= p.z;
        return *this;
    }
    NiPoint3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    bool operator==(const NiPoint3& p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const NiPoint3& p) const { return !(*this == p); }

    float Dot(const NiPoint3& p) const { return *this * p; }
    NiPoint3 Cross(const NiPoint3& p) const
    {
        return {y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x};
    }
    float SqrLength() const { return x * x + y * y + z * z; }
    float Length() const;

    // Divides by the length when it exceeds the epsilon, else becomes the zero vector;
    // returns the length.
    float Unitize();
    // a x b over its length; the zero vector when that length is not above the epsilon.
    static NiPoint3 UnitCross(const NiPoint3& a, const NiPoint3& b);
    // Normalises `count` vectors lying `stride` bytes apart, through the fast square root.
    static void UnitizeVectors(NiPoint3* vectors, unsigned int count, size_t stride);
    // out[i] += s * in[i]
    static void WeightedAdd(NiPoint3* out, const NiPoint3* in, unsigned int count, float s);
    // out[i] = s * out[i] + (1 - s) * in[i]
    static void Blend(NiPoint3* out, const NiPoint3* in, unsigned int count, float s);

    static const NiPoint3 ZERO;
    static const NiPoint3 UNIT_X;
    static const NiPoint3 UNIT_Y;
    static const NiPoint3 UNIT_Z;

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

inline NiPoint3 operator*(float s, const NiPoint3& p)
{
    return p * s;
}

class NiPoint2
{
public:
    // Scene-file form: each float one 4-byte element.
    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;
    NiPoint2() = default;
    constexpr NiPoint2(float fx, float fy) : x(fx), y(fy) {}
    bool operator==(const NiPoint2& p) const { return x == p.x && y == p.y; }

    float x = 0.0f;
    float y = 0.0f;
};
