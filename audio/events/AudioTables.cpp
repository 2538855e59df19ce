// Parsing of the sound and music tables through the bounded line reader.
#include "audio/events/AudioTables.h"

#include "files/fs/TextBuffer.h"
#include "files/fs/TextLineReader.h"

#include <climits>

namespace CorvAudio
{
namespace
{

constexpr int kHeaderLines = 1;

// Calls read (reader, number, name) for each line after the header.
template <typename Read> void ForEachTableLine(const char* text, size_t size, Read read)
{
    if (text == nullptr || size == 0 || size > INT32_MAX)
    {
        return;
    }
    TextBuffer buffer(text, static_cast<int32_t>(size));
    TextLineReader reader(&buffer, kHeaderLines);
    while (reader.NextLine())
    {
        const int32_t number = reader.ReadInt(0);
        char name[kMaxTableFileName + 1] = {};
        reader.ReadField(name, sizeof name);
        read(reader, number, std::string(name));
    }
}

} // namespace

void ParseSoundTable(const char* text, size_t size, SoundTable& table)
{
    ForEachTableLine(text, size,
                     [&table](TextLineReader&, int32_t number, std::string name) {
                         table[number] = SoundTableRecord{std::move(name), 0};
                     });
}

void ParseMusicTable(const char* text, size_t size, MusicTable& table)
{
    ForEachTableLine(text, size,
                     [&table](TextLineReader& reader, int32_t number, std::string name)
                     {
                         const bool loop = reader.ReadInt(0) != 0;
                         table[number] = MusicTableRecord{std::move(name), loop};
                     });
}

} // namespace CorvAudio
