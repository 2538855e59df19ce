// The volume ramp's value and the audio clock.
#include "audio/system/VolumeRamp.h"

#include "core/threads/Timer.h"

float VolumeRamp::ValueAt(uint32_t nowMs) const
{
    if (nowMs <= startMs)
    {
        return from;
    }
    if (nowMs >= endMs)
    {
        return to;
    }
    const float share = static_cast<float>(nowMs - startMs) / static_cast<float>(endMs - startMs);
    return from + share * (to - from);
}

namespace CorvAudio
{
uint32_t AudioTimeMs()
{
    return static_cast<uint32_t>(GetTimeMs());
}
} // namespace CorvAudio
