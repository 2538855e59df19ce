// Sound file images made in memory for the tests (with libsndfile): tones, and the same frames
// as PCM or ADPCM WAV, MP3, Ogg/Vorbis or FLAC. Which codecs can be written depends on how the
// installed libsndfile was built; EncodeSound answers an empty image for the others.
#pragma once

#include "tools/datalib/SoundEncoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm::test
{

using ::CodecName;
using ::SoundCodec;

std::vector<uint8_t> EncodeSound(const std::vector<float>& frames, int channels, int rate, SoundCodec codec);

// A 16-bit PCM WAV image holding exactly these interleaved samples.
std::vector<uint8_t> Pcm16WavImage(const std::vector<int16_t>& samples, int channels, int rate);

// Interleaved frames of a sine, the same in every channel.
std::vector<float> SineFrames(uint32_t frames, double rate, double frequency, float amplitude,
                              int channels = 1);

// A sine as 16-bit samples (one channel).
std::vector<int16_t> SinePcm16(uint32_t frames, double rate, double frequency, float amplitude);

// Reads a sound file's frames as floats; false when it cannot be read.
bool ReadSoundFile(const std::string& path, std::vector<float>& frames, int& channels, int& rate);

} // namespace qm::test
