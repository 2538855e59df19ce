// Selection of the null output, its render on demand and the format query.
#include "platform/sound/NullOutput.h"

#include "platform/sound/MixDriver.h"
#include "platform/sound/SoundLibrary.h"

namespace plat::sound
{

void UseNullOutput(const NullOutputFaults& faults)
{
    SoundLibrary::Instance().UseNullOutput(faults);
}

void UseDeviceOutput()
{
    SoundLibrary::Instance().UseDeviceOutput();
}

bool RenderNullOutput(DriverHandle driver, float* out, uint32_t frames)
{
    if (driver == nullptr || out == nullptr || !driver->IsNull())
    {
        return false;
    }
    driver->Render(out, frames);
    return true;
}

DriverFormat GetDriverFormat(DriverHandle driver)
{
    if (driver == nullptr)
    {
        return {};
    }
    return {driver->Rate(), driver->Bits(), driver->Channels(), driver->IsNull()};
}

} // namespace plat::sound
