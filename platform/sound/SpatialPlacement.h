// The mixer's pan law and the 3-D placement of a voice: distance attenuation from world
// positions and a pan from the listener's right.
#pragma once

namespace plat::sound
{

struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct ListenerPlacement
{
    Vector3 position;
    Vector3 forward{0.0f, 0.0f, 1.0f};
    Vector3 up{0.0f, 1.0f, 0.0f};
};

struct SourcePlacement
{
    Vector3 position;
    float minDistance = 1.0f;
    float maxDistance = 1.0e30f;
    bool silentBeyondMax = true;
};

struct StereoGains
{
    float left = 0.0f;
    float right = 0.0f;
};

// Left = volume × min(1, 2(1 − pan)), right = volume × min(1, 2 pan); pan clamped to 0..1.
StereoGains PanLevels(float volume, float pan);

// Gain 1 within the minimum distance, min / (min + rolloff × (d − min)) up to the maximum, 0
// beyond it (or the gain at the maximum when not silent there), panned by how far the source lies
// along the listener's right (up × forward); centred when the listener's axes give no right.
StereoGains PlaceSource(const SourcePlacement& source, const ListenerPlacement& listener, float rolloff);

} // namespace plat::sound
