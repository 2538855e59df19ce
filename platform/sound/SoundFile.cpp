// Decoding of sound files from memory images and through file callbacks.
#include "platform/sound/SoundFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace plat::sound
{

// The bytes libsndfile reads: an image or a file behind the callbacks. Positions may pass the
// end (reads there give nothing) but never go below 0.
class SoundFile::ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual sf_count_t Read(void* to, sf_count_t count) = 0;
    virtual sf_count_t MoveTo(sf_count_t position) = 0;

    sf_count_t Length() const { return m_length; }
    sf_count_t Position() const { return m_position; }

    sf_count_t Seek(sf_count_t offset, int whence)
    {
        const sf_count_t base = whence == SEEK_CUR ? m_position : (whence == SEEK_END ? m_length : 0);
        if ((offset < 0 && base + offset < 0) || whence < SEEK_SET || whence > SEEK_END)
        {
            return -1;
        }
        return MoveTo(base + offset);
    }

    // Bytes left from the position, at most `count`.
    sf_count_t Available(sf_count_t count) const
    {
        const sf_count_t left = m_position < m_length ? m_length - m_position : 0;
        return std::min(std::max<sf_count_t>(count, 0), left);
    }

protected:
    sf_count_t m_length = 0;
    sf_count_t m_position = 0;
};

namespace
{

class MemoryBytes : public SoundFile::ByteSource
{
public:
    MemoryBytes(const uint8_t* data, size_t size) : m_data(data) { m_length = static_cast<sf_count_t>(size); }

    sf_count_t Read(void* to, sf_count_t count) override
    {
        const sf_count_t take = Available(count);
        if (take > 0)
        {
            std::memcpy(to, m_data + m_position, static_cast<size_t>(take));
            m_position += take;
        }
        return take;
    }

    sf_count_t MoveTo(sf_count_t position) override
    {
        m_position = position;
        return m_position;
    }

private:
    const uint8_t* m_data;
};

class CallbackBytes : public SoundFile::ByteSource
{
public:
    CallbackBytes(const FileCallbacks& callbacks, uint32_t handle) : m_callbacks(callbacks), m_handle(handle)
    {
        const int32_t end = m_callbacks.seek(m_handle, 0, kFileSeekEnd);
        m_length = std::max<sf_count_t>(end, 0);
        m_position = std::max<sf_count_t>(m_callbacks.seek(m_handle, 0, kFileSeekBegin), 0);
    }

    ~CallbackBytes() override
    {
        if (m_callbacks.close != nullptr)
        {
            m_callbacks.close(m_handle);
        }
    }

    // A read is never asked past the end, so the callback is not left to judge a short file.
    sf_count_t Read(void* to, sf_count_t count) override
    {
        sf_count_t done = 0;
        sf_count_t left = Available(count);
        while (left > 0)
        {
            const uint32_t ask = static_cast<uint32_t>(std::min<sf_count_t>(left, 1 << 20));
            const uint32_t got = m_callbacks.read(m_handle, static_cast<uint8_t*>(to) + done, ask);
            if (got == 0 || got > ask)
            {
                break;
            }
            done += got;
            left -= got;
            m_position += got;
        }
        return done;
    }

