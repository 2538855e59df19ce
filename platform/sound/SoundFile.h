// A sound file decoded with libsndfile through its virtual I/O, from an image in memory or from
// a file read through the caller's file callbacks. Only WAV (PCM and ADPCM), MP3, Ogg/Vorbis and
// FLAC are taken, recognised by their first bytes before libsndfile sees them; every read stays
// inside the image or the file.
#pragma once

#include "platform/sound/SoundCalls.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct sf_private_tag;

namespace plat::sound
{

struct FileCallbacks
{
    FileOpenCallback open = nullptr;
    FileCloseCallback close = nullptr;
    FileSeekCallback seek = nullptr;
    FileReadCallback read = nullptr;
    FileSpareCallback spare = nullptr;

    bool Usable() const { return open != nullptr && seek != nullptr && read != nullptr; }
};

// 8-bit unsigned or 16-bit signed little-endian PCM frames lying in an image.
struct InPlacePcm
{
    const uint8_t* data = nullptr;
    int64_t frames = 0;
    int32_t channels = 0;
    int32_t bytesPerSample = 0;
};

class SoundFile
{
public:
    static constexpr size_t kMaxImageBytes = size_t{256} << 20;

    // Null for an unreadable image or one over kMaxImageBytes.
    static std::unique_ptr<SoundFile> OpenImage(const uint8_t* image, size_t size);
    // Null when the file cannot be opened or read.
    static std::unique_ptr<SoundFile> OpenStream(const FileCallbacks& callbacks, const char* name);
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    int32_t Rate() const { return m_rate; }
    // Channels delivered by Read: the file's, at most two (a wider file gives its first two).
    int32_t Channels() const { return m_channels; }
    int64_t Frames() const { return m_frames; }

    // For an image of 8-bit or 16-bit PCM in WAV: where its samples lie, to play them in place.
    bool FindInPlacePcm(InPlacePcm& pcm) const;
    // Decodes up to `frames` frames of Channels() floats; 0 at the end or on an error.
    uint32_t Read(float* out, uint32_t frames);
    bool Seek(int64_t frame);

    class ByteSource;

private:
    SoundFile(std::unique_ptr<ByteSource> source, sf_private_tag* file, int32_t rate, int32_t fileChannels,
              int64_t frames, int32_t format);
    static std::unique_ptr<SoundFile> Open(std::unique_ptr<ByteSource> source);

    std::unique_ptr<ByteSource> m_source;
    sf_private_tag* m_file;
    int32_t m_rate;
    int32_t m_fileChannels;
    int32_t m_channels;
    int64_t m_frames;
    int32_t m_format;
    const uint8_t* m_image = nullptr; // the image of a file opened from memory
    size_t m_imageSize = 0;
    std::vector<float> m_wide; // frames of a file of more than two channels
};

} // namespace plat::sound
