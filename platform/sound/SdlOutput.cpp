// Playback of a driver's mix through an SDL2 audio device.
#include "platform/sound/SdlOutput.h"

#include "platform/sound/MixDriver.h"
#include "platform/sound/SampleConvert.h"

#include <SDL2/SDL.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace plat::sound
{
namespace
{

void IgnoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                     const char* /*format*/, ...)
{
}

// On a machine without a sound card the ALSA library, which SDL tries first, prints a hundred
// lines of configuration errors while it fails; the failure itself comes back through SDL's
// error text. Its error handler is replaced (once, when the library is there) so the start stays
// readable.
void QuietAlsaErrors()
{
    static const bool quiet = []
    {
        void* const alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (alsa == nullptr)
            return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        const auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        // The library stays loaded: its handler must outlive every later use of it.
        return set != nullptr && set(&IgnoreAlsaError) == 0;
    }();
    (void)quiet;
}

} // namespace

SdlOutput::SdlOutput(MixDriver& driver)
    : m_driver(driver),
      m_mix(static_cast<size_t>(MixDriver::kBlockFrames) * static_cast<size_t>(driver.Channels()))
{
}

SdlOutput::~SdlOutput()
{
    if (m_device != 0)
    {
        SDL_CloseAudioDevice(m_device);
    }
    if (m_audioStarted)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SdlOutput::Open(std::string& error)
{
    QuietAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        error = SDL_GetError();
        return false;
    }
    m_audioStarted = true;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(m_driver.Rate());
    wanted.format = m_driver.Bits() == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(m_driver.Channels());
    // About 20 ms a buffer.
    Uint16 samples = 256;
    while (samples < 4096 && samples * 50u < m_driver.Rate())
    {
        samples = static_cast<Uint16>(samples * 2);
    }
    wanted.samples = samples;
    wanted.callback = &SdlOutput::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_device == 0)
    {
        error = SDL_GetError();
        return false;
    }
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlOutput::Callback(void* user, uint8_t* stream, int length)
{
    static_cast<SdlOutput*>(user)->Fill(stream, length);
}

void SdlOutput::Fill(uint8_t* stream, int length)
{
    const int32_t channels = m_driver.Channels();
    const bool eightBits = m_driver.Bits() == 8;
    const size_t frameBytes = static_cast<size_t>(channels) * (eightBits ? 1 : 2);
    size_t frames = static_cast<size_t>(length) / frameBytes;
    uint8_t* to = stream;
    while (frames > 0)
    {
        const uint32_t block = static_cast<uint32_t>(std::min<size_t>(frames, MixDriver::kBlockFrames));
        m_driver.Mix(m_mix.data(), block);
        const size_t samples = static_cast<size_t>(block) * static_cast<size_t>(channels);
        if (eightBits)
        {
            for (size_t i = 0; i < samples; ++i)
            {
                to[i] = FloatToU8(m_mix[i]);
            }
        }
        else
        {
            for (size_t i = 0; i < samples; ++i)
            {
                const int16_t value = FloatToS16(m_mix[i]);
                std::memcpy(to + 2 * i, &value, sizeof(value));
            }
        }
        to += samples * (eightBits ? 1 : 2);
        frames -= block;
    }
    std::memset(to, eightBits ? 128 : 0, static_cast<size_t>(stream + length - to));
}

} // namespace plat::sound
