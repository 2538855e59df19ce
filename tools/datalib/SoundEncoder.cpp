// Encodes sound frames into file images through libsndfile's virtual input and output.
#include "tools/datalib/SoundEncoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace
{

struct GrowingImage
{
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t ImageLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<GrowingImage*>(user)->bytes.size());
}

sf_count_t ImageSeek(sf_count_t offset, int whence, void* user)
{
    auto* image = static_cast<GrowingImage*>(user);
    const sf_count_t base = whence == SEEK_CUR
                                ? image->position
                                : (whence == SEEK_END ? static_cast<sf_count_t>(image->bytes.size()) : 0);
    if (base + offset < 0)
    {
        return -1;
    }
    image->position = base + offset;
    return image->position;
}

sf_count_t ImageRead(void* to, sf_count_t count, void* user)
{
    auto* image = static_cast<GrowingImage*>(user);
    const sf_count_t size = static_cast<sf_count_t>(image->bytes.size());
    const sf_count_t take = image->position < size ? std::min(count, size - image->position) : 0;
    std::memcpy(to, image->bytes.data() + image->position, static_cast<size_t>(take));
    image->position += take;
    return take;
}

sf_count_t ImageWrite(const void* from, sf_count_t count, void* user)
{
    auto* image = static_cast<GrowingImage*>(user);
    const size_t end = static_cast<size_t>(image->position + count);
    if (image->bytes.size() < end)
    {
        image->bytes.resize(end);
    }
    std::memcpy(image->bytes.data() + image->position, from, static_cast<size_t>(count));
    image->position += count;
    return count;
}

sf_count_t ImageTell(void* user)
{
    return static_cast<GrowingImage*>(user)->position;
}

int FormatOf(SoundCodec codec)
{
    switch (codec)
    {
    case SoundCodec::Pcm16Wav:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case SoundCodec::PcmU8Wav:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    case SoundCodec::ImaAdpcmWav:
        return SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
    case SoundCodec::MsAdpcmWav:
        return SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM;
    case SoundCodec::Mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case SoundCodec::OggVorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SoundCodec::Flac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    }
    return 0;
}

} // namespace

const char* CodecName(SoundCodec codec)
{
    switch (codec)
    {
    case SoundCodec::Pcm16Wav:
        return "PCM WAV";
    case SoundCodec::PcmU8Wav:
        return "8-bit PCM WAV";
    case SoundCodec::ImaAdpcmWav:
        return "IMA ADPCM WAV";
    case SoundCodec::MsAdpcmWav:
        return "MS ADPCM WAV";
    case SoundCodec::Mp3:
        return "MP3";
    case SoundCodec::OggVorbis:
        return "Ogg/Vorbis";
    case SoundCodec::Flac:
        return "FLAC";
    }
    return "?";
}

std::vector<uint8_t> EncodeSoundImage(const std::vector<float>& frames, int channels, int rate,
                                      SoundCodec codec)
{
    GrowingImage image;
    SF_VIRTUAL_IO io{ImageLength, ImageSeek, ImageRead, ImageWrite, ImageTell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = FormatOf(codec);
    if (sf_format_check(&info) == 0)
    {
        return {};
    }
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &image);
    if (file == nullptr)
    {
        return {};
    }
    const sf_count_t count = static_cast<sf_count_t>(frames.size()) / channels;
    const bool written = sf_writef_float(file, frames.data(), count) == count;
    if (sf_close(file) != 0 || !written)
    {
        return {};
    }
    return std::move(image.bytes);
}
