// Tolerant comparison of sound buffers, with both written as WAV files on failure.
#include "tests/support/audio/AudioCompare.h"

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace qm::test
{
namespace
{

std::string AudioFailureFolder()
{
    const char* folder = std::getenv("QM_AUDIO_OUTPUT");
    return folder != nullptr && *folder != '\0' ? folder : "audio-failures";
}

} // namespace

bool WriteFloatWav(const std::string& path, const std::vector<float>& samples, const AudioFormat& format)
{
    SF_INFO info{};
    info.samplerate = format.rate;
    info.channels = format.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
    {
        return false;
    }
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / format.channels;
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

::testing::AssertionResult AudioMatches(const std::vector<float>& expected, const std::vector<float>& actual,
                                        const AudioFormat& format, float tolerance, const std::string& name)
{
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (expected.size() != actual.size())
    {
        result = ::testing::AssertionFailure()
                 << name << ": " << actual.size() << " samples, expected " << expected.size();
    }
    else
    {
        size_t worst = 0;
        float worstDifference = 0.0f;
        size_t differing = 0;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            const float difference = std::fabs(expected[i] - actual[i]);
            if (!(difference <= tolerance))
            {
                ++differing;
                if (!(difference <= worstDifference))
                {
                    worstDifference = difference;
                    worst = i;
                }
            }
        }
        if (differing == 0)
        {
            return result;
        }
        const size_t channels = static_cast<size_t>(format.channels);
        result = ::testing::AssertionFailure()
                 << name << ": " << differing << " samples differ by more than " << tolerance
                 << "; the most at frame " << worst / channels << " channel " << worst % channels << ": "
                 << actual[worst] << ", expected " << expected[worst];
    }
    const std::string folder = AudioFailureFolder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    WriteFloatWav(folder + "/" + name + ".expected.wav", expected, format);
    WriteFloatWav(folder + "/" + name + ".actual.wav", actual, format);
    return result << " (both written to " << folder << ")";
}

} // namespace qm::test
