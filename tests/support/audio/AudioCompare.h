// Comparison of rendered sound with the sound a test expects: interleaved float buffers equal
// within a tolerance. A failing comparison writes both buffers as WAV files (32-bit float, so
// nothing clips) into the failure folder ($QM_AUDIO_OUTPUT, else "audio-failures" in the run
// folder) to be listened to or plotted.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::test
{

struct AudioFormat
{
    int channels = 2;
    int rate = 48000;
};

::testing::AssertionResult AudioMatches(const std::vector<float>& expected, const std::vector<float>& actual,
                                        const AudioFormat& format, float tolerance, const std::string& name);

// Writes interleaved frames as a 32-bit float WAV file.
bool WriteFloatWav(const std::string& path, const std::vector<float>& samples, const AudioFormat& format);

} // namespace qm::test
