// Fuzz target: the speaker-configuration setting text, parsed from arbitrary bytes; a text that
// names a configuration must give back a name that parses to the same value.
#include "audio/system/SoundSystem.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int32_t parsed = CorvAudio::SoundSystem::ParseSpeakerConfig(text.c_str());
    if (parsed != 0 && CorvAudio::SoundSystem::ParseSpeakerConfig(
                           CorvAudio::SoundSystem::SpeakerConfigName(parsed)) != parsed)
        std::abort();
    return 0;
}