    sf_count_t MoveTo(sf_count_t position) override
    {
        const sf_count_t target = std::min(position, m_length);
        const int32_t moved = m_callbacks.seek(m_handle, static_cast<int32_t>(target), kFileSeekBegin);
        m_position = moved == target ? target : m_position;
        return moved == target ? m_position : -1;
    }

private:
    FileCallbacks m_callbacks;
    uint32_t m_handle;
};

sf_count_t SourceLength(void* user)
{
    return static_cast<SoundFile::ByteSource*>(user)->Length();
}

sf_count_t SourceSeek(sf_count_t offset, int whence, void* user)
{
    return static_cast<SoundFile::ByteSource*>(user)->Seek(offset, whence);
}

sf_count_t SourceRead(void* to, sf_count_t count, void* user)
{
    return static_cast<SoundFile::ByteSource*>(user)->Read(to, count);
}

sf_count_t SourceWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t SourceTell(void* user)
{
    return static_cast<SoundFile::ByteSource*>(user)->Position();
}

// WAV, Ogg, FLAC and MP3 (with an ID3 tag or starting at a frame) by their first bytes.
bool IsAcceptedFamily(const uint8_t* head, size_t size)
{
    if (size >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
    {
        return true;
    }
    if (size >= 4 && (std::memcmp(head, "OggS", 4) == 0 || std::memcmp(head, "fLaC", 4) == 0))
    {
        return true;
    }
    if (size >= 3 && std::memcmp(head, "ID3", 3) == 0)
    {
        return true;
    }
    return size >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
}

bool IsAcceptedFormat(int format)
{
    switch (format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_OGG:
    case SF_FORMAT_FLAC:
    case SF_FORMAT_MPEG:
        return true;
    default:
        return false;
    }
}

uint32_t ReadLe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The data chunk of a RIFF/WAVE image: its offset and its length, cut to the image.
bool FindDataChunk(const uint8_t* image, uint64_t size, uint64_t& offset, uint64_t& length)
{
    uint64_t position = 12;
    while (position + 8 <= size)
    {
        const uint64_t chunkLength = ReadLe32(image + position + 4);
        const uint64_t body = position + 8;
        if (std::memcmp(image + position, "data", 4) == 0)
        {
            offset = body;
            length = std::min(chunkLength, size - body);
            return true;
        }
        position = body + chunkLength + (chunkLength & 1);
    }
    return false;
}

} // namespace

std::unique_ptr<SoundFile> SoundFile::OpenImage(const uint8_t* image, size_t size)
{
    if (image == nullptr || size == 0 || size > kMaxImageBytes || !IsAcceptedFamily(image, size))
    {
        return nullptr;
    }
    std::unique_ptr<SoundFile> file = Open(std::make_unique<MemoryBytes>(image, size));
    if (file != nullptr)
    {
        file->m_image = image;
        file->m_imageSize = size;
    }
    return file;
}

std::unique_ptr<SoundFile> SoundFile::OpenStream(const FileCallbacks& callbacks, const char* name)
{
    uint32_t handle = 0;
    if (!callbacks.Usable() || name == nullptr || callbacks.open(name, &handle) == 0)
    {
        return nullptr;
    }
    auto source = std::make_unique<CallbackBytes>(callbacks, handle);
    uint8_t head[12] = {};
    const sf_count_t got = source->Read(head, sizeof(head));
    if (!IsAcceptedFamily(head, static_cast<size_t>(got)) || source->MoveTo(0) != 0)
    {
        return nullptr;
    }
    return Open(std::move(source));
}

std::unique_ptr<SoundFile> SoundFile::Open(std::unique_ptr<ByteSource> source)
{
    SF_VIRTUAL_IO io{SourceLength, SourceSeek, SourceRead, SourceWrite, SourceTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, source.get());
    if (file == nullptr)
    {
        return nullptr;
    }
    if (!IsAcceptedFormat(info.format) || info.channels < 1 || info.samplerate < 1 || info.frames < 0)
    {
        sf_close(file);
        return nullptr;
    }
    return std::unique_ptr<SoundFile>(
        new SoundFile(std::move(source), file, info.samplerate, info.channels, info.frames, info.format));
}

SoundFile::SoundFile(std::unique_ptr<ByteSource> source, sf_private_tag* file, int32_t rate,
                     int32_t fileChannels, int64_t frames, int32_t format)
    : m_source(std::move(source)), m_file(file), m_rate(rate), m_fileChannels(fileChannels),
      m_channels(std::min(fileChannels, 2)), m_frames(frames), m_format(format)
{
}

SoundFile::~SoundFile()
{
    sf_close(m_file);
}

bool SoundFile::FindInPlacePcm(InPlacePcm& pcm) const
{
    const int major = m_format & SF_FORMAT_TYPEMASK;
    const int minor = m_format & SF_FORMAT_SUBMASK;
    if (m_image == nullptr || (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) || m_fileChannels > 2 ||
        (minor != SF_FORMAT_PCM_16 && minor != SF_FORMAT_PCM_U8))
    {
        return false;
    }
    uint64_t offset = 0;
    uint64_t length = 0;
    if (!FindDataChunk(m_image, m_imageSize, offset, length))
    {
        return false;
    }
    pcm.bytesPerSample = minor == SF_FORMAT_PCM_16 ? 2 : 1;
    pcm.channels = m_fileChannels;
    pcm.data = m_image + offset;
    const uint64_t frameBytes =
        static_cast<uint64_t>(pcm.bytesPerSample) * static_cast<uint64_t>(pcm.channels);
    pcm.frames = std::min(static_cast<int64_t>(length / frameBytes), m_frames);
    return true;
}

uint32_t SoundFile::Read(float* out, uint32_t frames)
{
    if (m_fileChannels <= 2)
    {
        const sf_count_t got = sf_readf_float(m_file, out, frames);
        return got > 0 ? static_cast<uint32_t>(got) : 0;
    }
    m_wide.resize(static_cast<size_t>(frames) * static_cast<size_t>(m_fileChannels));
    const sf_count_t got = sf_readf_float(m_file, m_wide.data(), frames);
    for (sf_count_t n = 0; n < got; ++n)
    {
        out[2 * n] = m_wide[static_cast<size_t>(n * m_fileChannels)];
        out[2 * n + 1] = m_wide[static_cast<size_t>(n * m_fileChannels + 1)];
    }
    return got > 0 ? static_cast<uint32_t>(got) : 0;
}

bool SoundFile::Seek(int64_t frame)
{
    return sf_seek(m_file, frame, SEEK_SET) == frame;
}

} // namespace plat::sound
