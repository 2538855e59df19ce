// The client's sound output as SDL's disk driver records it in the default interface's runs, and
// the tones heard in it, window by window.
#pragma once

#include "tests/support/audio/ToneDetect.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace defaultui
{
constexpr double kWindowSeconds = 0.02;
// Frequencies no demonstration sound uses: the recording's noise floor.
const std::vector<double> kNoiseFloor = {1100.0, 2300.0, 2600.0, 3000.0};

// The recording as float frames of its two channels.
inline std::vector<float> ReadRecording(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const auto low = static_cast<uint8_t>(bytes[2 * i]);
        const auto high = static_cast<uint8_t>(bytes[2 * i + 1]);
        samples[i] = static_cast<int16_t>(low | high << 8) / 32768.0f;
    }
    return samples;
}

// The first window from `from` that begins a run of kSustainedWindows in which one of the tones
// is heard: loud enough and standing out of the noise floor (a click at a sound's start or end is
// no tone); -1 when none is.
constexpr size_t kSustainedWindows = 3;
// A demonstration tone at full volume has a power of about 0.04 in the recording; what leaks into
// a tone's frequency from the other tones stays below 1e-3 (about 5e-5 in a silent stretch, where
// the noise floor is lower still), so a tone under this level is not playing.
constexpr double kHeardPower = 1e-3;

inline bool Heard(const std::vector<float>& samples, int rate, size_t first, size_t count, double tone)
{
    return qm::test::TonePower(samples, 2, rate, first, count, tone) >= kHeardPower &&
           qm::test::ToneStandsOut(samples, 2, rate, first, count, tone, kNoiseFloor);
}

inline int64_t FirstWindowWith(const std::vector<float>& samples, int rate, int64_t from,
                               const std::vector<double>& tones)
{
    const auto window = static_cast<size_t>(rate * kWindowSeconds);
    const size_t windows = samples.size() / 2 / window;
    for (size_t at = static_cast<size_t>(std::max<int64_t>(from, 0)); at + kSustainedWindows <= windows; ++at)
    {
        for (const double tone : tones)
        {
            bool sustained = true;
            for (size_t n = at; sustained && n < at + kSustainedWindows; ++n)
                sustained = Heard(samples, rate, n * window, window, tone);
            if (sustained)
                return static_cast<int64_t>(at);
        }
    }
    return -1;
}
} // namespace defaultui
