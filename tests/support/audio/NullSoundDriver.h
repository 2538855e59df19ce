// A started sound library with one null-output driver for a test's scope, and rendering of its
// mix into buffers.
#pragma once

#include "platform/sound/NullOutput.h"
#include "platform/sound/SoundCalls.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::test
{

class NullSoundDriver
{
public:
    explicit NullSoundDriver(uint32_t rate = 48000, int32_t channelSpec = 2,
                             const plat::sound::NullOutputFaults& faults = {})
    {
        plat::sound::AIL_startup();
        plat::sound::UseNullOutput(faults);
        m_driver = plat::sound::AIL_open_digital_driver(rate, 16, channelSpec, 0);
        m_channels = channelSpec == plat::sound::kChannelSpecMono ? 1 : 2;
    }
    ~NullSoundDriver()
    {
        plat::sound::AIL_close_digital_driver(m_driver);
        plat::sound::AIL_shutdown();
        plat::sound::UseDeviceOutput();
    }
    NullSoundDriver(const NullSoundDriver&) = delete;
    NullSoundDriver& operator=(const NullSoundDriver&) = delete;

    plat::sound::DriverHandle Get() const { return m_driver; }
    int Channels() const { return m_channels; }

    // The next frames of the mix, interleaved.
    std::vector<float> Render(uint32_t frames) const
    {
        std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(m_channels));
        plat::sound::RenderNullOutput(m_driver, out.data(), frames);
        return out;
    }

private:
    plat::sound::DriverHandle m_driver = nullptr;
    int m_channels = 2;
};

} // namespace qm::test
