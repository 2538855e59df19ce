// The demonstration sounds and music: the two sound tables and small generated files of tones, so
// that what plays can be told by its frequencies.
#include "tools/datalib/SoundEncoder.h"
#include "tools/datalib/WorldDataWriter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

constexpr int kDemoRate = 22050;
constexpr float kDemoAmplitude = 0.5f;
constexpr double kTonePi = 3.14159265358979323846;

// The tones one after the other, each for the given seconds, with short ramps at both ends so
// that no click marks the joins.
std::vector<float> ToneSequence(const std::vector<float>& frequencies, float seconds)
{
    const auto perTone = static_cast<size_t>(seconds * kDemoRate);
    const size_t ramp = perTone / 20;
    std::vector<float> frames;
    frames.reserve(perTone * frequencies.size());
    for (const float frequency : frequencies)
    {
        for (size_t n = 0; n < perTone; ++n)
        {
            const size_t edge = std::min(n, perTone - 1 - n);
            const float envelope = edge < ramp ? static_cast<float>(edge) / static_cast<float>(ramp) : 1.0f;
            frames.push_back(
                kDemoAmplitude * envelope *
                static_cast<float>(std::sin(2.0 * kTonePi * frequency * static_cast<double>(n) / kDemoRate)));
        }
    }
    return frames;
}

// The file image in the codec asked for; Ogg/Vorbis (under a name ending ".ogg") when this
// libsndfile cannot write it.
std::string AddSoundFile(WorldDataSet& data, const std::string& name, const std::vector<float>& frames,
                         SoundCodec codec)
{
    std::vector<uint8_t> image = EncodeSoundImage(frames, 1, kDemoRate, codec);
    std::string written = name;
    if (image.empty())
    {
        written = name.substr(0, name.rfind('.')) + ".ogg";
        image = EncodeSoundImage(frames, 1, kDemoRate, SoundCodec::OggVorbis);
    }
    data.SetFile(std::string(demo_audio::kFolder) + "/" + written, std::move(image));
    return written;
}

} // namespace

void AddDemoAudio(WorldDataSet& data)
{
    using namespace demo_audio;
    std::string sounds = "number,file\n";
    for (const DemoSound& sound : kSounds)
    {
        const std::string file =
            AddSoundFile(data, sound.file, ToneSequence({sound.frequency}, kEffectSeconds), sound.codec);
        sounds += std::to_string(sound.number) + "," + file + "\n";
    }
    data.SetFile(std::string(kFolder) + "/audio_sounds.csv",
                 std::vector<uint8_t>(sounds.begin(), sounds.end()));

    std::string music = "number,file,loop\n";
    for (const DemoTrack& track : kTracks)
    {
        const std::string file = AddSoundFile(
            data, track.file, ToneSequence({track.first, track.second}, kTrackToneSeconds), track.codec);
        music += std::to_string(track.number) + "," + file + ",1\n";
    }
    data.SetFile(std::string(kFolder) + "/audio_music.csv", std::vector<uint8_t>(music.begin(), music.end()));
}
