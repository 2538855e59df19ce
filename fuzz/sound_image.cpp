// Fuzzes the sound library's decoding: arbitrary bytes set as a sample's image, then a few blocks
// rendered while it loops at an odd rate through a filter stage; no read may pass the image.
#include "platform/sound/NullOutput.h"
#include "platform/sound/SoundCalls.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace plat::sound;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const DriverHandle driver = []
    {
        AIL_startup();
        UseNullOutput();
        return AIL_open_digital_driver(44100, 16, 2, 0);
    }();
    // A copy of exactly the given bytes, so that any read past them is caught.
    const std::vector<uint8_t> image(data, data + size);
    SampleHandle sample = AIL_allocate_sample_handle(driver);
    if (AIL_set_named_sample_file(sample, "fuzz", image.data(), static_cast<int32_t>(image.size()), 0) != 0)
    {
        int32_t total = 0;
        int32_t current = 0;
        AIL_sample_ms_position(sample, &total, &current);
        if (current != 0 || total < 0)
        {
            __builtin_trap();
        }
        AIL_set_sample_loop_count(sample, 2);
        const int64_t rate = AIL_sample_playback_rate(sample);
        AIL_set_sample_playback_rate(sample,
                                     static_cast<int32_t>(std::min<int64_t>(rate * 3 / 2 + 7, INT32_MAX)));
        AIL_set_sample_processor(sample, 1, AIL_find_filter("LowPass Filter"));
        AIL_start_sample(sample);
        std::vector<float> out(2 * 1024);
        for (int block = 0; block < 4; ++block)
        {
            RenderNullOutput(driver, out.data(), 1024);
        }
        AIL_sample_ms_position(sample, &total, &current);
        if (current < 0 || current > total)
        {
            __builtin_trap();
        }
    }
    // The voice lets go of the image before the image goes.
    AIL_release_sample_handle(sample);
    return 0;
}
