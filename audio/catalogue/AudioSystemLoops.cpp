// The catalogue's loop players: a loop's start part, its loop part looping in the sound the caller
// holds (cross-faded from the start part when the loop has a fade time) and its end part.
#include "audio/catalogue/AudioSystem.h"

#include "audio/catalogue/CatalogueCells.h"
#include "audio/system/Sound.h"
#include "audio/system/SoundSystem.h"

#include <cstdint>

namespace CorvAudio
{
namespace
{

// The pooled sound still plays the play a loop player started in it.
bool StillPlays(const Sound* sound, uint32_t playCount)
{
    return sound != nullptr && sound->GetPlayCount() == playCount && sound->IsPlaying();
}

void* LoopPlayerData(int32_t playerIndex)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(playerIndex));
}

} // namespace

Sound* AudioSystem::PlayLoop(int32_t id, uint8_t regionFlag, const CataloguePlacement& placement,
                             Sound* sound)
{
    const CatalogueLoopRecord* loop = GetLoop(id);
    uint32_t playerId = 0;
    if (loop == nullptr || !m_loopIds.Allocate(playerId))
    {
        GiveBack(sound);
        return nullptr;
    }
    Sound* loopSound = sound;
    if (loopSound == nullptr)
    {
        loopSound = SoundSystem::GetInstance()->ReserveSound(GetHandleType(loop->loop) == 0 ? 0 : 1);
    }
    else
    {
        loopSound->SetPosition(placement.x, placement.y, placement.z, 0);
    }
    if (loopSound == nullptr)
    {
        m_loopIds.Release(playerId);
        return nullptr;
    }
    const int32_t index = static_cast<int32_t>(playerId - 1);
    CatalogueLoopPlayer& player = m_loopPlayers[static_cast<size_t>(index)];
    player = CatalogueLoopPlayer{};
    player.active = true;
    player.loopIndex = id - 1;
    player.loopSound = loopSound;
    player.loopPlayCount = loopSound->GetPlayCount();
    player.placement = placement;
    player.regionFlag = regionFlag;
    StepLoop(index);
    // A part that failed ended the player and gave the sound back.
    return m_loopPlayers[static_cast<size_t>(index)].active ? loopSound : nullptr;
}

void AudioSystem::StepLoop(int32_t playerIndex)
{
    CatalogueLoopPlayer& player = m_loopPlayers[static_cast<size_t>(playerIndex)];
    const CatalogueLoopRecord& loop = m_loops[static_cast<size_t>(player.loopIndex)];
    if (player.step == 0)
    {
        player.step = 1;
        if (loop.start != 0)
        {
            Sound* started = PlayHandle(loop.start, 0, player.placement, player.regionFlag, nullptr);
            if (started == nullptr)
            {
                EndLoop(playerIndex, false);
                return;
            }
            player.startSound = started;
            player.startPlayCount = started->GetPlayCount();
            // With a fade time the service starts the loop part before the start part ends; a
            // start part the sound system cannot report the end of is watched by the service too.
            if (loop.fadeMs == 0.0f)
            {
                SoundSystem::GetInstance()->RegisterEndCallback(started, LoopStartEnded,
                                                                LoopPlayerData(playerIndex));
            }
            return;
        }
    }
    if (player.step == 1)
    {
        PlayLoopPart(playerIndex);
    }
}

void AudioSystem::PlayLoopPart(int32_t playerIndex)
{
    CatalogueLoopPlayer& player = m_loopPlayers[static_cast<size_t>(playerIndex)];
    const CatalogueLoopRecord& loop = m_loops[static_cast<size_t>(player.loopIndex)];
    const float fadeSeconds = loop.fadeMs / 1000.0f;
    // A sound the caller stopped while the start part played may serve another play by now.
    if (!StillPlays(player.loopSound, player.loopPlayCount))
    {
        EndLoop(playerIndex, true);
        return;
    }
    if (loop.fadeMs != 0.0f && StillPlays(player.startSound, player.startPlayCount))
    {
        player.startSound->FadeOutTo(0.0f, fadeSeconds);
    }
    player.step = 2;
    CataloguePlacement placement = player.placement;
    if (loop.fadeMs != 0.0f)
    {
        placement.volumeFactor = 0.0f;
    }
    SetLoopNextPlay(true);
    Sound* started = PlayHandle(loop.loop, 0, placement, player.regionFlag, player.loopSound);
    // A play refused before it reached a sound leaves the bit set.
    SetLoopNextPlay(false);
    if (started == nullptr)
    {
        player.loopSound = nullptr;
        EndLoop(playerIndex, false);
        return;
    }
    if (loop.fadeMs != 0.0f)
    {
        started->FadeTo(player.placement.volumeFactor, fadeSeconds, false);
    }
    player.loopSound = started;
    player.loopPlayCount = started->GetPlayCount();
}

