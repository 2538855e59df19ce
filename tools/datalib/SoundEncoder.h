// Encoding of sound frames into file images in memory (with libsndfile): PCM and ADPCM WAV, MP3,
// Ogg/Vorbis or FLAC, for the demonstration data and the tests. Which codecs can be written
// depends on how the installed libsndfile was built; the encoder answers an empty image for the
// others.
#pragma once

#include <cstdint>
#include <vector>

enum class SoundCodec
{
    Pcm16Wav,
    PcmU8Wav,
    ImaAdpcmWav,
    MsAdpcmWav,
    Mp3,
    OggVorbis,
    Flac,
};

const char* CodecName(SoundCodec codec);

// Interleaved float frames in -1..1 encoded as a file image; empty when the codec cannot be
// written.
std::vector<uint8_t> EncodeSoundImage(const std::vector<float>& frames, int channels, int rate,
                                      SoundCodec codec);
