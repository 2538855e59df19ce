// Tells which tones a rendered or recorded sound holds: the Goertzel power of one frequency over
// a window of frames, and whether a tone stands out of the window's noise floor.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace qm::test
{

// The power of the frequency in frames [first, first + count) of one channel of interleaved
// samples, normalised so that a full-scale sine gives about 0.25.
inline double TonePower(const std::vector<float>& samples, int channels, int rate, size_t first, size_t count,
                        double frequency)
{
    const double omega = 2.0 * 3.14159265358979323846 * frequency / rate;
    const double coefficient = 2.0 * std::cos(omega);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (size_t n = 0; n < count; ++n)
    {
        const size_t at = (first + n) * static_cast<size_t>(channels);
        if (at >= samples.size())
            break;
        const double current = samples[at] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power =
        previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return power / (static_cast<double>(count) * static_cast<double>(count));
}

// Whether the tone is heard in the window: its power at least `ratio` times that of each of the
// other frequencies given (the noise floor and the other tones).
inline bool ToneStandsOut(const std::vector<float>& samples, int channels, int rate, size_t first,
                          size_t count, double frequency, const std::vector<double>& others,
                          double ratio = 20.0)
{
    const double power = TonePower(samples, channels, rate, first, count, frequency);
    if (power < 1e-6)
        return false;
    for (const double other : others)
    {
        if (other != frequency && TonePower(samples, channels, rate, first, count, other) * ratio > power)
            return false;
    }
    return true;
}

} // namespace qm::test
