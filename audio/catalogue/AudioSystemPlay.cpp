// Playback of the catalogue's sound definitions and groups through the sound system, with their
// chances, random values and voice limits.
#include "audio/catalogue/AudioSystem.h"

#include "audio/catalogue/CatalogueCells.h"
#include "audio/system/SampleSound.h"
#include "audio/system/SoundSystem.h"
#include "audio/system/StreamSound.h"
#include "core/threads/Rand15.h"
#include "core/threads/Timer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace CorvAudio
{
namespace
{

constexpr float kRandScale = 1.0f / static_cast<float>(kRand15Max);

float DrawUnit()
{
    return static_cast<float>(Rand15()) * kRandScale;
}

bool PlaysFile(const Sound* sound, const CatalogueSoundRecord& record)
{
    int32_t file = 0;
    if (sound->GetKind() == 0)
    {
        file = static_cast<const SampleSound*>(sound)->GetFileId();
    }
    else
    {
        file = static_cast<const StreamSound*>(sound)->GetStreamId();
    }
    return file == record.fileId || (record.hasAlternate != 0 && file == record.alternateFileId);
}

float ListenerDistanceSquared(float x, float y, float z)
{
    float lx = 0.0f;
    float ly = 0.0f;
    float lz = 0.0f;
    SoundSystem::GetInstance()->GetListenerPosition(lx, ly, lz);
    return (x - lx) * (x - lx) + (y - ly) * (y - ly) + (z - lz) * (z - lz);
}

float Clamped(float value, float limit)
{
    return std::max(-limit, std::min(limit, value));
}

} // namespace

void AudioSystem::GiveBack(Sound* sound)
{
    if (sound != nullptr)
    {
        sound->SetReserved(false);
    }
}

namespace
{
bool g_catalogueGlobalPlayback = true;

// Region plays need a started sound system, playback enabled and a catalogue.
AudioSystem* RegionCatalogue(Sound* sound)
{
    SoundSystem* sounds = SoundSystem::GetInstance();
    AudioSystem* catalogue = AudioSystem::GetInstance();
    if (sounds == nullptr || !sounds->IsStarted() || !AudioSystem::IsPlaybackEnabled() ||
        catalogue == nullptr)
    {
        if (sound != nullptr)
        {
            sound->SetReserved(false);
        }
        return nullptr;
    }
    return catalogue;
}
} // namespace

void AudioSystem::SetPlaybackEnabled(bool on)
{
    g_catalogueGlobalPlayback = on;
}

bool AudioSystem::IsPlaybackEnabled()
{
    return g_catalogueGlobalPlayback;
}

int32_t AudioSystem::LookupNameOfInstance(const char* name)
{
    const AudioSystem* catalogue = GetInstance();
    return catalogue != nullptr ? catalogue->LookupName(name) : 0;
}

int32_t AudioSystem::GetHandleTypeOfInstance(int32_t handle)
{
    const AudioSystem* catalogue = GetInstance();
    return catalogue != nullptr ? catalogue->GetHandleType(handle) : -1;
}

bool AudioSystem::IsStreamHandleOfInstance(int32_t handle)
{
    const AudioSystem* catalogue = GetInstance();
    return catalogue != nullptr && catalogue->IsStreamHandle(handle);
}

Sound* AudioSystem::PlayForRegion(Sound* sound, int32_t handle, float volume)
{
    AudioSystem* catalogue = RegionCatalogue(sound);
    return catalogue != nullptr ? catalogue->PlayHandle(handle, 0, CataloguePlacement::Flat(volume), 0, sound)
                                : nullptr;
}

Sound* AudioSystem::PlayForRegionAt(Sound* sound, int32_t handle, float volume, float x, float y, float z)
{
    AudioSystem* catalogue = RegionCatalogue(sound);
    return catalogue != nullptr
               ? catalogue->PlayHandle(handle, 0, CataloguePlacement::At(x, y, z, volume), 0, sound)
               : nullptr;
}

bool AudioSystem::IsStreamHandle(int32_t handle) const
{
    if (!IsInitialised() || handle == 0)
    {
        return false;
    }
    const int32_t id = CatalogueHandleId(handle);
    switch (CatalogueHandleKind(handle))
    {
    case kCatalogueSound:
    {
        const CatalogueSoundRecord* record = GetSound(id);
        return record != nullptr && record->type == 1;
    }
    case kCatalogueGroup:
    {
        const CatalogueGroupRecord* group = GetGroup(id);
        return group != nullptr && group->current != nullptr && group->current->GetKind() == 1;
    }
    case kCatalogueQueue:
    case kCatalogueLoop:
    case kCatalogueEvent:
        return GetHandleType(handle) == 1;
    case kCatalogueDelayedPlay:
        return id >= 1 && id <= static_cast<int32_t>(m_delayedPlays.size()) &&
               m_delayedPlays[static_cast<size_t>(id - 1)].active &&
               IsStreamHandle(m_delayedPlays[static_cast<size_t>(id - 1)].handle);
    default:
        return false;
    }
}

float AudioSystem::DrawInRange(float minimum, float width) const
{
    return width == 0.0f ? minimum : minimum + DrawUnit() * width;
}

Sound* AudioSystem::PlayHandle(int32_t handle, int32_t delayMs, const CataloguePlacement& placement,
                               uint8_t regionFlag, Sound* sound)
{
    SoundSystem* sounds = SoundSystem::GetInstance();
    if (sounds == nullptr || !sounds->IsStarted() || !IsInitialised() || handle == 0)
    {
        GiveBack(sound);
        return nullptr;
    }
    if (delayMs != 0)
    {
        return StartDelayedPlay(handle, delayMs, placement, regionFlag, sound);
    }
    // A group, queue, loop or event that names itself, directly or through others, stops here
    // instead of recursing without end.
    if (m_playDepth >= kMaxPlayDepth)
    {
        GiveBack(sound);
        return nullptr;
    }
    struct DepthScope
    {
        int32_t& depth;
        explicit DepthScope(int32_t& d) : depth(++d) {}
        ~DepthScope() { --depth; }
        DepthScope(const DepthScope&) = delete;
        DepthScope& operator=(const DepthScope&) = delete;
    } scope(m_playDepth);
    const int32_t id = CatalogueHandleId(handle);
    switch (CatalogueHandleKind(handle))
    {
    case kCatalogueSound:
        return PlaySoundDef(id, regionFlag, placement, sound);
    case kCatalogueGroup:
        return PlayGroup(id, regionFlag, placement, sound);
    case kCatalogueQueue:
        return PlayQueue(id, regionFlag, placement, sound);
    case kCatalogueLoop:
        return PlayLoop(id, regionFlag, placement, sound);
    case kCatalogueEvent:
        return PlayEvent(id, regionFlag, placement, sound);
    default:
        GiveBack(sound);
        return nullptr;
    }
}

bool AudioSystem::MakeRoomInPolyGroup(const CatalogueSoundRecord& record, const CataloguePlacement& placement)
{
    const int32_t groupId = CatalogueHandleId(record.polyGroup);
    if (CatalogueHandleKind(record.polyGroup) != kCataloguePolyGroup || groupId < 1 ||
        groupId > kMaxPolyGroups || !m_polyGroups[static_cast<size_t>(groupId - 1)].enabled)
    {
        return true;
    }
    CataloguePolyGroup& group = m_polyGroups[static_cast<size_t>(groupId - 1)];
    SoundSystem& sounds = *SoundSystem::GetInstance();
    const auto count = [&sounds, &record](int32_t file)
    { return record.type == 1 ? sounds.CountPlayingStreams(file) : sounds.CountPlayingSamples(file); };
    const int32_t n = count(record.fileId) + (record.hasAlternate != 0 ? count(record.alternateFileId) : 0);
    const bool full = group.maxVoices != 0 && group.playing >= group.maxVoices;
    const bool recordFull = record.perFileLimit != 0 && n >= record.perFileLimit;
    const bool groupFileFull = group.perFileLimit != 0 && n >= group.perFileLimit;
    if (!full && !recordFull && !groupFileFull)
    {
        return true;
    }
    if (group.mode == 0)
    {
        return false;
    }
    int32_t victims = 0;
    const bool sameFile = recordFull || groupFileFull;
    if (recordFull)
    {
        victims = n - record.perFileLimit + 1;
    }
    else if (groupFileFull)
    {
        victims = n - group.perFileLimit + 1;
    }
    else
    {
        victims = group.playing - group.maxVoices + 1;
    }
    const bool newIsPositionalSample = placement.positional && record.type == 0;
    const float newDistance =
        newIsPositionalSample ? ListenerDistanceSquared(placement.x, placement.y, placement.z) : 0.0f;
    for (; victims > 0; --victims)
    {
        auto victim = group.sounds.end();
        float farthest = -1.0f;
        for (auto it = group.sounds.begin(); it != group.sounds.end(); ++it)
        {
            Sound* candidate = *it;
            if (sameFile && !PlaysFile(candidate, record))
            {
                continue;
            }
            if (!candidate->IsPositional())
            {
                victim = it;
                break;
            }
            float cx = 0.0f;
            float cy = 0.0f;
            float cz = 0.0f;
            uint8_t flag = 0;
            candidate->GetPosition(cx, cy, cz, flag);
            const float distance = ListenerDistanceSquared(cx, cy, cz);
            if (distance > farthest)
            {
                farthest = distance;
                victim = it;
            }
        }
        if (victim == group.sounds.end())
        {
            return false;
        }
        if ((*victim)->IsPositional() && newIsPositionalSample && newDistance > farthest)
        {
            return false;
        }
        Sound* stopped = *victim;
        const float fadeMs = group.fadeOutMs != 0.0f ? group.fadeOutMs : stopped->GetFadeTimeMs();
        if (stopped->IsPlaying())
        {
            stopped->FadeOutTo(0.0f, fadeMs / 1000.0f);
        }
        else
        {
            stopped->Stop(false);
        }
        group.sounds.erase(victim);
        --group.playing;
    }
    return true;
}

Sound* AudioSystem::PlaySoundDef(int32_t id, uint8_t regionFlag, const CataloguePlacement& placement,
                                 Sound* sound)
{
    const CatalogueSoundRecord* record = GetSound(id);
    SoundSystem* sounds = SoundSystem::GetInstance();
    Sound* started = nullptr;
    if (record != nullptr && sounds != nullptr)
    {
        const float chance = DrawUnit();
        bool play = !(chance > record->chance || record->chance == 0.0f);
        play = play && MakeRoomInPolyGroup(*record, placement);
        if (play)
        {
            const int32_t file =
                (record->hasAlternate != 0 && m_useAlternateFiles) ? record->alternateFileId : record->fileId;
            float pitch = DrawInRange(record->pitchMin, record->pitchRange);
            float volume = DrawInRange(record->volumeMin, record->volumeRange);
            const float pan = DrawInRange(record->panMin, record->panRange);
            if (m_monsterScale != 0.0f)
            {
                pitch *= 1.0f - Clamped(m_monster.pitchSlope * (m_monsterScale - 1.0f), m_monster.pitchLimit);
                volume *=
                    1.0f + Clamped(m_monster.volumeSlope * (m_monsterScale - 1.0f), m_monster.volumeLimit);
            }
            const bool looping = (m_state & kStateLoopNextPlay) != 0;
            const bool keep = (m_state & kStateKeepNextPlay) != 0;
            const float volumeFactor = placement.volumeFactor;
            if (record->type == 1)
            {
                started = sounds->PlayStream(file, record->fadeMs, record->category, regionFlag,
                                             volume * volumeFactor, volume, looping, sound);
            }
            else if (placement.positional)
            {
                started =
                    sounds->Play3DSound(file, placement.x, placement.y, placement.z, record->minDistance,
                                        record->maxDistance, record->fadeMs, record->category, regionFlag,
                                        volume * volumeFactor, volume, pitch, looping, keep, sound);
            }
            else
            {
                started = sounds->PlaySound(file, record->fadeMs, record->category, regionFlag,
                                            volume * volumeFactor, volume, pan, pitch, looping, sound);
            }
        }
        if (started != nullptr)
        {
            const int32_t groupId = CatalogueHandleId(record->polyGroup);
            if (CatalogueHandleKind(record->polyGroup) == kCataloguePolyGroup && groupId >= 1 &&
                groupId <= kMaxPolyGroups && m_polyGroups[static_cast<size_t>(groupId - 1)].enabled)
            {
                m_polyGroups[static_cast<size_t>(groupId - 1)].sounds.push_back(started);
                ++m_polyGroups[static_cast<size_t>(groupId - 1)].playing;
            }
            if (record->tag != 0)
            {
                m_taggedSounds.emplace_back(record->tag, started);
            }
        }
    }
    if (started == nullptr)
    {
        GiveBack(sound);
    }
    m_state &= ~(kStateLoopNextPlay | kStateKeepNextPlay);
    m_monsterScale = 0.0f;
    return started;
}

Sound* AudioSystem::PlayGroup(int32_t id, uint8_t regionFlag, const CataloguePlacement& placement,
                              Sound* sound)
{
    if (id < 1 || id > static_cast<int32_t>(m_groups.size()) || !m_groups[static_cast<size_t>(id - 1)].valid)
    {
        GiveBack(sound);
        return nullptr;
    }
    CatalogueGroupRecord& group = m_groups[static_cast<size_t>(id - 1)];
    const float chance = DrawUnit();
    const int32_t count = static_cast<int32_t>(group.members.size());
    if (chance > group.chance || group.chance == 0.0f || count == 0)
    {
        GiveBack(sound);
        return nullptr;
    }
    if (group.shufflePosition >= count)
    {
        for (int32_t i = 1; i < count; ++i)
        {
            std::swap(group.members[static_cast<size_t>(i)],
                      group.members[static_cast<size_t>(Rand15() % (i + 1))]);
        }
        group.shufflePosition = 0;
        if (count >= 2 && group.members[0] == group.lastPlayed)
        {
            group.shufflePosition = 1;
        }
    }
    const int32_t member = group.members[static_cast<size_t>(group.shufflePosition)];
    // A flat play hands on no position.
    Sound* started = PlayHandle(
        member, 0, placement.positional ? placement : CataloguePlacement::Flat(placement.volumeFactor),
        regionFlag, sound);
    group.lastPlayed = member;
    group.current = started;
    ++group.shufflePosition;
    return started;
}

Sound* AudioSystem::PlayEvent(int32_t id, uint8_t regionFlag, const CataloguePlacement& placement,
                              Sound* sound)
{
    const CatalogueEventRecord* event = GetEvent(id);
    if (event == nullptr || event->elements.empty())
    {
        GiveBack(sound);
        return nullptr;
    }
    Sound* last = nullptr;
    for (const CatalogueEventElement& element : event->elements)
    {
        last = PlayHandle(element.handle, 0, placement, regionFlag, sound);
    }
    return last;
}

Sound* AudioSystem::StartDelayedPlay(int32_t handle, int32_t delayMs, const CataloguePlacement& placement,
                                     uint8_t regionFlag, Sound* sound)
{
    uint32_t id = 0;
    if (!m_delayedIds.Allocate(id))
    {
        GiveBack(sound);
        return nullptr;
    }
    Sound* reserved = sound;
    if (reserved == nullptr)
    {
        reserved = SoundSystem::GetInstance()->ReserveSound(GetHandleType(handle) == 0 ? 0 : 1);
    }
    if (reserved == nullptr)
    {
        m_delayedIds.Release(id);
        return nullptr;
    }
    CatalogueDelayedPlay& entry = m_delayedPlays[id - 1];
    entry = CatalogueDelayedPlay{};
    entry.active = true;
    entry.handle = handle;
    entry.startMs = static_cast<uint32_t>(GetTimeMs());
    entry.delayMs = delayMs;
    entry.placement = placement;
    entry.sound = reserved;
    entry.regionFlag = regionFlag;
    m_lastDelayedId = static_cast<int32_t>(id);
    m_monsterScale = 0.0f;
    return reserved;
}

void AudioSystem::SetDelayedPlayCallback(int32_t handle, DelayedPlayCallback callback, void* data)
{
    // The play just made for the handle, else any of its plays still waiting.
    CatalogueDelayedPlay* target = nullptr;
    if (m_lastDelayedId >= 1 && m_lastDelayedId <= static_cast<int32_t>(m_delayedPlays.size()))
    {
        CatalogueDelayedPlay& last = m_delayedPlays[static_cast<size_t>(m_lastDelayedId - 1)];
        target = (last.active && !last.started && last.handle == handle) ? &last : nullptr;
    }
    for (size_t i = 0; target == nullptr && i < m_delayedPlays.size(); ++i)
    {
        CatalogueDelayedPlay& entry = m_delayedPlays[i];
        target = (entry.active && !entry.started && entry.handle == handle) ? &entry : nullptr;
    }
    if (target != nullptr)
    {
        target->callback = callback;
        target->data = data;
    }
}

Sound* AudioSystem::PlayQueue(int32_t id, uint8_t regionFlag, const CataloguePlacement& placement,
                              Sound* sound)
{
    const CatalogueQueueRecord* queue = GetQueue(id);
    uint32_t playerId = 0;
    if (queue == nullptr || queue->memberCount == 0 || !m_queueIds.Allocate(playerId))
    {
        GiveBack(sound);
        return nullptr;
    }
    Sound* carrier = sound;
    if (carrier == nullptr)
    {
        const int32_t lastType = GetHandleType(queue->members[queue->memberCount - 1]);
        carrier = SoundSystem::GetInstance()->ReserveSound(lastType == 0 ? 0 : 1);
    }
    if (carrier == nullptr)
    {
        m_queueIds.Release(playerId);
        return nullptr;
    }
    carrier->SetPosition(placement.x, placement.y, placement.z, 0);
    const int32_t index = static_cast<int32_t>(playerId - 1);
    CatalogueQueuePlayer& player = m_queuePlayers[static_cast<size_t>(index)];
    player = CatalogueQueuePlayer{};
    player.active = true;
    player.queueIndex = id - 1;
    player.carrier = carrier;
    player.placement = placement;
    player.stepDelay = queue->stepDelay;
    player.regionFlag = regionFlag;
    m_lastQueuePlayer = index;
    if (player.stepDelay == -1)
    {
        StepQueue(index);
    }
    return carrier;
}

void AudioSystem::StepQueue(int32_t playerIndex)
{
    CatalogueQueuePlayer& player = m_queuePlayers[static_cast<size_t>(playerIndex)];
    const CatalogueQueueRecord& queue = m_queues[static_cast<size_t>(player.queueIndex)];
    while (player.active)
    {
        ++player.position;
        if (player.position >= queue.memberCount)
        {
            FinishQueue(playerIndex);
            return;
        }
        const int32_t member = queue.members[player.position];
        Sound* carrier = player.carrier->IsPlaying() ? player.carrier : nullptr;
        Sound* started = PlayHandle(member, 0, player.placement, player.regionFlag, carrier);
        player.current = started;
        if (started == nullptr)
        {
            continue;
        }
        void* self = reinterpret_cast<void*>(static_cast<intptr_t>(playerIndex));
        const int32_t kind = CatalogueHandleKind(member);
        if (kind == kCatalogueSound || kind == kCatalogueGroup)
        {
            if (SoundSystem::GetInstance()->RegisterEndCallback(started, QueueMemberEnded, self))
            {
                return;
            }
        }
        else if (kind == kCatalogueQueue)
        {
            CatalogueQueuePlayer& inner = m_queuePlayers[static_cast<size_t>(m_lastQueuePlayer)];
            if (inner.active)
            {
                inner.completion = InnerQueueFinished;
                inner.completionData = self;
                return;
            }
        }
    }
}

bool AudioSystem::SetQueueCompletion(Sound* carrier, QueueCompletion completion, void* data)
{
    if (carrier == nullptr)
    {
        return false;
    }
    for (CatalogueQueuePlayer& player : m_queuePlayers)
    {
        if (player.active && player.carrier == carrier)
        {
            player.completion = completion;
            player.completionData = data;
            return true;
        }
    }
    return false;
}

void AudioSystem::QueueMemberEnded(Sound* /*sound*/, void* player)
{
    AudioSystem* catalogue = GetInstance();
    const int32_t index = static_cast<int32_t>(reinterpret_cast<intptr_t>(player));
    if (catalogue != nullptr && index >= 0 &&
        index < static_cast<int32_t>(catalogue->m_queuePlayers.size()) &&
        catalogue->m_queuePlayers[static_cast<size_t>(index)].active)
    {
        catalogue->StepQueue(index);
    }
}

void AudioSystem::InnerQueueFinished(void* player)
{
    QueueMemberEnded(nullptr, player);
}

void AudioSystem::FinishQueue(int32_t playerIndex)
{
    CatalogueQueuePlayer& player = m_queuePlayers[static_cast<size_t>(playerIndex)];
    if (player.carrier != nullptr)
    {
        player.carrier->SetReserved(false);
    }
    void (*completion)(void*) = player.completion;
    void* data = player.completionData;
    player = CatalogueQueuePlayer{};
    m_queueIds.Release(static_cast<uint32_t>(playerIndex + 1));
    if (completion != nullptr)
    {
        completion(data);
    }
}

void AudioSystem::ServiceQueuePlayers()
{
    const uint32_t now = static_cast<uint32_t>(GetTimeMs());
    for (size_t i = 0; i < m_queuePlayers.size(); ++i)
    {
        CatalogueQueuePlayer& player = m_queuePlayers[i];
        if (!player.active)
        {
            continue;
        }
        if (player.current != nullptr && player.current != player.carrier && player.current->IsPlaying() &&
            player.carrier->IsPlaying())
        {
            float x = 0.0f;
            float y = 0.0f;
            float z = 0.0f;
            uint8_t flag = 0;
            player.carrier->GetPosition(x, y, z, flag);
            player.current->SetPosition(x, y, z, flag);
        }
        if (player.stepDelay == -1 || now - player.lastStepMs < static_cast<uint32_t>(player.stepDelay))
        {
            continue;
        }
        const CatalogueQueueRecord& queue = m_queues[static_cast<size_t>(player.queueIndex)];
        ++player.position;
        if (player.position >= queue.memberCount)
        {
            FinishQueue(static_cast<int32_t>(i));
            continue;
        }
        const bool last = player.position == queue.memberCount - 1;
        Sound* carrier = (last && player.carrier->IsPlaying()) ? player.carrier : nullptr;
        player.current =
            PlayHandle(queue.members[player.position], 0, player.placement, player.regionFlag, carrier);
        player.lastStepMs = now;
    }
}

void AudioSystem::ResetPlayers()
{
    std::fill(m_queuePlayers.begin(), m_queuePlayers.end(), CatalogueQueuePlayer{});
    m_queueIds.Reset();
    std::fill(m_loopPlayers.begin(), m_loopPlayers.end(), CatalogueLoopPlayer{});
    m_loopIds.Reset();
    std::fill(m_delayedPlays.begin(), m_delayedPlays.end(), CatalogueDelayedPlay{});
    m_delayedIds.Reset();
    m_lastDelayedId = 0;
}

void AudioSystem::ServiceDelayedPlays()
{
    const uint32_t now = static_cast<uint32_t>(GetTimeMs());
    for (size_t i = 0; i < m_delayedPlays.size(); ++i)
    {
        CatalogueDelayedPlay& entry = m_delayedPlays[i];
        if (!entry.active || now - entry.startMs < static_cast<uint32_t>(entry.delayMs))
        {
            continue;
        }
        const uint32_t id = static_cast<uint32_t>(i + 1);
        if (entry.started)
        {
            if (!entry.sound->IsPlaying())
            {
                entry = CatalogueDelayedPlay{};
                m_delayedIds.Release(id);
            }
            continue;
        }
        Sound* started = PlayHandle(entry.handle, 0, entry.placement, entry.regionFlag, entry.sound);
        if (started == nullptr)
        {
            entry.sound->Stop(false);
            entry = CatalogueDelayedPlay{};
            m_delayedIds.Release(id);
            continue;
        }
        entry.sound = started;
        entry.started = true;
        if (entry.callback != nullptr)
        {
            entry.callback(MakeCatalogueHandle(kCatalogueDelayedPlay, static_cast<int32_t>(id)), started,
                           entry.data);
        }
    }
}

void AudioSystem::PlayTheme()
{
    SetLoopNextPlay(true);
    m_themeSound = PlayHandle(MakeCatalogueHandle(kCatalogueSound, m_themeSoundId), 0,
                              CataloguePlacement::Flat(1.0f), 0, nullptr);
    m_themePlayCount = m_themeSound != nullptr ? m_themeSound->GetPlayCount() : 0;
}

void AudioSystem::StopTheme()
{
    const CatalogueSoundRecord* record = GetSound(m_themeSoundId);
    if (IsThemePlaying() && record != nullptr)
    {
        m_themeSound->FadeOutTo(0.0f, record->fadeMs / 1000.0f);
    }
    m_themeSound = nullptr;
}

bool AudioSystem::IsThemePlaying() const
{
    // A pooled sound that plays something else by now is no longer the theme.
    return m_themeSound != nullptr && m_themeSound->GetPlayCount() == m_themePlayCount &&
           m_themeSound->IsPlaying();
}

bool AudioSystem::IsTagPlaying(uint32_t tagHash) const
{
    return std::any_of(m_taggedSounds.begin(), m_taggedSounds.end(),
                       [tagHash](const std::pair<uint32_t, Sound*>& tagged)
                       { return tagged.first == tagHash && tagged.second->IsPlaying(); });
}

void AudioSystem::Service()
{
    if (!IsInitialised())
    {
        return;
    }
    ServiceQueuePlayers();
    ServiceLoopPlayers();
    ServiceDelayedPlays();
    for (CataloguePolyGroup& group : m_polyGroups)
    {
        const auto finished = std::remove_if(group.sounds.begin(), group.sounds.end(),
                                             [](const Sound* sound) { return !sound->IsPlaying(); });
        group.playing -= static_cast<int32_t>(group.sounds.end() - finished);
        group.sounds.erase(finished, group.sounds.end());
    }
    m_taggedSounds.erase(std::remove_if(m_taggedSounds.begin(), m_taggedSounds.end(),
                                        [](const std::pair<uint32_t, Sound*>& tagged)
                                        { return !tagged.second->IsPlaying(); }),
                         m_taggedSounds.end());
}

} // namespace CorvAudio
