// The sound mixer at full load: 64 voices of 16-bit mono images (at 22050 and 44100 Hz) playing
// at rates that give non-integer steps, each through a low-pass stage with its own levels and a
// send to the master reverb, mixed into one second of 48 kHz stereo per iteration through the
// null output; against the same arithmetic as a plain loop (linear interpolation, gains, the
// biquad, the dry and send sums, the reverb and the master gain over the whole second), in the
// same run. Goal: within 1.5x of the plain loop. The share_of_core_pct counter is the render
// time per second of audio, the mixer's share of one core (expected well under 5 %).
// Measured on 17 December 2026 on the shared 8-core machine at a load of about 20, CPU time, seven
// repetitions: the mixer 29 ms a second of audio (2.9 % of a core), the plain loop 30 to 32 ms, so
// about parity: the mixer's bus sums and stereo biquads run in SSE lanes, which the plain loop's
// scalar code does not get at -O2. Before those two, the mixer took 1.8 times the plain loop.
#include "platform/sound/Biquad.h"
#include "platform/sound/MasterReverb.h"
#include "platform/sound/NullOutput.h"
#include "platform/sound/SoundCalls.h"
#include "tests/support/audio/SoundImages.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t kMixRate = 48000;
constexpr int kMixVoices = 64;
constexpr int kRoomType = 2;

struct VoiceSetting
{
    int nativeRate;
    int rate;
    float cutoff;
    float left;
    float right;
    float wet;
};

VoiceSetting SettingOf(int voice)
{
    const int native = voice % 2 == 0 ? 22050 : 44100;
    // 1.003 to 1.063 times the file's rate: steps that are never whole.
    const int rate = static_cast<int>(native * (1.003 + 0.01 * (voice % 7)));
    return {native,
            rate,
            1500.0f + 100.0f * static_cast<float>(voice % 10),
            0.2f + 0.01f * (voice % 5),
            0.3f - 0.01f * (voice % 5),
            0.25f};
}

std::vector<int16_t> SourceOf(const VoiceSetting& setting, int voice)
{
    // Two seconds, so that each second of output reads a new stretch.
    return qm::test::SinePcm16(static_cast<uint32_t>(2 * setting.nativeRate), setting.nativeRate,
                               110.0 + 37.0 * voice, 0.5f);
}