void AudioSystem::EndLoop(int32_t playerIndex, bool playEnd)
{
    CatalogueLoopPlayer& player = m_loopPlayers[static_cast<size_t>(playerIndex)];
    const CatalogueLoopRecord& loop = m_loops[static_cast<size_t>(player.loopIndex)];
    const float fadeSeconds = loop.fadeMs / 1000.0f;
    const bool startPlays = StillPlays(player.startSound, player.startPlayCount);
    Sound* loopSound = player.loopSound;
    const bool loopHeld = loopSound != nullptr && loopSound->GetPlayCount() == player.loopPlayCount;
    if (loopHeld)
    {
        loopSound->SetReserved(false);
    }
    for (Sound* part : {startPlays ? player.startSound : nullptr, loopHeld ? loopSound : nullptr})
    {
        if (part == nullptr)
        {
            continue;
        }
        if (loop.fadeMs != 0.0f && part->IsPlaying())
        {
            part->FadeOutTo(0.0f, fadeSeconds);
        }
        else
        {
            part->Stop(false);
        }
    }
    const int32_t end = loop.end;
    const float fadeMs = loop.fadeMs;
    CataloguePlacement placement = player.placement;
    const uint8_t regionFlag = player.regionFlag;
    player = CatalogueLoopPlayer{};
    m_loopIds.Release(static_cast<uint32_t>(playerIndex + 1));
    if (!playEnd || end == 0)
    {
        return;
    }
    const float volumeFactor = placement.volumeFactor;
    if (fadeMs != 0.0f)
    {
        placement.volumeFactor = 0.0f;
    }
    Sound* ending = PlayHandle(end, 0, placement, regionFlag, nullptr);
    if (ending != nullptr && fadeMs != 0.0f)
    {
        ending->FadeTo(volumeFactor, fadeMs / 1000.0f, false);
    }
}

void AudioSystem::LoopStartEnded(Sound* sound, void* player)
{
    AudioSystem* catalogue = GetInstance();
    const int32_t index = static_cast<int32_t>(reinterpret_cast<intptr_t>(player));
    if (catalogue == nullptr || index < 0 || index >= static_cast<int32_t>(catalogue->m_loopPlayers.size()))
    {
        return;
    }
    const CatalogueLoopPlayer& entry = catalogue->m_loopPlayers[static_cast<size_t>(index)];
    // The service may have stepped the player already, or the entry serves another loop by now.
    if (entry.active && entry.step == 1 && entry.startSound == sound)
    {
        catalogue->PlayLoopPart(index);
    }
}

void AudioSystem::ReleaseLoopSound(Sound* sound)
{
    if (sound == nullptr)
    {
        return;
    }
    for (size_t i = 0; i < m_loopPlayers.size(); ++i)
    {
        const CatalogueLoopPlayer& player = m_loopPlayers[i];
        if (player.active && player.loopSound == sound)
        {
            EndLoop(static_cast<int32_t>(i), true);
            return;
        }
    }
    sound->Stop(false);
}

void AudioSystem::ServiceLoopPlayers()
{
    for (size_t i = 0; i < m_loopPlayers.size(); ++i)
    {
        CatalogueLoopPlayer& player = m_loopPlayers[i];
        if (!player.active)
        {
            continue;
        }
        const int32_t index = static_cast<int32_t>(i);
        if (player.loopSound == nullptr)
        {
            player = CatalogueLoopPlayer{};
            m_loopIds.Release(static_cast<uint32_t>(index + 1));
            continue;
        }
        const CatalogueLoopRecord& loop = m_loops[static_cast<size_t>(player.loopIndex)];
        if (!StillPlays(player.loopSound, player.loopPlayCount))
        {
            EndLoop(index, true);
            continue;
        }
        if (player.step == 1)
        {
            if (!StillPlays(player.startSound, player.startPlayCount))
            {
                PlayLoopPart(index);
                continue;
            }
            // The cross-fade: the loop part fades in while the start part's last stretch fades out.
            const int32_t length = player.startSound->GetLengthMs();
            if (loop.fadeMs != 0.0f && length > 0 &&
                loop.fadeMs >= static_cast<float>(length - player.startSound->GetPositionMs()))
            {
                PlayLoopPart(index);
            }
        }
    }
}

} // namespace CorvAudio
