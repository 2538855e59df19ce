// The null output: drivers opened while it is selected mix without a device, and a test renders
// their mix on demand into a buffer. It can refuse formats, limit the voices and fail every
// decode, so that the callers' fall-backs can be exercised.
#pragma once

#include "platform/sound/SoundCalls.h"

#include <cstdint>
#include <vector>

namespace plat::sound
{

// A driver format; 0 in a field of a refused format matches any value.
struct OutputFormat
{
    uint32_t rate = 0;
    int32_t bits = 0;
    int32_t channelSpec = 0;
};

struct NullOutputFaults
{
    std::vector<OutputFormat> refused;
    // Sample and stream voices a driver gives at most.
    uint32_t voiceLimit = 64;
    // Every image and stream is refused as unreadable.
    bool decoderFails = false;
};

// Drivers opened from now on use the null output with these faults (until UseDeviceOutput).
void UseNullOutput(const NullOutputFaults& faults = {});
// Drivers opened from now on play through SDL2.
void UseDeviceOutput();

// Mixes the next frames of a null driver into `out` (interleaved, the driver's channel count),
// with the decoding of compressed voices brought up to date first, so that the result does not
// depend on timing. False for a driver of the device output.
bool RenderNullOutput(DriverHandle driver, float* out, uint32_t frames);

struct DriverFormat
{
    uint32_t rate = 0;
    int32_t bits = 0;
    int32_t channels = 0;
    bool null = false;
};

DriverFormat GetDriverFormat(DriverHandle driver);

} // namespace plat::sound
