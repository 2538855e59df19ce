// A linear fade of a value between two times in milliseconds, used by the sounds and the sound
// system's master volume; and the clock they read.
#pragma once

#include <cstdint>

struct VolumeRamp
{
    float from = 0.0f;
    float to = 0.0f;
    uint32_t startMs = 0;
    uint32_t endMs = 0;

    // `from` until the start, `to` from the end on, linear between; times are unsigned 32-bit
    // clock values.
    float ValueAt(uint32_t nowMs) const;
    void Clear() { *this = VolumeRamp{}; }
};

namespace CorvAudio
{
// The process clock in milliseconds (GetTimeMs), cut to 32 bits as every audio time is.
uint32_t AudioTimeMs();
} // namespace CorvAudio
