// The sound catalogue: named sound definitions, groups, queues, loops and voice-limit groups read
// from designers' CSV tables, with the name map that gives their handles.
#pragma once

#include "core/static/CSingleton.h"
#include "core/threads/CIDMaker.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TextLineReader;

namespace CorvAudio
{

class Sound;

struct CatalogueSoundRecord
{
    int32_t type = 0; // 0 sample, 1 stream
    int32_t fileId = 0;
    float pitchMin = 0.0f;
    float pitchRange = 0.0f;
    float volumeMin = 0.0f;
    float volumeRange = 0.0f;
    float panMin = 0.0f;
    float panRange = 0.0f;
    float fadeMs = 0.0f;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    float maxDistanceSquared = 0.0f;
    int32_t category = 0;
    int32_t polyGroup = 0; // handle
    int32_t perFileLimit = 0;
    uint8_t valid = 0;
    uint8_t hasAlternate = 0;
    uint8_t padding[2] = {};
    int32_t alternateFileId = 0;
    float chance = 0.0f;
    uint32_t tag = 0;
};
static_assert(sizeof(CatalogueSoundRecord) == 76, "stored raw in the cache file");

struct CatalogueGroupRecord
{
    std::vector<int32_t> members;
    float chance = 0.0f;
    bool valid = false;
    int32_t shufflePosition = 0;
    int32_t lastPlayed = -1;
    Sound* current = nullptr;
};

constexpr int32_t kMaxQueueMembers = 16;

struct CatalogueQueueRecord
{
    int32_t members[kMaxQueueMembers] = {};
    int32_t memberCount = 0;
    int32_t stepDelay = 0; // -1: the next member starts when one ends
    uint8_t valid = 0;
    uint8_t padding[3] = {};
};
static_assert(sizeof(CatalogueQueueRecord) == 76, "stored raw in the cache file");

struct CatalogueLoopRecord
{
    int32_t start = 0;
    int32_t loop = 0;
    int32_t end = 0;
    int32_t duration = 0;
    int32_t mode = 2;
    uint8_t valid = 0;
    uint8_t padding[3] = {};
    float fadeMs = 0.0f;
};
static_assert(sizeof(CatalogueLoopRecord) == 28, "stored raw in the cache file");

struct CataloguePolyGroup
{
    int32_t maxVoices = 0;
    int32_t mode = 0; // 0 refuses the new sound at the limit, 1 replaces voices
    bool enabled = false;
    int32_t perFileLimit = 0;
    float fadeOutMs = 0.0f;
    int32_t playing = 0;
    std::vector<Sound*> sounds;
};

struct CatalogueEventElement
{
    int32_t handle = 0;
    int32_t rangeLow = 0;
    int32_t rangeHigh = 0;
    float fraction = 0.0f;
    int32_t value = 0;
};

struct CatalogueEventRecord
{
    std::string description;
    std::vector<CatalogueEventElement> elements;
    bool valid = false;
};

// Where a play is heard and how loud; a group, queue, loop or event hands it on to each member.
struct CataloguePlacement
{
    bool positional = false;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float volumeFactor = 1.0f;

    static CataloguePlacement Flat(float volumeFactor) { return {false, 0.0f, 0.0f, 0.0f, volumeFactor}; }
    static CataloguePlacement At(float x, float y, float z, float volumeFactor)
    {
        return {true, x, y, z, volumeFactor};
    }
};

// A play waiting for its delay; the sound was reserved when the play was asked for.
struct CatalogueDelayedPlay
{
    bool active = false;
    int32_t handle = 0;
    uint32_t startMs = 0;
    int32_t delayMs = 0;
    CataloguePlacement placement;
    Sound* sound = nullptr;
    void (*callback)(int32_t handle, Sound* sound, void* data) = nullptr;
    void* data = nullptr;
    bool started = false;
    uint8_t regionFlag = 0;
};

// A queue being played: its members start one after another into the carrier's place.
struct CatalogueQueuePlayer
{
    bool active = false;
    int32_t queueIndex = 0;
    int32_t position = -1;
    Sound* current = nullptr;
    Sound* carrier = nullptr;
    CataloguePlacement placement;
    int32_t stepDelay = 0;
    uint32_t lastStepMs = 0;
    uint8_t regionFlag = 0;
    void (*completion)(void* data) = nullptr;
    void* completionData = nullptr;
};

// A loop being played: its start part, then its loop part looping in the sound the caller holds,
// then its end part.
struct CatalogueLoopPlayer
{
    bool active = false;
    int32_t loopIndex = 0;
    int32_t step = 0; // 0 nothing played yet, 1 the start part, 2 the loop part
    Sound* startSound = nullptr;
    uint32_t startPlayCount = 0;
    Sound* loopSound = nullptr;
    uint32_t loopPlayCount = 0;
    CataloguePlacement placement;
    uint8_t regionFlag = 0;
};

struct MonsterScaling
{
    float pitchSlope = 0.0f;
    float pitchLimit = 0.0f;
    float volumeSlope = 0.0f;
    float volumeLimit = 0.0f;
};

// A source file's stamp in the cache file: its size and whether it exists ((0, 0) when absent).
struct CatalogueStamp
{
    int32_t size = 0;
    int32_t exists = 0;

