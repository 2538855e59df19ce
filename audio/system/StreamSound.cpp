// Stream sounds: opening the stream on a handle-table entry, its level, loops, the per-tick fade
// and stop, and the save and restore around a driver change.
#include "audio/system/StreamSound.h"

#include "audio/filters/FilterManager.h"
#include "audio/system/SoundSystem.h"

#include <algorithm>

namespace CorvAudio
{

using namespace plat::sound;

StreamSound::StreamSound()
{
    StreamSound::Reset();
}

StreamSound::~StreamSound() = default;

void StreamSound::Reset()
{
    Sound::Reset();
    m_streamId = -1;
    m_path = nullptr;
    m_handleSlot = nullptr;
    m_streamSample = nullptr;
    m_pan = 0.5f;
}

StreamHandle StreamSound::Stream() const
{
    return m_handleSlot != nullptr ? *m_handleSlot : nullptr;
}

bool StreamSound::OpenAndPrepare()
{
    m_handleSlot = m_soundSystem->StreamHandleFor(m_handleIndex, m_streamId, m_path);
    const StreamHandle stream = Stream();
    if (stream == nullptr)
    {
        return false;
    }
    if (m_looping)
    {
        AIL_set_stream_loop_count(stream, 0);
    }
    m_streamSample = AIL_stream_sample_handle(stream);
    return true;
}

int32_t StreamSound::Start()
{
    if (m_soundSystem == nullptr)
    {
        m_soundSystem = SoundSystem::GetInstance();
    }
    if (m_soundSystem == nullptr)
    {
        return kNoFreeHandle;
    }
    m_handleIndex = m_soundSystem->AcquireHandleIndex();
    if (m_handleIndex < 0)
    {
        return kNoFreeHandle;
    }
    if (m_path == nullptr)
    {
        // The entry was not marked, so it is not this sound's to release.
        m_handleIndex = -1;
        return kNoPath;
    }
    if (!OpenAndPrepare())
    {
        Stop(true);
        return kOpenFailed;
    }
    ApplyStartVolume();
    if (m_category != 0 && m_category != 3)
    {
        ApplyFilters(0.0f, true);
    }
    AIL_start_stream(Stream());
    return m_handleIndex;
}

void StreamSound::Stop(bool immediate)
{
    const StreamHandle stream = m_handleIndex >= 0 ? Stream() : nullptr;
    const bool playing = stream != nullptr && AIL_stream_status(stream) == kStatusPlaying;
    const StopStep step = BeginStop(stream != nullptr, playing, immediate);
    if (step == StopStep::kWait)
    {
        return;
    }
    if (step == StopStep::kEndVoice)
    {
        AIL_close_stream(stream);
        *m_handleSlot = nullptr;
    }
    FinishStop(m_streamId, false);
}

bool StreamSound::IsPlaying() const
{
    if (m_reserved)
    {
        return true;
    }
    const StreamHandle stream = Stream();
    return stream != nullptr && AIL_stream_status(stream) == kStatusPlaying;
}

int32_t StreamSound::GetLengthMs() const
{
    int32_t total = 0;
    if (const StreamHandle stream = Stream())
    {
        AIL_stream_ms_position(stream, &total, nullptr);
    }
    return total;
}

int32_t StreamSound::GetPositionMs() const
{
    int32_t current = 0;
    if (const StreamHandle stream = Stream())
    {
        AIL_stream_ms_position(stream, nullptr, &current);
    }
    return current;
}

void StreamSound::Update()
{
    if (m_handleSlot == nullptr || m_handleIndex < 0)
    {
        return;
    }
    if (AIL_stream_status(Stream()) != kStatusPlaying)
    {
        Stop(false);
        return;
    }
    if (m_category != 0 && m_category != 3)
    {
        ApplyFilters(0.0f, false);
    }
    AdvanceFade();
}

void StreamSound::SetVolume(float volume)
{
    if (!KeepVolume(volume))
    {
        return;
    }
    const float level = EffectiveLevel();
    AIL_set_sample_volume_pan(m_streamSample, level, m_pan);
    ApplySlotVolume(m_streamSample, level);
}

void StreamSound::ApplyFilters(float distanceSq, bool attach)
{
    if (m_filterManager != nullptr)
    {
        if (Filter* room = m_filterManager->CurrentRoomFilter())
        {
            room->Attach(m_streamSample, false);
        }
    }
    for (const FilterEntry& entry : m_filters)
    {
        if (attach)
        {
            entry.filter->Attach(m_streamSample, false);
        }
        entry.filter->SetActive(entry.enabled != 0);
        entry.filter->Update(m_streamSample, distanceSq, false);
    }
}

void StreamSound::SaveState()
{
    m_doNotResume = 1;
    const StreamHandle stream = Stream();
    if (stream != nullptr && AIL_stream_status(stream) == kStatusPlaying)
    {
        int32_t current = 0;
        AIL_stream_ms_position(stream, nullptr, &current);
        m_savedPositionMs = static_cast<uint32_t>(current);
        m_doNotResume = 0;
    }
}

void StreamSound::RestoreState()
{
    if (m_reserved || m_doNotResume || m_soundSystem == nullptr)
    {
        return;
    }
    if (!OpenAndPrepare())
    {
        Stop(true);
        return;
    }
    SetVolume(m_volume);
    ApplyFilters(0.0f, true);
    AIL_start_stream(Stream());
    AIL_set_stream_ms_position(Stream(), static_cast<int32_t>(m_savedPositionMs));
}

} // namespace CorvAudio
