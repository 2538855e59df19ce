// The sound system's audio tick with every voice of the driver playing a fading sample (63 from the
// handle table's allocated entries and one allocated on demand: the output mixes 64 voices) and the
// other 32 sample sounds of the pool waiting for a load, so that 96 sample sounds are active; against
// the same calls into the sound library for each fading voice (status, pan level read back, levels
// set) and the same ramp arithmetic in a plain loop, in the same run. Goal: the tick within 2x of
// the plain loop.
//
// Allocations: a play of a loaded file and the tick that follows, after warm-up; goal 0
// (allocs_per_play). The library's own share, per file image set on a voice, is counted beside it
// (allocs_per_image_set).
//
// Measured on 18 December 2026 on the shared 8-core machine (other builds running, load 17 to 22),
// pinned to three cores, rows interleaved, medians of five, CPU time: the tick 6.29 us against the
// plain loop's 3.61 us (1.74x; 1.79x for the build before in the same minutes). A play with its
// tick: 0 allocations and 0.75 us, against 2 allocations and 3.07 us before, when every file set
// on a voice opened a new decoder (the decoder and its byte source, and the library's own state).
// A voice now keeps the decoder of an in-place PCM file with the bytes around its samples, and
// takes it again when the same image is set unchanged.
#include "audio/filters/FilterManager.h"
#include "audio/regions/SoundRegionManager.h"
#include "audio/system/SampleSound.h"
#include "audio/system/SoundSystem.h"
#include "core/threads/Timer.h"
#include "platform/sound/NullOutput.h"
#include "platform/sound/SoundCalls.h"
#include "tests/support/audio/SoundImages.h"

#include "bench/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

using namespace CorvAudio;

constexpr int32_t kFlatFile = 1;
constexpr int32_t kWaitingFile = 2;
constexpr int32_t kEffects = 1;

// A started sound system over the null output with its two managers, as the audio set-up makes them.
struct TickScene
{
    TickScene()
    {
        InitTimer();
        plat::sound::UseNullOutput();
        system = std::make_unique<SoundSystem>();
        system->Initialize();
        filters = std::make_unique<FilterManager>();
        regions = std::make_unique<SoundRegionManager>();
        system->SetCategoryVolume(kEffects, 1.0f);
        // A one-second file put straight into its record, and a record whose load never ends.
        const std::vector<uint8_t> image =
            qm::test::Pcm16WavImage(std::vector<int16_t>(48000, 1000), 1, 48000);
        SoundFileRecord& record = *system->GetFileRecord(kFlatFile);
        record.buffer.reset(new uint8_t[image.size() + 4]);
        std::memcpy(record.buffer.get() + 4, image.data(), image.size());
        record.size = static_cast<int32_t>(image.size());
        record.state = kFileLoaded;
        std::strcpy(record.fileName, "flat.wav");
        system->GetFileRecord(kWaitingFile)->state = kFileLoading;
    }

    // Every voice playing a looping sample on a fade that does not end, and the rest waiting.
    void FillWithFadingSounds()
    {
        for (int i = 0; i < SoundSystem::kPoolSize; ++i)
        {
            SampleSound* sound =
                system->PlaySound(kFlatFile, 0.0f, kEffects, 0, 1.0f, 1.0f, 0.5f, 1.0f, true, nullptr);
            if (sound == nullptr || sound->GetHandleIndex() < 0)
            {
                if (sound != nullptr)
                {
                    sound->Stop(true);
                }
                break;
            }
            sound->FadeTo(0.0f, 1.0e6f, true);
            fading.push_back(sound);
        }
        system->Update(); // the sounds that found no voice go back to the pool
        while (system->PlaySound(kWaitingFile, 0.0f, kEffects, 0, 1.0f, 1.0f, 0.5f, 1.0f, false, nullptr) !=
               nullptr)
        {
        }
    }

    std::unique_ptr<SoundSystem> system;
    std::unique_ptr<FilterManager> filters;
    std::unique_ptr<SoundRegionManager> regions;
    std::vector<SampleSound*> fading;
};

TickScene& Scene()
{
    static TickScene scene;
    return scene;
}

void BM_SoundSystemUpdate(benchmark::State& state)
{
    TickScene& scene = Scene();
    scene.system->StopAll();
    scene.fading.clear();
    scene.FillWithFadingSounds();
    for (auto _ : state)
    {
        scene.system->Update();
    }
    state.counters["active"] = static_cast<double>(scene.system->GetActiveSounds().size());
    state.counters["fading"] = static_cast<double>(scene.fading.size());
}
BENCHMARK(BM_SoundSystemUpdate);

void BM_PlainVoiceLoop(benchmark::State& state)
{
    TickScene& scene = Scene();
    scene.system->StopAll();
    scene.fading.clear();
    scene.FillWithFadingSounds();
    std::vector<plat::sound::SampleHandle> voices;
    for (SampleSound* sound : scene.fading)
    {
        voices.push_back(sound->Voice());
    }
    const VolumeRamp ramp = scene.fading.front()->GetRamp();
    for (auto _ : state)
    {
        const uint32_t now = static_cast<uint32_t>(GetTimeMs());
        for (plat::sound::SampleHandle voice : voices)
        {
            if (plat::sound::AIL_sample_status(voice) != plat::sound::kStatusPlaying)
            {
                continue;
            }
            const float level = ramp.ValueAt(now);
            plat::sound::AIL_set_sample_volume_pan(voice, 0.81f, 0.5f);
            float left = 0.0f;
            float right = 0.0f;
            plat::sound::AIL_sample_volume_levels(voice, &left, &right);
            plat::sound::AIL_set_sample_volume_levels(voice, left * level, right * level);
        }
    }
    state.counters["fading"] = static_cast<double>(voices.size());
}
BENCHMARK(BM_PlainVoiceLoop);

void BM_PlayLoadedFileAndTick(benchmark::State& state)
{
    TickScene& scene = Scene();
    scene.system->StopAll();
    scene.fading.clear();
    for (int warm = 0; warm < 200; ++warm)
    {
        scene.system->PlaySound(kFlatFile, 0, kEffects, 0, 1, 1, 0.5f, 1, false, nullptr)->Stop(true);
        scene.system->Update();
    }
    const uint64_t before = benchalloc::ThreadAllocations();
    for (auto _ : state)
    {
        SampleSound* sound =
            scene.system->PlaySound(kFlatFile, 0, kEffects, 0, 1, 1, 0.5f, 1, false, nullptr);
        scene.system->Update();
        sound->Stop(true);
        scene.system->Update();
    }
    state.counters["allocs_per_play"] = static_cast<double>(benchalloc::ThreadAllocations() - before) /
                                        static_cast<double>(state.iterations());

    // The library's share: setting a file image on a voice.
    plat::sound::SampleHandle voice = scene.system->GetHandleEntry(0).sampleHandle;
    const SoundFileRecord& record = *scene.system->GetFileRecord(kFlatFile);
    const uint64_t imageBefore = benchalloc::ThreadAllocations();
    constexpr int kImageSets = 100;
    for (int i = 0; i < kImageSets; ++i)
    {
        plat::sound::AIL_set_named_sample_file(voice, record.fileName, record.Image(), record.size, 0);
    }
    state.counters["allocs_per_image_set"] =
        static_cast<double>(benchalloc::ThreadAllocations() - imageBefore) / kImageSets;
}
BENCHMARK(BM_PlayLoadedFileAndTick);

} // namespace
