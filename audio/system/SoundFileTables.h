// The records of the sound system's two tables: sound files (ids 1 to 25000), each with its
// loaded image and cache links, and streams (ids 1 to 100), which are only names.
#pragma once

#include <cstdint>
#include <memory>

namespace CorvAudio
{

constexpr int32_t kMaxSampleFiles = 25000;
constexpr int32_t kMaxStreams = 100;
constexpr size_t kSoundNameSize = 256; // 255 characters and the terminator

enum SampleFileState : int32_t
{
    kFileEmpty = 0,
    kFileLoading = 1,
    kFileLoaded = 2,
    kFileFailed = 3,
};

struct SoundFileRecord
{
    char fileName[kSoundNameSize] = {};
    int32_t state = kFileEmpty;
    // 4 + size bytes: the size as a little-endian 32-bit word, then the file's bytes.
    std::unique_ptr<uint8_t[]> buffer;
    int32_t size = 0;
    int32_t nativeRate = 0; // cached by the sample sounds; 0 = not yet
    int32_t useCount = 0;   // the load under way and each sound that plays the file
    int32_t newer = 0;      // idle list links (ids; 0 none)
    int32_t older = 0;
    uint32_t timeStamp = 0; // the cache stamp when the file became idle
    uint8_t isMp3 = 0;
    // The decoder refused the image: no play opens it again until the file is loaded anew (a
    // failed open can cost memory inside the system's decoder, and a sound may be played often).
    bool undecodable = false;
    // Advanced by every free, so that a use noted before it is not released after it.
    uint32_t generation = 1;

    // The file image behind the size word, or null.
    const uint8_t* Image() const { return buffer ? buffer.get() + 4 : nullptr; }
};

struct StreamRecord
{
    char streamName[kSoundNameSize] = {}; // empty: a free record
    uint8_t isMp3 = 0;
};

// Copies at most 255 characters of a name (none for null) into a record's name field.
void CopySoundName(char (&field)[kSoundNameSize], const char* name);
// Whether ".mp3" occurs anywhere in the name, in any letter case.
bool NameIsMp3(const char* name);

} // namespace CorvAudio