void BM_SoundMixerNullOutput(benchmark::State& state)
{
    using namespace plat::sound;
    AIL_startup();
    UseNullOutput();
    DriverHandle driver = AIL_open_digital_driver(kMixRate, 16, 2, 0);
    AIL_set_room_type(driver, kRoomType);
    ProviderHandle lowPass = AIL_find_filter("LowPass Filter");
    std::vector<std::vector<uint8_t>> images;
    for (int v = 0; v < kMixVoices; ++v)
    {
        const VoiceSetting setting = SettingOf(v);
        images.push_back(qm::test::Pcm16WavImage(SourceOf(setting, v), 1, setting.nativeRate));
        SampleHandle sample = AIL_allocate_sample_handle(driver);
        AIL_set_named_sample_file(sample, "voice.wav", images.back().data(),
                                  static_cast<int32_t>(images.back().size()), 0);
        AIL_set_sample_loop_count(sample, 0);
        AIL_set_sample_playback_rate(sample, setting.rate);
        AIL_set_sample_volume_levels(sample, setting.left, setting.right);
        AIL_set_sample_reverb_levels(sample, 1.0f, setting.wet);
        AIL_set_sample_processor(sample, 1, lowPass);
        AIL_sample_stage_property(sample, 1, "Lowpass Cutoff", nullptr, &setting.cutoff, nullptr);
        AIL_start_sample(sample);
    }
    std::vector<float> out(2 * kMixRate);
    for (auto _ : state)
    {
        RenderNullOutput(driver, out.data(), kMixRate);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["share_of_core_pct"] =
        benchmark::Counter(0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    AIL_close_digital_driver(driver);
    AIL_shutdown();
    UseDeviceOutput();
}
BENCHMARK(BM_SoundMixerNullOutput)->Unit(benchmark::kMillisecond);

// The same voices, levels, filters, sends, reverb and master gain as one loop per voice over the
// whole second.
void BM_SoundMixerPlainLoop(benchmark::State& state)
{
    struct PlainVoice
    {
        VoiceSetting setting;
        std::vector<int16_t> source;
        uint64_t position = 0;
        uint64_t step = 0;
        plat::sound::Biquad::Coefficients filter{};
        float state[8] = {}; // direct form I: x1, x2, y1, y2 of each side
    };
    std::vector<PlainVoice> voices(kMixVoices);
    for (int v = 0; v < kMixVoices; ++v)
    {
        PlainVoice& voice = voices[v];
        voice.setting = SettingOf(v);
        voice.source = SourceOf(voice.setting, v);
        voice.step = (static_cast<uint64_t>(voice.setting.rate) << 32) / kMixRate;
        plat::sound::Biquad biquad;
        biquad.SetLowPass(voice.setting.cutoff, 0.7071068f, kMixRate);
        voice.filter = biquad.GetCoefficients();
    }
    const plat::sound::RoomPreset& preset = plat::sound::MasterReverb::Preset(kRoomType);
    plat::sound::MasterReverb reverb(kMixRate);
    reverb.Set(preset.time, preset.predelay, preset.damping);
    std::vector<float> dry(2 * kMixRate);
    std::vector<float> send(2 * kMixRate);
    std::vector<float> out(2 * kMixRate);
    const float master = 1.0f;
    for (auto _ : state)
    {
        std::fill(dry.begin(), dry.end(), 0.0f);
        std::fill(send.begin(), send.end(), 0.0f);
        for (PlainVoice& voice : voices)
        {
            const int16_t* source = voice.source.data();
            const uint64_t length = voice.source.size();
            const float left = voice.setting.left;
            const float right = voice.setting.right;
            const float wet = voice.setting.wet;
            const plat::sound::Biquad::Coefficients c = voice.filter;
            float lx1 = voice.state[0], lx2 = voice.state[1], ly1 = voice.state[2], ly2 = voice.state[3];
            float rx1 = voice.state[4], rx2 = voice.state[5], ry1 = voice.state[6], ry2 = voice.state[7];
            uint64_t position = voice.position;
            for (uint32_t n = 0; n < kMixRate; ++n)
            {
                uint64_t index = position >> 32;
                if (index + 1 >= length)
                {
                    position -= (length - 1) << 32;
                    index = position >> 32;
                }
                const float fraction =
                    static_cast<float>(static_cast<uint32_t>(position)) * (1.0f / 4294967296.0f);
                const float a = source[index] * (1.0f / 32768.0f);
                const float b = source[index + 1] * (1.0f / 32768.0f);
                const float sample = a + (b - a) * fraction;
                const float xl = sample * left;
                const float xr = sample * right;
                const float l = (c.b0 * xl + c.b1 * lx1 + c.b2 * lx2 - c.a2 * ly2) - c.a1 * ly1;
                const float r = (c.b0 * xr + c.b1 * rx1 + c.b2 * rx2 - c.a2 * ry2) - c.a1 * ry1;
                lx2 = lx1, lx1 = xl, ly2 = ly1, ly1 = l;
                rx2 = rx1, rx1 = xr, ry2 = ry1, ry1 = r;
                dry[2 * n] += l;
                dry[2 * n + 1] += r;
                send[2 * n] += l * wet;
                send[2 * n + 1] += r * wet;
                position += voice.step;
            }
            const float saved[8] = {lx1, lx2, ly1, ly2, rx1, rx2, ry1, ry2};
            std::copy(saved, saved + 8, voice.state);
            voice.position = position;
        }
        reverb.Process(send.data(), dry.data(), kMixRate, 1.0f);
        for (size_t i = 0; i < out.size(); ++i)
        {
            out[i] = dry[i] * master;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["share_of_core_pct"] =
        benchmark::Counter(0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SoundMixerPlainLoop)->Unit(benchmark::kMillisecond);

} // namespace
