// What sample and stream sounds share: configuration, volume ramps, ducking and the filter lists.
#include "audio/system/Sound.h"

#include "audio/filters/FilterManager.h"
#include "audio/regions/SoundRegionManager.h"
#include "audio/system/SoundSystem.h"

#include <algorithm>
#include <atomic>

namespace CorvAudio
{

namespace
{
std::atomic<uint32_t> g_playSequence{1};
} // namespace

Sound::Sound() = default;

Sound::~Sound() = default;

uint32_t Sound::NextPlaySequence()
{
    return g_playSequence.fetch_add(1, std::memory_order_relaxed);
}

void Sound::SetPosition(float, float, float, uint8_t) {}

void Sound::GetPosition(float& x, float& y, float& z, uint8_t& regionFlag) const
{
    x = 0.0f;
    y = 0.0f;
    z = 0.0f;
    regionFlag = 0;
}

void Sound::Reset()
{
    m_handleIndex = -1;
    m_category = 4;
    m_volume = 0.0f;
    m_maxVolume = 0.0f;
    m_ramp.Clear();
    m_rateFactor = 0.0f;
    m_looping = 0;
    m_positional = 0;
    m_reserved = 0;
    m_regionFlag = 0;
    m_startedByRegion = 0;
    m_fadeTimeMs = 0.0f;
    m_fadingIn = 0;
    m_fadingOut = 0;
    m_outOfRange = 0;
    m_ducked = 0;
    m_savedVolume = 0.0f;
    m_playSequence = 0;
    ++m_playCount;
    m_savedPositionMs = 0;
    m_doNotResume = 0;
    m_filters.clear();
    m_pendingFilters.clear();
}

void Sound::Configure(bool looping, float volume, float maxVolume, float rateFactor, float fadeTimeMs,
                      int32_t category)
{
    m_looping = looping ? 1 : 0;
    m_volume = volume;
    m_maxVolume = maxVolume;
    m_rateFactor = rateFactor;
    m_fadeTimeMs = fadeTimeMs;
    m_category = category;
    ++m_playCount;
    m_slotVolumes = plat::sound::SlotVolumes{};
    m_filterManager = FilterManager::GetInstance();
    m_soundSystem = SoundSystem::GetInstance();
    m_regionManager = SoundRegionManager::GetInstance();
}

uint32_t Sound::TickTimeMs() const
{
    return m_soundSystem != nullptr ? m_soundSystem->GetTickMs() : AudioTimeMs();
}

float Sound::EffectiveLevel() const
{
    const SoundSystem* system = m_soundSystem != nullptr ? m_soundSystem : SoundSystem::GetInstance();
    const float categoryVolume = system != nullptr ? system->CategoryVolume(m_category) : 1.0f;
    return categoryVolume * m_volume;
}

void Sound::ApplySlotVolume(plat::sound::SampleHandle voice, float level)
{
    if (m_soundSystem == nullptr || !m_soundSystem->IsEaxEnabled())
    {
        return;
    }
    m_slotVolumes.entries[0].sendMillibels = static_cast<int32_t>(level * 10000.0f) - 10000;
    plat::sound::AIL_sample_stage_property(voice, plat::sound::kOutputStage, "EAX4 slot volumes", nullptr,
                                           &m_slotVolumes, nullptr);
}

void Sound::StartRamp(float target, float seconds, float from, uint8_t& flag)
{
    const uint32_t now = AudioTimeMs();
    m_ramp.to = target;
    if (seconds == 0.0f)
    {
        SetVolume(target);
        m_ramp.startMs = now;
        m_ramp.endMs = now;
        return;
    }
    m_ramp.startMs = now;
    m_ramp.endMs = now + static_cast<uint32_t>(seconds * 1000.0f);
    m_ramp.from = from;
    flag = 1;
}

void Sound::FadeTo(float target, float seconds, bool fromCurrent)
{
    target = std::clamp(target, 0.0f, 1.0f);
    if (m_ducked)
    {
        m_savedVolume = target;
        return;
    }
    StartRamp(target, seconds, fromCurrent ? m_volume : 0.0f, m_fadingIn);
}

void Sound::FadeOutTo(float target, float seconds)
{
    target = std::max(target, 0.0f);
    if (m_ducked && target != 0.0f)
    {
        m_savedVolume = target;
        return;
    }
    StartRamp(target, seconds, m_volume, m_fadingOut);
}

bool Sound::KeepVolume(float volume)
{
    m_volume = std::min(std::clamp(volume, 0.0f, 1.0f), m_maxVolume);
    return m_handleIndex >= 0;
}

void Sound::ApplyStartVolume()
{
    if (m_ducked)
    {
        m_savedVolume = m_volume;
        SetVolume(kDuckedLevel);
    }
    else
    {
        SetVolume(m_volume);
    }
}

void Sound::AdvanceFade()
{
    if (!m_fadingIn && !m_fadingOut)
    {
        return;
    }
    m_volume = m_ramp.ValueAt(TickTimeMs());
    bool stop = false;
    if (m_volume == m_ramp.to)
    {
        m_ramp.Clear();
        m_fadingIn = 0;
        m_fadingOut = 0;
        stop = m_volume == 0.0f;
    }
    SetVolume(m_volume);
    if (stop)
    {
        Stop(false);
    }
}

Sound::StopStep Sound::BeginStop(bool hasVoice, bool playing, bool immediate)
{
    if (playing && !immediate && m_volume != 0.0f && (!m_fadingOut || m_ramp.to != 0.0f))
    {
        FadeOutTo(0.0f, FadeSeconds());
        if (m_fadingOut)
        {
            return StopStep::kWait;
        }
        // Without a fade time the level is 0 already: the voice ends (or plays out) as after a fade.
    }
    if (!hasVoice)
    {
        return StopStep::kRelease;
    }
    // A playing sound at volume 0 that does not loop plays on silently to its end.
    const bool end = (m_volume == 0.0f && m_looping) || !playing || immediate;
    return end ? StopStep::kEndVoice : StopStep::kWait;
}

void Sound::FinishStop(int32_t id, bool isSample)
{
    if (m_soundSystem != nullptr)
    {
        if (m_handleIndex >= 0)
        {
            m_soundSystem->ReleaseHandleIndex(m_handleIndex);
        }
        m_soundSystem->ReleaseMp3Slot(id, isSample);
    }
    ClearFilters();
    Reset();
}

void Sound::SetDucked(bool on)
{
    if (on && !m_ducked)
    {
        m_savedVolume = m_volume;
        FadeOutTo(kDuckedLevel, FadeSeconds());
        m_ducked = 1;
    }
    else if (!on && m_ducked)
    {
        m_ducked = 0;
        FadeTo(m_savedVolume, FadeSeconds(), true);
    }
}

void Sound::SetFilterEnabled(uint32_t filterId, bool enabled)
{
    if (m_category == 0 || m_category == 3)
    {
        return;
    }
    if (m_filterManager == nullptr)
    {
        m_filterManager = FilterManager::GetInstance();
    }
    Filter* const filter = m_filterManager != nullptr ? m_filterManager->FindFilter(filterId) : nullptr;
    if (filter == nullptr)
    {
        return;
    }
    auto entry = std::find_if(m_filters.begin(), m_filters.end(),
                              [filterId](const FilterEntry& e) { return e.filter->GetId() == filterId; });
    if (entry != m_filters.end())
    {
        entry->enabled = enabled ? 1 : 0;
    }
    else
    {
        m_filters.push_back(FilterEntry{filter, static_cast<uint8_t>(enabled ? 1 : 0)});
        filter->SetUserCount(filter->GetUserCount() + 1);
    }
    if (!filter->IsActive() && enabled)
    {
        m_filterManager->ToggleFilter(filterId);
    }
}

void Sound::DisableFilter(uint32_t filterId)
{
    for (FilterEntry& entry : m_filters)
    {
        if (entry.filter->GetId() == filterId)
        {
            entry.enabled = 0;
        }
    }
}

void Sound::DisableAllFilters()
{
    for (FilterEntry& entry : m_filters)
    {
        entry.enabled = 0;
    }
}

void Sound::ClearFilters()
{
    for (FilterEntry& entry : m_filters)
    {
        Filter* const filter = entry.filter;
        if (filter->GetUserCount() <= 0)
        {
            continue;
        }
        filter->SetUserCount(filter->GetUserCount() - 1);
        if (filter->GetUserCount() == 0)
        {
            // Switched on first, so that the toggle switches it off and gives its stage back.
            filter->SetActive(true);
            if (m_filterManager != nullptr)
            {
                m_filterManager->ToggleFilter(filter->GetId());
            }
        }
    }
    m_filters.clear();
}

void Sound::ForgetFilters()
{
    ClearFilters();
    m_pendingFilters.clear();
}

} // namespace CorvAudio
