// A raw-device handler: it sees each device input before the action mapping and answers
// whether it used it.
#pragma once

#include <cstdint>

namespace input
{

struct RawDeviceInput
{
    int32_t deviceId = 0;
    int32_t values[4] = {0, 0, 0, 0};
    uint8_t pressed = 0;
    uint8_t isButton = 0;
    uint16_t code = 0;
};

class DeviceProcessorObj
{
public:
    virtual ~DeviceProcessorObj() = default;
    virtual bool HandleRawInput(const RawDeviceInput& input) = 0;
};

} // namespace input
