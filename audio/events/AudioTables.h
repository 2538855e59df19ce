// The two tables that name the game's sound effects and music tracks: comma-separated text with a
// header line, a number and a file name under "data/audio" per line, and for music a loop flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace CorvAudio
{

struct SoundTableRecord
{
    std::string fileName;
    // The sound-file id that holds the file: 0 not loaded yet, negative the load's failure code.
    int32_t fileId = 0;
};

struct MusicTableRecord
{
    std::string fileName;
    bool loop = false;
};

using SoundTable = std::map<int32_t, SoundTableRecord>;
using MusicTable = std::map<int32_t, MusicTableRecord>;

// File names are cut to this many characters.
constexpr size_t kMaxTableFileName = 254;

// Reads the lines after the header into the table: a number that does not parse is 0, a later
// line of a number replaces the earlier record (a replaced sound record starts unloaded).
void ParseSoundTable(const char* text, size_t size, SoundTable& table);
// As above, with the third field an integer whose non-zero value makes the track loop.
void ParseMusicTable(const char* text, size_t size, MusicTable& table);

} // namespace CorvAudio
