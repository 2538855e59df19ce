// The sound system's plays and the audio tick: sounds taken from their pools and configured,
// waiting samples started when their file has loaded, the master fade, the end-of-sample
// callbacks, ducking, and stopped sounds returned to their pools.
#include "audio/filters/FilterManager.h"
#include "audio/system/EndOfSampleQueue.h"
#include "audio/system/SampleSound.h"
#include "audio/system/SoundSystem.h"
#include "audio/system/StreamSound.h"

#include <algorithm>
#include <atomic>

namespace CorvAudio
{

using namespace plat::sound;

namespace
{
// Filled on the mixer thread by the end-of-sample callback, drained by the tick.
EndOfSampleQueue g_endedSamples;
} // namespace

Sound* SoundSystem::ReserveSound(int32_t kind)
{
    Sound* sound = nullptr;
    if (kind == kSampleKind)
    {
        sound = m_samplePool.PopFront();
    }
    else if (kind == kStreamKind)
    {
        sound = m_streamPool.PopFront();
    }
    if (sound == nullptr)
    {
        return nullptr;
    }
    sound->Reset();
    sound->SetReserved(true);
    m_activeSounds.push_back(sound);
    return sound;
}

void SoundSystem::ReturnTakenMp3(bool tookMp3, int32_t id, bool isSample)
{
    if (tookMp3)
    {
        ReleaseMp3Slot(id, isSample);
    }
}

void SoundSystem::ConfigureSound(Sound& sound, const PlaySettings& play)
{
    sound.SetRegionFlag(play.regionFlag);
    sound.Configure(play.looping, play.volume, play.maxVolume, play.rateFactor, play.fadeTimeMs,
                    play.category);
}

SampleSound* SoundSystem::TakeSampleSound(int32_t fileId, const PlaySettings& play, Sound* reserved,
                                          bool& fromPool)
{
    if (!m_started || fileId < 1 || fileId > kMaxSampleFiles)
    {
        return nullptr;
    }
    const SoundFileRecord& record = Record(fileId);
    if (record.state == kFileFailed || record.undecodable || (record.state == kFileLoaded && !record.buffer))
    {
        return nullptr;
    }
    const bool tookMp3 = record.isMp3 != 0;
    if (tookMp3 && !TakeMp3Slot())
    {
        return nullptr;
    }
    fromPool = reserved == nullptr;
    SampleSound* sound = nullptr;
    if (!fromPool)
    {
        if (reserved->GetKind() == kSampleKind)
        {
            sound = static_cast<SampleSound*>(reserved);
            sound->SetReserved(false);
        }
    }
    else if ((sound = m_samplePool.PopFront()) != nullptr)
    {
        sound->Reset();
    }
    if (sound == nullptr)
    {
        ReturnTakenMp3(tookMp3, fileId, true);
        return nullptr;
    }
    ConfigureSound(*sound, play);
    sound->SetFile(fileId, &Record(fileId));
    return sound;
}

void SoundSystem::RefuseSampleSound(SampleSound* sound, bool immediate, bool fromPool)
{
    sound->Stop(immediate);
    if (fromPool)
    {
        m_samplePool.PushBack(sound);
    }
}

SampleSound* SoundSystem::StartOrLoad(SampleSound* sound, int32_t fileId, bool fromPool)
{
    SoundFileRecord& record = Record(fileId);
    if (record.state == kFileLoaded)
    {
        ++m_playsFound;
        sound->Start();
    }
    else
    {
        if (record.state == kFileLoading)
        {
            ++m_playsFound;
        }
        else
        {
            ++m_playsLoaded;
            if (!LoadSample(fileId, record.fileName))
            {
                RefuseSampleSound(sound, true, fromPool);
                return nullptr;
            }
        }
        sound->SetRequestTimeMs(AudioTimeMs());
        sound->SetWaitingForLoad(true);
    }
    if (fromPool)
    {
        m_activeSounds.push_back(sound);
    }
    return sound;
}

SampleSound* SoundSystem::PlaySound(int32_t fileId, float fadeTimeMs, int32_t category, uint8_t regionFlag,
                                    float volume, float maxVolume, float pan, float pitchScale, bool looping,
                                    Sound* reserved)
{
    if (!IsCategoryAudible(category))
    {
        return nullptr;
    }
    bool fromPool = false;
    SampleSound* const sound =
        TakeSampleSound(fileId, {fadeTimeMs, category, regionFlag, volume, maxVolume, pitchScale, looping},
                        reserved, fromPool);
    if (sound == nullptr)
    {
        return nullptr;
    }
    sound->SetPan(pan);
    return StartOrLoad(sound, fileId, fromPool);
}

SampleSound* SoundSystem::Play3DSound(int32_t fileId, float x, float y, float z, float minDistance,
                                      float maxDistance, float fadeTimeMs, int32_t category,
                                      uint8_t regionFlag, float volume, float maxVolume, float pitchScale,
                                      bool looping, bool keepOutOfRange, Sound* reserved)
{
    bool fromPool = false;
    SampleSound* const sound =
        TakeSampleSound(fileId, {fadeTimeMs, category, regionFlag, volume, maxVolume, pitchScale, looping},
                        reserved, fromPool);
    if (sound == nullptr)
    {
        return nullptr;
    }
    if (!sound->Set3DParams(keepOutOfRange, minDistance, maxDistance, x, y, z))
    {
        RefuseSampleSound(sound, false, fromPool);
        return nullptr;
    }
    return StartOrLoad(sound, fileId, fromPool);
}

StreamSound* SoundSystem::PlayStream(int32_t streamId, float fadeTimeMs, int32_t category, uint8_t regionFlag,
                                     float volume, float maxVolume, bool looping, Sound* reserved)
{
    if (!m_started || streamId < 1 || streamId > kMaxStreams)
    {
        return nullptr;
    }
    StreamRecord& record = m_streams[static_cast<size_t>(streamId - 1)];
    if (record.streamName[0] == '\0')
    {
        return nullptr;
    }
    const bool tookMp3 = record.isMp3 != 0;
    if (tookMp3 && !TakeMp3Slot())
    {
        return nullptr;
    }
    volume = std::max(volume, 0.0f);
    StreamSound* sound = nullptr;
    const bool fromPool = reserved == nullptr;
    if (!fromPool)
    {
        if (reserved->GetKind() != kStreamKind)
        {
            ReturnTakenMp3(tookMp3, streamId, false);
            return nullptr;
        }
        sound = static_cast<StreamSound*>(reserved);
        sound->SetReserved(false);
    }
    else
    {
        sound = m_streamPool.PopFront();
        if (sound == nullptr)
        {
            ReturnTakenMp3(tookMp3, streamId, false);
            return nullptr;
        }
        sound->Reset();
    }
    ConfigureSound(*sound, {fadeTimeMs, category, regionFlag, volume, maxVolume, 1.0f, looping});
    sound->SetStream(streamId, record.streamName);
    sound->Start();
    if (fromPool)
    {
        m_activeSounds.push_back(sound);
    }
    return sound;
}

void SoundSystem::ReturnToPool(Sound* sound)
{
    if (sound->GetKind() == kSampleKind)
    {
        m_samplePool.PushBack(static_cast<SampleSound*>(sound));
    }
    else
    {
        m_streamPool.PushBack(static_cast<StreamSound*>(sound));
    }
    // A registration still waiting for this sound's file would otherwise attach to whatever the
    // pooled sound plays next.
    m_pendingEndCallbacks.remove_if([sound](const PendingEndCallback& entry)
                                    { return entry.sound == sound; });
}

void SoundSystem::StopAll()
{
    if (!m_started)
    {
        return;
    }
    while (!m_activeSounds.empty())
    {
        Sound* const sound = m_activeSounds.front();
        sound->Stop(true);
        m_activeSounds.erase(m_activeSounds.begin());
        ReturnToPool(sound);
    }
}

int32_t SoundSystem::CountPlayingSamples(int32_t fileId) const
{
    return static_cast<int32_t>(std::count_if(m_activeSounds.begin(), m_activeSounds.end(),
                                              [fileId](Sound* s) {
                                                  return s->GetKind() == kSampleKind &&
                                                         static_cast<SampleSound*>(s)->GetFileId() == fileId;
                                              }));
}

int32_t SoundSystem::CountPlayingStreams(int32_t streamId) const
{
    return static_cast<int32_t>(std::count_if(
        m_activeSounds.begin(), m_activeSounds.end(),
        [streamId](Sound* s)
        { return s->GetKind() == kStreamKind && static_cast<StreamSound*>(s)->GetStreamId() == streamId; }));
}

void SoundSystem::RefreshFilters()
{
    for (Sound* sound : m_activeSounds)
    {
        sound->DisableAllFilters();
    }
    if (FilterManager* filters = FilterManager::GetInstance())
    {
        filters->ClearRoomFilter();
    }
}

void SoundSystem::ForgetFilters()
{
    for (Sound* sound : m_activeSounds)
    {
        sound->ForgetFilters();
    }
}

void SoundSystem::LoadFilterFile(const char* name)
{
    if (FilterManager* filters = FilterManager::GetInstance())
    {
        filters->LoadFilterFile(name);
    }
}

void SoundSystem::ToggleFilter(uint32_t id)
{
    if (FilterManager* filters = FilterManager::GetInstance())
    {
        filters->ToggleFilter(id);
    }
}

Filter* SoundSystem::FindFilter(uint32_t id)
{
    FilterManager* const filters = FilterManager::GetInstance();
    return filters != nullptr ? filters->FindFilter(id) : nullptr;
}

void SoundSystem::OnEndOfSample(SampleHandle sample)
{
    // On the mixer thread: only the hand-over to the main thread happens here.
    AIL_register_EOB_callback(sample, nullptr);
    g_endedSamples.Push(sample);
}

bool SoundSystem::RegisterEndCallback(Sound* sound, EndCallback callback, void* userValue)
{
    if (sound == nullptr || sound->GetKind() != kSampleKind || !m_started)
    {
        return false;
    }
    auto* const sample = static_cast<SampleSound*>(sound);
    const PendingEndCallback registration{sound, callback, userValue};
    if (sample->GetHandleIndex() >= 0)
    {
        const SampleHandle handle = m_handleTable[static_cast<size_t>(sample->GetHandleIndex())].sampleHandle;
        if (handle == nullptr)
        {
            return false;
        }
        AIL_register_EOB_callback(handle, &SoundSystem::OnEndOfSample);
        // A short sample the mixer played out before its end could be reported: the next tick
        // runs the callback all the same.
        const bool ended = AIL_sample_status(handle) == kStatusDone;
        m_endCallbacks[handle] = EndCallbackEntry{sound, callback, userValue, ended};
        m_pendingEndCallbacks.remove(registration);
        return true;
    }
    if (sample->IsWaitingForLoad())
    {
        if (std::find(m_pendingEndCallbacks.begin(), m_pendingEndCallbacks.end(), registration) ==
            m_pendingEndCallbacks.end())
        {
            m_pendingEndCallbacks.push_back(registration);
        }
        return true;
    }
    return false;
}

void SoundSystem::DiscardEndedSamples()
{
    const void* ended = nullptr;
    while (g_endedSamples.Pop(ended))
    {
    }
}

void SoundSystem::DrainEndedSamples()
{
    const void* ended = nullptr;
    while (g_endedSamples.Pop(ended))
    {
        auto* const handle = static_cast<SampleHandle>(const_cast<void*>(ended));
        const auto found = m_endCallbacks.find(handle);
        // A voice that plays again by now ended an earlier play.
        if (found != m_endCallbacks.end() && AIL_sample_status(handle) != kStatusPlaying)
        {
            found->second.fired = true;
        }
    }
}

void SoundSystem::Update()
{
    if (!m_started)
    {
        return;
    }
    PollSampleLoads();
    const uint32_t now = AudioTimeMs();
    m_tickMs = now;

    for (Sound* sound : m_activeSounds)
    {
        if (sound->GetKind() != kSampleKind)
        {
            continue;
        }
        auto* const sample = static_cast<SampleSound*>(sound);
        if (!sample->IsWaitingForLoad() || sample->GetRequestTimeMs() > now)
        {
            continue;
        }
        const int32_t state =
            sample->GetFileRecord() != nullptr ? sample->GetFileRecord()->state : kFileEmpty;
        if (state == kFileLoaded)
        {
            sample->SetRequestTimeMs(0);
            sample->SetWaitingForLoad(false);
            sample->Start();
        }
        else if (state != kFileLoading)
        {
            sample->Stop(true);
        }
    }

    if (m_masterRamp.endMs != 0)
    {
        const float volume = m_masterRamp.ValueAt(now);
        m_masterVolume = volume;
        if (volume == m_masterRamp.to)
        {
            m_masterRamp.Clear();
        }
        SetMasterVolume(volume);
    }

    for (auto pending = m_pendingEndCallbacks.begin(); pending != m_pendingEndCallbacks.end();)
    {
        // A registration that succeeds removes its own entry.
        const PendingEndCallback entry = *pending++;
        RegisterEndCallback(entry.sound, entry.callback, entry.userValue);
    }

    DrainEndedSamples();
    // One at a time: a callback may register or play again.
    for (;;)
    {
        const auto entry = std::find_if(m_endCallbacks.begin(), m_endCallbacks.end(),
                                        [](const auto& pair) { return pair.second.fired; });
        if (entry == m_endCallbacks.end())
        {
            break;
        }
        const EndCallbackEntry fired = entry->second;
        m_endCallbacks.erase(entry);
        if (fired.callback != nullptr)
        {
            fired.callback(fired.sound, fired.userValue);
        }
    }

    size_t kept = 0;
    for (size_t i = 0; i < m_activeSounds.size(); ++i)
    {
        Sound* const sound = m_activeSounds[i];
        if (m_exclusiveSound != nullptr && m_exclusiveSound->IsPlaying())
        {
            if (sound->GetCategory() == 0 && sound != m_exclusiveSound)
            {
                sound->SetDucked(true);
            }
        }
        else
        {
            sound->SetDucked(false);
            m_exclusiveSound = nullptr;
        }
        sound->Update();
        if (!sound->IsPlaying())
        {
            sound->Stop(true);
            ReturnToPool(sound);
            continue;
        }
        m_activeSounds[kept++] = sound;
    }
    m_activeSounds.resize(kept);
    m_lastUpdateMs = now;
}

} // namespace CorvAudio