    bool operator==(const CatalogueStamp&) const = default;
};
// The file lists, then sounds, groups, queues and loops.
using CatalogueStamps = std::array<CatalogueStamp, 6>;

// The texts of the catalogue's source files (empty when a file is absent).
struct CatalogueSources
{
    std::string fileList;
    std::string voiceFileList;
    std::string sounds;
    std::string groups;
    std::string queues;
    std::string loops;
    CatalogueStamps stamps;
};

class AudioSystem final : public CSingleton<AudioSystem>
{
public:
    static constexpr int32_t kMaxSounds = 25000;
    static constexpr int32_t kMaxGroups = 5000;
    static constexpr int32_t kMaxQueues = 5000;
    static constexpr int32_t kMaxLoops = 500;
    static constexpr int32_t kMaxPolyGroups = 50;
    static constexpr int32_t kMaxEvents = 1000;
    static constexpr int32_t kMaxDelayedPlays = 100;
    static constexpr int32_t kMaxQueuePlayers = 100;
    static constexpr int32_t kMaxLoopPlayers = 20;

    AudioSystem();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Reads "audio/audio_filelist.csv", "audio/audio_filelist_vo.csv" and the directory's
    // prefixed "sounds.csv", "groups.csv", "queues.csv" and "loops.csv" (loose files, then the
    // archives; an absent file reads as empty), or, with a cache path (a disk path below the file
    // system's root), the cache file written for those files; a stale or corrupt cache is
    // ignored, and the tables read are saved to the path.
    bool Init(const char* directory, const char* prefix, const char* cachePath);
    // Loads the catalogue from sources already read; `soundFolder` is the folder the sound files
    // are registered under (ends with "/" when not empty). False when already initialised.
    bool InitFromSources(const CatalogueSources& sources, const std::string& soundFolder);
    // Loads the catalogue from a cache file's bytes written for sources of these stamps. False,
    // with nothing loaded, when the stamps, version or complete flag differ, the bytes end early,
    // or a count, id, handle or name length lies outside its table.
    bool InitFromCache(const uint8_t* data, size_t size, const CatalogueStamps& stamps);
    // The cache file of the loaded catalogue, complete.
    std::vector<uint8_t> CacheBytes(const CatalogueStamps& stamps) const;
    // Writes the cache with its complete flag clear, then sets the flag: a cache cut short reads as
    // incomplete.
    bool WriteCache(const char* path, const CatalogueStamps& stamps) const;
    void Shutdown();
    bool IsInitialised() const { return (m_state & kStateInitialised) != 0; }

    // Name map.
    int32_t RegisterName(const char* name, int32_t kind);
    int32_t LookupId(const char* name) const;
    int32_t LookupName(const char* name) const;
    void UnregisterName(const char* name);
    int32_t GetHandleType(int32_t handle) const;
    int32_t FindSoundByFile(int32_t fileId) const;

    void SetUseAlternateFiles(bool on) { m_useAlternateFiles = on; }
    void SetMonsterScale(float scale) { m_monsterScale = scale; }
    void SetLoopNextPlay(bool on);
    void SetKeepNextPlay(bool on);

