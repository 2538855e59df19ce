// The engine's colour value types: RGB and RGBA in floats.
#pragma once

class NiStream;

class NiColor
{
public:
    // Scene-file form: each float one 4-byte element.
    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;
    NiColor() = default;
    constexpr NiColor(float fr, float fg, float fb) : r(fr), g(fg), b(fb) {}
    bool operator==(const NiColor& c) const { return r == c.r && g == c.g && b == c.b; }
    bool operator!=(const NiColor& c) const { return !(*this == c); }

    // Components above 1 become 1; those below 0 are left alone.
    void Clamp();
    // When the largest component exceeds 1, all three are divided by it.
    void Scale();

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

class NiColorA
{
public:
    // Scene-file form: each float one 4-byte element.
    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;
    NiColorA() = default;
    constexpr NiColorA(float fr, float fg, float fb, float fa) : r(fr), g(fg), b(fb), a(fa) {}
    bool operator==(const NiColorA& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const NiColorA& c) const { return !(*this == c); }

    void Clamp();
    // RGB as NiColor::Scale; alpha above 1 becomes 1.
    void Scale();

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};
