// Conversions of the float mix to the integer samples of the outputs and the capture file.
#pragma once

#include <cmath>
#include <cstdint>

namespace plat::sound
{

inline int16_t FloatToS16(float value)
{
    const float clamped = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<int16_t>(std::lrintf(clamped * 32767.0f));
}

inline uint8_t FloatToU8(float value)
{
    const float clamped = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<uint8_t>(std::lrintf(clamped * 127.0f) + 128);
}

} // namespace plat::sound
