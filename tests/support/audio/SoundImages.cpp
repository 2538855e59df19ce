// Encoding of test sounds into file images in memory.
#include "tests/support/audio/SoundImages.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qm::test
{
namespace
{

constexpr double kImagePi = 3.14159265358979323846;

void PutLe(std::vector<uint8_t>& bytes, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
    {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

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

std::vector<uint8_t> EncodeSound(const std::vector<float>& frames, int channels, int rate, SoundCodec codec)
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

std::vector<uint8_t> Pcm16WavImage(const std::vector<int16_t>& samples, int channels, int rate)
{
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> bytes;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    PutLe(bytes, 36 + dataBytes, 4);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(bytes, 16, 4);
    PutLe(bytes, 1, 2); // PCM
    PutLe(bytes, static_cast<uint32_t>(channels), 2);
    PutLe(bytes, static_cast<uint32_t>(rate), 4);
    PutLe(bytes, static_cast<uint32_t>(rate * channels * 2), 4);
    PutLe(bytes, static_cast<uint32_t>(channels * 2), 2);
    PutLe(bytes, 16, 2);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    PutLe(bytes, dataBytes, 4);
    for (int16_t sample : samples)
    {
        PutLe(bytes, static_cast<uint16_t>(sample), 2);
    }
    return bytes;
}

std::vector<int16_t> SinePcm16(uint32_t frames, double rate, double frequency, float amplitude)
{
    std::vector<int16_t> samples(frames);
    for (uint32_t n = 0; n < frames; ++n)
    {
        samples[n] = static_cast<int16_t>(
            std::lrint(amplitude * 32767.0 * std::sin(2.0 * kImagePi * frequency * n / rate)));
    }
    return samples;
}

std::vector<float> SineFrames(uint32_t frames, double rate, double frequency, float amplitude, int channels)
{
    std::vector<float> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (uint32_t n = 0; n < frames; ++n)
    {
        const float value = amplitude * static_cast<float>(std::sin(2.0 * kImagePi * frequency * n / rate));
        for (int c = 0; c < channels; ++c)
        {
            samples[static_cast<size_t>(n) * static_cast<size_t>(channels) + static_cast<size_t>(c)] = value;
        }
    }
    return samples;
}

bool ReadSoundFile(const std::string& path, std::vector<float>& frames, int& channels, int& rate)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
    {
        return false;
    }
    frames.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    channels = info.channels;
    rate = info.samplerate;
    return got == info.frames;
}

} // namespace qm::test