    // Plays a sound, group, queue, loop or event handle, now or after the delay; `sound`, when
    // given, is a sound reserved from the sound system that the play uses, and is given back when
    // the play fails.
    Sound* PlayHandle(int32_t handle, int32_t delayMs, const CataloguePlacement& placement,
                      uint8_t regionFlag, Sound* sound);
    Sound* PlaySoundDef(int32_t id, uint8_t regionFlag, const CataloguePlacement& placement, Sound* sound);
    Sound* PlayGroup(int32_t id, uint8_t regionFlag, const CataloguePlacement& placement, Sound* sound);
    // Answers the carrier: the sound the queue's last member plays in.
    Sound* PlayQueue(int32_t id, uint8_t regionFlag, const CataloguePlacement& placement, Sound* sound);
    // Answers the sound the loop part loops in; it ends (the end part plays) when that sound stops
    // or is given to ReleaseLoopSound.
    Sound* PlayLoop(int32_t id, uint8_t regionFlag, const CataloguePlacement& placement, Sound* sound);
    Sound* PlayEvent(int32_t id, uint8_t regionFlag, const CataloguePlacement& placement, Sound* sound);
    // Ends the loop whose loop part plays in `sound` as its end would (the end part plays); a sound
    // no loop holds is stopped.
    void ReleaseLoopSound(Sound* sound);
    using QueueCompletion = void (*)(void* data);
    // Runs once when the queue playing in `carrier` has played its last member; false when no
    // queue plays in it (a queue whose every member failed is over within PlayQueue).
    bool SetQueueCompletion(Sound* carrier, QueueCompletion completion, void* data);
    bool IsTagPlaying(uint32_t tagHash) const;
    using DelayedPlayCallback = void (*)(int32_t handle, Sound* sound, void* data);
    // For the delayed play that PlayHandle last made for `handle`: runs when the play starts, with
    // the delayed play's own handle (kind 5).
    void SetDelayedPlayCallback(int32_t handle, DelayedPlayCallback callback, void* data);
    // Forgets every queue player, loop player and delayed play without touching their sounds.
    void ResetPlayers();
    // The theme music: looping, flat, at full volume factor.
    void PlayTheme();
    void StopTheme();
    bool IsThemePlaying() const;
    // Reads events (kind 7) from a CSV file of the file system.
    void LoadEventFile(const char* path);
    void LoadEvents(const std::string& text);
    const CatalogueEventRecord* GetEvent(int32_t id) const;
    // The per-tick step: queues step, delayed plays start, finished sounds leave the poly groups and the
    // tagged sounds.
    void Service();

    // Stream plays: a sound's type, a group's current sound; queues, loops and events by the
    // first sound they would play; a delayed play by its handle.
    bool IsStreamHandle(int32_t handle) const;
    // Process-wide, on at start: the region plays play only while it is on.
    static void SetPlaybackEnabled(bool on);
    static bool IsPlaybackEnabled();
    // The region code's entry points: they answer as for an empty catalogue when none exists
    // (0, -1, false, and the reserved sound given back).
    static int32_t LookupNameOfInstance(const char* name);
    static int32_t GetHandleTypeOfInstance(int32_t handle);
    static bool IsStreamHandleOfInstance(int32_t handle);
    static Sound* PlayForRegion(Sound* sound, int32_t handle, float volume);
    static Sound* PlayForRegionAt(Sound* sound, int32_t handle, float volume, float x, float y, float z);

    const CatalogueSoundRecord* GetSound(int32_t id) const;
    const CatalogueGroupRecord* GetGroup(int32_t id) const;
    const CatalogueQueueRecord* GetQueue(int32_t id) const;
    const CatalogueLoopRecord* GetLoop(int32_t id) const;
    const CataloguePolyGroup* GetPolyGroup(int32_t id) const;
    const MonsterScaling& GetMonsterScaling() const { return m_monster; }
    float GetRolloffFactor() const { return m_rolloffFactor; }
    float GetMasterScale() const { return m_masterScale; }
    int32_t GetMp3Limit() const { return m_mp3Limit; }
    int32_t GetThemeSoundId() const { return m_themeSoundId; }

private:
    static constexpr uint32_t kStateInitialised = 1u;
    // Plays nested through groups, queues, loops and events.
    static constexpr int32_t kMaxPlayDepth = 32;
    static constexpr uint32_t kStateLoopNextPlay = 2u;
    static constexpr uint32_t kStateKeepNextPlay = 4u;

