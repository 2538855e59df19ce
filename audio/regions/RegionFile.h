// The region file format: INI sections "soundregionN" (zone files) or "Dynamic SoundRegionN"
// (dynamic files) with their keys, sound lines, shape lines (with the pivot rule) and model
// bindings. Reads are bounded; missing sections, keys and lines that fail are skipped.
#pragma once

#include <cstddef>
#include <vector>

class SoundRegion;

namespace CorvAudio
{

enum class RegionFileKind
{
    kZone,
    kDynamic,
};

// Appends the regions of the text. Zone files keep the sound names unresolved; dynamic files
// resolve them in the catalogue at once and drop the sounds it does not know.
void ParseRegionText(const char* text, size_t size, RegionFileKind kind, std::vector<SoundRegion>& out);
// The same over a file of the archives; a file that cannot be opened adds nothing.
void ParseRegionFile(const char* path, RegionFileKind kind, std::vector<SoundRegion>& out);

} // namespace CorvAudio
