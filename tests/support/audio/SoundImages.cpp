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

} // namespace

std::vector<uint8_t> EncodeSound(const std::vector<float>& frames, int channels, int rate, SoundCodec codec)
{
    return EncodeSoundImage(frames, channels, rate, codec);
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