    struct NameEntry
    {
        int32_t kind = 0;
        int32_t id = 0;
    };
    struct Loading;

    bool AllocateTables();
    // The tables allocated and "s_null" named, before either source is read.
    bool BeginInit();
    bool ReadCacheBody(const uint8_t* data, size_t size, const CatalogueStamps& stamps);
    CIDMaker* IdMaker(int32_t kind);
    const CIDMaker* IdMaker(int32_t kind) const;

    void LoadSounds(const std::string& text, Loading& loading);
    void LoadSettingsRow(int32_t section, ::TextLineReader& reader);
    void LoadSoundRow(::TextLineReader& reader, Loading& loading);
    int32_t FileIdFor(const std::string& file, int32_t type, Loading& loading);
    void LoadGroups(const std::string& text, Loading& loading);
    void LoadQueues(const std::string& text, Loading& loading);
    void LoadLoops(const std::string& text, Loading& loading);
    int32_t ResolveLoadingName(const std::string& name, Loading& loading);
    int32_t ResolveForward(int32_t handle, const std::string& owner, const Loading& loading) const;
    void ResolveForwardReferences(const Loading& loading);

    // False when the play must be dropped; else room was made (mode 1) or there was room.
    bool MakeRoomInPolyGroup(const CatalogueSoundRecord& record, const CataloguePlacement& placement);
    float DrawInRange(float minimum, float width) const;

    static void GiveBack(Sound* sound);
    Sound* StartDelayedPlay(int32_t handle, int32_t delayMs, const CataloguePlacement& placement,
                            uint8_t regionFlag, Sound* sound);
    void ServiceDelayedPlays();
    void ServiceQueuePlayers();
    // Advances the player to its next member that plays (or to its end).
    void StepQueue(int32_t playerIndex);
    void FinishQueue(int32_t playerIndex);
    static void QueueMemberEnded(Sound* sound, void* player);
    static void InnerQueueFinished(void* player);
    // The loop's steps: 0 to 1 plays the start part, 1 to 2 the loop part.
    void StepLoop(int32_t playerIndex);
    void PlayLoopPart(int32_t playerIndex);
    // Fades the parts out, gives the loop part's sound back and, when `playEnd`, plays the end part.
    void EndLoop(int32_t playerIndex, bool playEnd);
    void ServiceLoopPlayers();
    static void LoopStartEnded(Sound* sound, void* player);

    uint32_t m_state = 0;
    int32_t m_playDepth = 0;
    std::vector<CatalogueEventRecord> m_events;
    std::vector<CatalogueDelayedPlay> m_delayedPlays;
    CIDMaker m_delayedIds;
    int32_t m_lastDelayedId = 0;
    std::vector<CatalogueQueuePlayer> m_queuePlayers;
    CIDMaker m_queueIds;
    int32_t m_lastQueuePlayer = 0;
    std::vector<CatalogueLoopPlayer> m_loopPlayers;
    CIDMaker m_loopIds;
    Sound* m_themeSound = nullptr;
    uint32_t m_themePlayCount = 0;
    std::vector<std::pair<uint32_t, Sound*>> m_taggedSounds;
    std::unordered_map<uint32_t, NameEntry> m_names;
    std::map<int32_t, CIDMaker> m_idMakers;
    std::vector<CatalogueSoundRecord> m_sounds;
    std::vector<CatalogueGroupRecord> m_groups;
    std::vector<CatalogueQueueRecord> m_queues;
    std::vector<CatalogueLoopRecord> m_loops;
    std::vector<CataloguePolyGroup> m_polyGroups;
    MonsterScaling m_monster;
    float m_rolloffFactor = 1.0f;
    float m_masterScale = 1.0f;
    int32_t m_mp3Limit = 0;
    int32_t m_themeSoundId = 0;
    bool m_useAlternateFiles = false;
    float m_monsterScale = 0.0f;
};

} // namespace CorvAudio
