// A sound system on the null output for a test's scope, made with its filter and region managers
// in the order of the audio set-up, under a clock that moves only when the test says so; and the
// rendering of its mix.
#pragma once

#include "audio/filters/FilterManager.h"
#include "audio/regions/SoundRegionManager.h"
#include "audio/system/SoundSystem.h"
#include "core/threads/Timer.h"
#include "platform/sound/NullOutput.h"
#include "tests/support/ManualClock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm::test
{

class SoundSystemHarness
{
public:
    // The clock starts at 1000 ms, so that no time of a test is 0.
    static constexpr uint64_t kStartMs = 1000;

    explicit SoundSystemHarness(const plat::sound::NullOutputFaults& faults = {}, bool start = true)
    {
        m_clock->AdvanceMs(kStartMs);
        InitTimer();
        plat::sound::UseNullOutput(faults);
        CorvAudio::SoundSystem::SetChannelSpec(CorvAudio::SoundSystem::kSystemChannelSpec);
        m_system = std::make_unique<CorvAudio::SoundSystem>();
        m_started = start && m_system->Initialize();
        m_filters = std::make_unique<FilterManager>();
        m_regions = std::make_unique<SoundRegionManager>();
    }
    ~SoundSystemHarness()
    {
        m_system->Terminate();
        m_regions.reset();
        m_system.reset();
        m_filters.reset();
        plat::sound::UseDeviceOutput();
        CorvAudio::SoundSystem::SetChannelSpec(CorvAudio::SoundSystem::kSystemChannelSpec);
        ResetTimer();
    }
    SoundSystemHarness(const SoundSystemHarness&) = delete;
    SoundSystemHarness& operator=(const SoundSystemHarness&) = delete;

    bool Started() const { return m_started; }
    CorvAudio::SoundSystem& System() { return *m_system; }
    CorvAudio::SoundSystem& operator*() { return *m_system; }
    CorvAudio::SoundSystem* operator->() { return m_system.get(); }
    FilterManager& Filters() { return *m_filters; }
    ManualClock& Clock() { return *m_clock; }
    uint32_t NowMs() const { return static_cast<uint32_t>(GetTimeMs()); }

    // Moves the clock, then runs the audio tick.
    void Tick(uint64_t ms)
    {
        m_clock->AdvanceMs(ms);
        m_system->Update();
    }

    // The next frames of the mix, interleaved (stereo unless the driver is mono).
    std::vector<float> Render(uint32_t frames)
    {
        const plat::sound::DriverFormat format = plat::sound::GetDriverFormat(m_system->GetDriver());
        std::vector<float> out(static_cast<size_t>(frames) * static_cast<size_t>(format.channels));
        plat::sound::RenderNullOutput(m_system->GetDriver(), out.data(), frames);
        return out;
    }

private:
    ScopedManualClock m_clock;
    std::unique_ptr<CorvAudio::SoundSystem> m_system;
    std::unique_ptr<FilterManager> m_filters;
    std::unique_ptr<SoundRegionManager> m_regions;
    bool m_started = false;
};

} // namespace qm::test
