// Fuzzes the sound catalogue's reading of its cache file (written for absent source files). A
// cache it accepts must give a catalogue whose own cache reads back as the same bytes.
#include "audio/catalogue/AudioSystem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> cache;
    {
        CorvAudio::AudioSystem catalogue;
        if (!catalogue.InitFromCache(data, size, CorvAudio::CatalogueStamps{}))
            return 0;
        cache = catalogue.CacheBytes(CorvAudio::CatalogueStamps{});
    }
    CorvAudio::AudioSystem restored;
    if (!restored.InitFromCache(cache.data(), cache.size(), CorvAudio::CatalogueStamps{}) ||
        restored.CacheBytes(CorvAudio::CatalogueStamps{}) != cache)
        __builtin_trap();
    return 0;
}
