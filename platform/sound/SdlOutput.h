// The SDL2 audio device of a driver: opened at the driver's rate with 8 or 16 bits and one or two
// channels (SDL converts for the device), its callback mixes the driver in float and converts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::sound
{

class MixDriver;

class SdlOutput
{
public:
    explicit SdlOutput(MixDriver& driver);
    // Stops the device, waiting for a running callback.
    ~SdlOutput();
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    // Starts SDL's audio and opens and starts the device; false with SDL's reason.
    bool Open(std::string& error);

private:
    static void Callback(void* user, uint8_t* stream, int length);
    void Fill(uint8_t* stream, int length);

    MixDriver& m_driver;
    uint32_t m_device = 0;
    bool m_audioStarted = false;
    std::vector<float> m_mix;
};

} // namespace plat::sound
