// Fuzzes the sound and music tables' parsing on the same text, as the archives could hold it.
#include "audio/events/AudioTables.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* const text = reinterpret_cast<const char*>(data);
    CorvAudio::SoundTable sounds;
    CorvAudio::ParseSoundTable(text, size, sounds);
    CorvAudio::MusicTable music;
    CorvAudio::ParseMusicTable(text, size, music);
    for (const auto& [number, record] : sounds)
    {
        if (record.fileName.size() > CorvAudio::kMaxTableFileName || record.fileId != 0)
            __builtin_trap();
    }
    for (const auto& [number, record] : music)
    {
        if (record.fileName.size() > CorvAudio::kMaxTableFileName)
            __builtin_trap();
    }
    return 0;
}
