// Pan law and 3-D attenuation of the mixer's voices.
#include "platform/sound/SpatialPlacement.h"

#include <algorithm>
#include <cmath>

namespace plat::sound
{
namespace
{

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

StereoGains PanLevels(float volume, float pan)
{
    const float p = std::isnan(pan) ? 0.5f : std::clamp(pan, 0.0f, 1.0f);
    return {volume * std::min(1.0f, 2.0f * (1.0f - p)), volume * std::min(1.0f, 2.0f * p)};
}

StereoGains PlaceSource(const SourcePlacement& source, const ListenerPlacement& listener, float rolloff)
{
    const Vector3 offset{source.position.x - listener.position.x, source.position.y - listener.position.y,
                         source.position.z - listener.position.z};
    const float distance = std::sqrt(Dot(offset, offset));
    const float minDistance = std::max(source.minDistance, 1.0e-3f);
    const float maxDistance = std::max(source.maxDistance, minDistance);
    if (source.silentBeyondMax && distance > maxDistance)
    {
        return {};
    }
    float gain = 1.0f;
    if (distance > minDistance)
    {
        const float d = std::min(distance, maxDistance);
        gain = minDistance / (minDistance + std::max(rolloff, 0.0f) * (d - minDistance));
    }
    float pan = 0.5f;
    const Vector3 right = Cross(listener.up, listener.forward);
    const float rightLength = std::sqrt(Dot(right, right));
    if (distance > 1.0e-6f && rightLength > 1.0e-6f)
    {
        pan = 0.5f + 0.5f * std::clamp(Dot(offset, right) / (distance * rightLength), -1.0f, 1.0f);
    }
    return PanLevels(gain, pan);
}

} // namespace plat::sound
