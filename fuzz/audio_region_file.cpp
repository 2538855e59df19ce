// Fuzzes the region file reader on any text, as zone and as dynamic file: every region has a
// number from its section, its counts match its lists, and its sounds stay within their ranges.
#include "audio/regions/RegionFile.h"
#include "audio/regions/SoundRegion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* const text = reinterpret_cast<const char*>(data);
    for (const CorvAudio::RegionFileKind kind :
         {CorvAudio::RegionFileKind::kZone, CorvAudio::RegionFileKind::kDynamic})
    {
        std::vector<SoundRegion> regions;
        CorvAudio::ParseRegionText(text, size, kind, regions);
        for (const SoundRegion& region : regions)
        {
            const int32_t number =
                kind == CorvAudio::RegionFileKind::kZone ? region.number : region.dynamicNumber;
            if (number < 0 || number >= 2000)
                __builtin_trap();
            if (region.soundCount != static_cast<int32_t>(region.sounds.size()) ||
                region.shapeCount != static_cast<int32_t>(region.shapes.size()))
                __builtin_trap();
            for (const RegionSound& sound : region.sounds)
            {
                if (sound.volumeMin < 0.0f || sound.volumeMin + sound.volumeRange > 1.0001f ||
                    sound.timeFrom < 0 || sound.timeTo > 2400)
                    __builtin_trap();
            }
        }
    }
    return 0;
}
