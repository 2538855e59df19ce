// Sample sounds: starting a file image on a voice of the handle table, levels and pan, 3-D range
// fades, the per-tick update, stopping with a fade, filters and the save and restore around a
// driver change.
#include "audio/system/SampleSound.h"

#include "audio/filters/FilterManager.h"
#include "audio/regions/SoundRegionManager.h"
#include "audio/system/SoundFileTables.h"
#include "audio/system/SoundSystem.h"

#include <algorithm>

namespace CorvAudio
{

using namespace plat::sound;

SampleSound::SampleSound()
{
    SampleSound::Reset();
}

SampleSound::~SampleSound() = default;

void SampleSound::Reset()
{
    Sound::Reset();
    m_fileId = -1;
    m_fileRecord = nullptr;
    m_handleSlot = nullptr;
    m_waitingForLoad = 0;
    m_requestTimeMs = 0;
    m_pan = 0.5f;
    m_minDistance = 0.0f;
    m_maxDistance = 0.0f;
    m_maxDistanceSq = 0.0f;
    m_loopMaxDistance = 0.0f;
    m_x = 0.0f;
    m_y = 0.0f;
    m_z = 0.0f;
    m_keepOutOfRange = 0;
    m_notedGeneration = 0;
}

SampleHandle SampleSound::Voice() const
{
    return m_handleSlot != nullptr ? *m_handleSlot : nullptr;
}

bool SampleSound::SetVoiceFile(SampleHandle voice) const
{
    if (m_fileRecord == nullptr || m_fileRecord->Image() == nullptr || m_fileRecord->size <= 0)
    {
        return false;
    }
    return AIL_set_named_sample_file(voice, m_fileRecord->fileName, m_fileRecord->Image(), m_fileRecord->size,
                                     0) != 0;
}

void SampleSound::PrepareVoice(SampleHandle voice, bool starting)
{
    if (m_rateFactor > 0.0f && m_rateFactor != 1.0f)
    {
        if (m_fileRecord->nativeRate == 0)
        {
            m_fileRecord->nativeRate = AIL_sample_playback_rate(voice);
        }
        AIL_set_sample_playback_rate(
            voice, static_cast<int32_t>(static_cast<float>(m_fileRecord->nativeRate) * m_rateFactor));
    }
    if (m_positional)
    {
        AIL_set_sample_3D_position(voice, m_x, m_y, m_z);
        AIL_set_sample_3D_distances(voice, m_looping ? m_loopMaxDistance : m_maxDistance, m_minDistance, 1);
        AIL_set_sample_3D_orientation(voice, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }
    if (starting)
    {
        ApplyStartVolume();
    }
    else
    {
        SetVolume(m_volume);
    }
    if (m_category != 0 && m_category != 3)
    {
        // A restored voice keeps the region filters it had.
        if (starting)
        {
            CollectRegionFilters();
        }
        ApplyFilters(DistanceSqToListener(), true);
    }
    if (m_looping)
    {
        AIL_set_sample_loop_count(voice, 0);
    }
}

void SampleSound::CollectRegionFilters()
{
    if (m_regionManager != nullptr && !m_startedByRegion)
    {
        m_regionManager->CollectRegionFilters(m_x, m_y, m_z, m_regionFlag != 0, m_pendingFilters);
    }
}

int32_t SampleSound::Start()
{
    if (m_fileId < 1 || m_fileId > kMaxSampleFiles)
    {
        return kBadFileId;
    }
    if (m_fileRecord == nullptr || m_fileRecord->Image() == nullptr || m_fileRecord->size == 0)
    {
        return kNoFileImage;
    }
    if (m_soundSystem == nullptr)
    {
        m_soundSystem = SoundSystem::GetInstance();
    }
    if (m_soundSystem == nullptr)
    {
        return kNoFreeHandle;
    }
    if (m_soundSystem->CategoryVolume(m_category) == 0.0f)
    {
        return kNoVoice;
    }
    m_handleIndex = m_soundSystem->AcquireHandleIndex();
    if (m_handleIndex < 0)
    {
        return kNoFreeHandle;
    }
    m_handleSlot = m_soundSystem->GetSampleHandle(m_handleIndex, m_fileId);
    const SampleHandle voice = Voice();
    if (voice == nullptr)
    {
        m_handleIndex = -1;
        m_handleSlot = nullptr;
        return kNoVoice;
    }
    // On refusal the entry stays marked; the next update finds the voice silent and stops the sound.
    // The file is not offered to the decoder again.
    if (!SetVoiceFile(voice))
    {
        m_fileRecord->undecodable = true;
        return kFileRefused;
    }
    PrepareVoice(voice, true);
    AIL_start_sample(voice);
    m_playSequence = NextPlaySequence();
    m_notedGeneration = m_soundSystem->NoteFileUse(m_fileId);
    return m_handleIndex;
}

void SampleSound::ReleaseNotedUse()
{
    if (m_notedGeneration != 0 && m_soundSystem != nullptr)
    {
        m_soundSystem->ReleaseFileUse(m_fileId, m_notedGeneration);
    }
    m_notedGeneration = 0;
}

void SampleSound::Stop(bool immediate)
{
    const SampleHandle voice = m_handleIndex >= 0 ? Voice() : nullptr;
    const bool playing = voice != nullptr && AIL_sample_status(voice) == kStatusPlaying;
    const StopStep step = BeginStop(voice != nullptr, playing, immediate);
    if (step == StopStep::kWait)
    {
        return;
    }
    if (step == StopStep::kEndVoice)
    {
        AIL_end_sample(voice);
        ReleaseNotedUse();
    }
    FinishStop(m_fileId, true);
}

bool SampleSound::IsPlaying() const
{
    if (m_waitingForLoad || m_reserved)
    {
        return true;
    }
    const SampleHandle voice = Voice();
    return voice != nullptr && AIL_sample_status(voice) == kStatusPlaying;
}

int32_t SampleSound::GetLengthMs() const
{
    int32_t total = 0;
    if (const SampleHandle voice = Voice())
    {
        AIL_sample_ms_position(voice, &total, nullptr);
    }
    return total;
}

int32_t SampleSound::GetPositionMs() const
{
    int32_t current = 0;
    if (const SampleHandle voice = Voice())
    {
        AIL_sample_ms_position(voice, nullptr, &current);
    }
    return current;
}

void SampleSound::Update()
{
    if (m_handleSlot == nullptr || m_handleIndex < 0 || m_waitingForLoad)
    {
        return;
    }
    const SampleHandle voice = Voice();
    if (AIL_sample_status(voice) != kStatusPlaying)
    {
        Stop(true);
        return;
    }
    const float distanceSq = DistanceSqToListener();
    if (m_positional)
    {
        if (m_looping && distanceSq > m_maxDistanceSq && !m_keepOutOfRange)
        {
            Stop(false);
            m_outOfRange = 1;
            if (m_handleIndex < 0)
            {
                return;
            }
        }
        if (m_outOfRange && distanceSq < m_maxDistanceSq)
        {
            // Back towards the level the range fade started from.
            FadeOutTo(m_ramp.from, FadeSeconds());
            m_outOfRange = 0;
        }
    }
    else if (m_looping && m_volume == 0.0f && m_ramp.to == 0.0f)
    {
        Stop(false);
        if (m_handleIndex < 0)
        {
            return;
        }
    }
    if (m_category != 0 && m_category != 3)
    {
        CollectRegionFilters();
        ApplyFilters(distanceSq, false);
    }
    AdvanceFade();
}

void SampleSound::SetVolume(float volume)
{
    if (!KeepVolume(volume))
    {
        return;
    }
    const SampleHandle voice = Voice();
    const float level = EffectiveLevel();
    if (!m_positional)
    {
        AIL_set_sample_volume_pan(voice, kSamplePanLevel, m_pan);
        float left = 0.0f;
        float right = 0.0f;
        AIL_sample_volume_levels(voice, &left, &right);
        AIL_set_sample_volume_levels(voice, left * level, right * level);
    }
    else
    {
        AIL_set_sample_volume_levels(voice, level * kPositionalLevel, level * kPositionalLevel);
    }
    ApplySlotVolume(voice, level);
}

void SampleSound::ApplyFilters(float distanceSq, bool attach)
{
    if (m_category == 0 || m_category == 3)
    {
        return;
    }
    if (m_filters.empty() && m_pendingFilters.empty() &&
        (m_filterManager == nullptr || !m_filterManager->HasFilters()))
    {
        return; // nothing to attach or update
    }
    const SampleHandle voice = Voice();
    const bool is3D = m_positional != 0;
    if (m_filterManager != nullptr)
    {
        if (attach)
        {
            m_filterManager->AttachGlobalFilters(voice, is3D);
        }
        m_filterManager->UpdateGlobalFilters(voice, distanceSq, is3D);
        if (Filter* room = m_filterManager->CurrentRoomFilter())
        {
            room->Attach(voice, is3D);
        }
    }
    for (auto pending = m_pendingFilters.begin(); pending != m_pendingFilters.end();)
    {
        const uint32_t id = pending->filter->GetId();
        auto held = std::find_if(m_filters.begin(), m_filters.end(),
                                 [id](const FilterEntry& e) { return e.filter->GetId() == id; });
        if (held != m_filters.end())
        {
            held->enabled = pending->enabled;
            pending = m_pendingFilters.erase(pending);
        }
        else
        {
            ++pending;
        }
    }
    const bool restart = !attach && !m_pendingFilters.empty();
    if (restart)
    {
        SaveState();
    }
    for (const FilterEntry& pending : m_pendingFilters)
    {
        SetFilterEnabled(pending.filter->GetId(), pending.enabled != 0);
        if (!attach)
        {
            pending.filter->SetActive(true);
            pending.filter->Attach(voice, is3D);
        }
    }
    m_pendingFilters.clear();
    if (restart)
    {
        // The voice restarts where it was, so that the new stages take effect.
        RestoreState();
    }
    for (const FilterEntry& entry : m_filters)
    {
        if (attach)
        {
            entry.filter->Attach(voice, is3D);
        }
        entry.filter->SetActive(entry.enabled != 0);
        entry.filter->Update(voice, distanceSq, is3D);
    }
}

void SampleSound::SaveState()
{
    const SampleHandle voice = Voice();
    if (voice != nullptr && AIL_sample_status(voice) == kStatusPlaying)
    {
        int32_t current = 0;
        AIL_sample_ms_position(voice, nullptr, &current);
        m_savedPositionMs = static_cast<uint32_t>(current);
        m_doNotResume = 0;
    }
    else
    {
        m_doNotResume = m_waitingForLoad ? 0 : 1;
    }
}

void SampleSound::RestoreState()
{
    if (m_reserved || m_doNotResume || m_waitingForLoad || m_soundSystem == nullptr)
    {
        return;
    }
    m_handleSlot = m_soundSystem->GetSampleHandle(m_handleIndex, m_fileId);
    const SampleHandle voice = Voice();
    if (voice == nullptr)
    {
        m_handleIndex = -1;
        m_handleSlot = nullptr;
        return;
    }
    if (!SetVoiceFile(voice))
    {
        return;
    }
    PrepareVoice(voice, false);
    AIL_start_sample(voice);
    AIL_set_sample_ms_position(voice, static_cast<int32_t>(m_savedPositionMs));
}

void SampleSound::SetPosition(float x, float y, float z, uint8_t regionFlag)
{
    if (x == 0.0f && m_x != 0.0f)
    {
        return;
    }
    m_x = x;
    m_y = y;
    m_z = z;
    m_regionFlag = regionFlag;
    if (m_positional)
    {
        if (const SampleHandle voice = m_handleIndex >= 0 ? Voice() : nullptr)
        {
            AIL_set_sample_3D_position(voice, x, y, z);
        }
    }
}

void SampleSound::GetPosition(float& x, float& y, float& z, uint8_t& regionFlag) const
{
    x = m_x;
    y = m_y;
    z = m_z;
    regionFlag = m_regionFlag;
}

bool SampleSound::Set3DParams(bool keepOutOfRange, float minDistance, float maxDistance, float x, float y,
                              float z)
{
    m_positional = 1;
    m_x = x;
    m_y = y;
    m_z = z;
    m_minDistance = minDistance;
    m_maxDistance = maxDistance;
    m_maxDistanceSq = maxDistance * maxDistance;
    m_loopMaxDistance = maxDistance + 0.5f * m_fadeTimeMs;
    m_keepOutOfRange = keepOutOfRange ? 1 : 0;
    return DistanceSqToListener() <= m_maxDistanceSq || m_keepOutOfRange;
}

float SampleSound::DistanceSqToListener() const
{
    if (!m_positional)
    {
        return 0.0f;
    }
    const ListenerPosition& listener = SoundSystem::GetListenerCopy();
    const float dx = m_x - listener.x;
    const float dy = m_y - listener.y;
    const float dz = m_z - listener.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace CorvAudio
