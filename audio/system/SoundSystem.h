// The process-wide owner of the sound output: the driver, the table of voices, the pools of
// sample and stream sounds and the sounds that play, the sound-file and stream tables with the
// background loading and the cache of sample files, the master and category volumes, the listener
// and the end-of-sample callbacks; and the audio tick (Update), once a frame on the main thread.
//
// Every play goes through PlaySound, Play3DSound or PlayStream, by an id in the sound-file table
// (1 to 25000) or the stream table (1 to 100). The sound handed out stays owned here and goes back
// to its pool when Update finds it no longer playing. Failures are null pointers, false and small
// negative codes; nothing is logged.
#pragma once

#include "audio/system/LRUCache.h"
#include "audio/system/SoundFileTables.h"
#include "audio/system/SoundPool.h"
#include "audio/system/VolumeRamp.h"
#include "core/static/CSingleton.h"
#include "platform/sound/SoundCalls.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

class Filter;

namespace CorvAudio
{

class Sound;
class SampleSound;
class StreamSound;
class SampleLoadRequest;

struct ListenerPosition
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// One voice of the output: a sample handle, or a stream that took the entry's place.
struct HandleEntry
{
    int32_t fileId = 0;
    plat::sound::SampleHandle sampleHandle = nullptr;
    int32_t streamId = 0;
    plat::sound::StreamHandle streamHandle = nullptr;

    bool IsFree() const { return fileId == 0 && streamId == 0; }
};

// Called on the main thread, in the tick after the sample played out.
using EndCallback = void (*)(Sound* sound, void* userValue);

class SoundSystem final : public LRUCache, public CSingleton<SoundSystem>
{
public:
    static constexpr int32_t kPoolSize = 96;
    static constexpr int32_t kHandleEntries = 64;
    static constexpr int32_t kDefaultMp3Limit = 7;
    static constexpr int32_t kSystemChannelSpec = 16;
    static constexpr int32_t kEaxChannelSpec = 224;
    // Larger sample files end their load failed.
    static constexpr uint64_t kMaxSampleFileBytes = 256u * 1024u * 1024u;

    SoundSystem();
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Life cycle and driver.
    // False when no driver opens at any rate and depth; the game then runs silent.
    bool Initialize();
    void Terminate();
    bool IsStarted() const { return m_started; }
    plat::sound::DriverHandle GetDriver() const { return m_driver; }
    // Re-opens the driver with another speaker layout, saving and restoring every sound;
    // false when it had to fall back to the one before (or, failing that too, stopped).
    bool ReopenDriver(int32_t channelSpec);
    bool SetEaxEnabled(bool on);
    bool IsEaxEnabled() const { return m_eaxEnabled; }
    bool IsEaxAvailable() const { return m_eaxAvailable; }
    void ApplySpeakerFalloff(float power);
    float GetSpeakerFalloff() const;
    // The speaker layout the next driver open uses (process-wide; 16 at start).
    static int32_t GetChannelSpec();
    static void SetChannelSpec(int32_t speakerLayout);
    // The rate and depth of the last driver open attempt.
    static uint32_t GetLastDriverRate();
    static int32_t GetLastDriverBits();
    // The display name of a speaker layout ("Unknown" for others), and the layout a
    // setting text names (blanks removed, letters lowered; 0 for anything else).
    static const char* SpeakerConfigName(int32_t speakerLayout);
    static int32_t ParseSpeakerConfig(const char* text);
    void Serve();
    int32_t GetCpuPercent() const;
    // The started sound system's driver word, through which the filters reach the driver; null
    // while none is started.
    static plat::sound::DriverHandle* GetDriverWord();

    // Volumes and listener.
    void SetMasterVolume(float volume);
    void SetMasterScale(float scale);
    float GetMasterScale() const { return m_masterScale; }
    // -2 when not started, -1 without a driver, else the driver's level over the scale.
    float GetMasterVolume() const;
    void FadeMasterVolume(float target, int32_t seconds);
    const VolumeRamp& GetMasterRamp() const { return m_masterRamp; }
    void SetRolloffFactor(float factor);
    float GetRolloffFactor() const;
    // Clamped to 0..1; category 1 (sound effects) also sets 2, 3 and 4.
    void SetCategoryVolume(int32_t category, float volume);
    // 1.0 for a category without an entry.
    float CategoryVolume(int32_t category) const;
    // Only a category with an entry whose volume is not 0.
    bool IsCategoryAudible(int32_t category) const;
    void SetListenerPosition(float x, float y, float z);
    void GetListenerPosition(float& x, float& y, float& z) const;
    void SetListenerOrientation(float forwardX, float forwardY, float forwardZ, float upX, float upY,
                                float upZ);
    // The process-wide copy of the listener position that the samples' distance tests read.
    static const ListenerPosition& GetListenerCopy();

    // Sounds.
    // Kind 0 a sample, 1 a stream, taken from its pool and kept active for a later play.
    Sound* ReserveSound(int32_t kind);
    SampleSound* PlaySound(int32_t fileId, float fadeTimeMs, int32_t category, uint8_t regionFlag,
                           float volume, float maxVolume, float pan, float pitchScale, bool looping,
                           Sound* reserved);
    SampleSound* Play3DSound(int32_t fileId, float x, float y, float z, float minDistance, float maxDistance,
                             float fadeTimeMs, int32_t category, uint8_t regionFlag, float volume,
                             float maxVolume, float pitchScale, bool looping, bool keepOutOfRange,
                             Sound* reserved);
    StreamSound* PlayStream(int32_t streamId, float fadeTimeMs, int32_t category, uint8_t regionFlag,
                            float volume, float maxVolume, bool looping, Sound* reserved);
    void StopAll();
    int32_t CountPlayingSamples(int32_t fileId) const;
    int32_t CountPlayingStreams(int32_t streamId) const;
    // While it plays, category-0 sounds are ducked.
    void SetExclusiveSound(Sound* sound) { m_exclusiveSound = sound; }
    void RefreshFilters();
    // Every active sound lets go of its filters (before the filter set is replaced).
    void ForgetFilters();
    bool RegisterEndCallback(Sound* sound, EndCallback callback, void* userValue);
    void LoadFilterFile(const char* name);
    void ToggleFilter(uint32_t id);
    Filter* FindFilter(uint32_t id);
    // The audio tick.
    void Update();
    const std::vector<Sound*>& GetActiveSounds() const { return m_activeSounds; }
    size_t FreeSampleSounds() const { return m_samplePool.Size(); }
    size_t FreeStreamSounds() const { return m_streamPool.Size(); }
    uint32_t GetLastUpdateMs() const { return m_lastUpdateMs; }
    // The clock value taken at the start of the tick in progress (of the last one after it), which
    // the sounds' updates read rather than the clock each.
    uint32_t GetTickMs() const { return m_tickMs; }

    // The handle table, for the sounds.
    // The first free usable entry, or -1.
    int32_t AcquireHandleIndex() const;
    // The entry's sample handle word (allocated on first use); it reads null when the entry holds
    // a stream or no handle can be had.
    plat::sound::SampleHandle* GetSampleHandle(int32_t index, int32_t fileId);
    // Gives the entry's sample handle back and opens the stream in its place (the word reads
    // null when that fails).
    plat::sound::StreamHandle* StreamHandleFor(int32_t index, int32_t streamId, const char* path);
    void ReleaseHandleIndex(int32_t index);
    int32_t GetHandleCount() const { return m_handleCount; }
    const HandleEntry& GetHandleEntry(int32_t index) const
    {
        return m_handleTable[static_cast<size_t>(index)];
    }

    // The sound-file and stream tables.
    bool RegisterSampleFile(int32_t fileId, const char* fileName);
    SoundFileRecord* GetFileRecord(int32_t fileId);
    // -2 when not started; the lowest id whose record is empty, 0 when none is.
    int32_t FindFreeSampleId() const;
    int32_t TotalLoadedBytes();
    static constexpr int32_t MaxSampleFiles() { return kMaxSampleFiles; }
    static constexpr int32_t MaxStreams() { return kMaxStreams; }
    // -1 when not started, -2 when the table is full, -3 when it cannot be registered, else the id.
    int32_t AddStream(const char* name);
    bool RegisterStream(int32_t streamId, const char* name);
    const char* StreamName(int32_t streamId) const;
    bool ClearStream(int32_t streamId);
    void ClearAllStreams();
    // -1 when not started; the lowest id without a name, 0 when none is.
    int32_t FindFreeStreamId() const;
    // At most mp3Limit MP3 files count as playing; the override lets one more pass once.
    bool TakeMp3Slot();
    void ReleaseMp3Slot(int32_t id, bool isSample);
    void SetMp3Limit(int32_t limit) { m_mp3Limit = limit; }
    int32_t GetMp3Limit() const { return m_mp3Limit; }
    void SetMp3LimitOverride(bool on) { m_mp3LimitOverride = on; }
    int32_t GetMp3Playing() const { return m_mp3Playing; }

    // Sample loading and the cache.
    // Frees the record and loads the named file into it on a job thread.
    bool LoadSample(int32_t id, const char* name);
    // -2 when not started, -1 when no record is empty, -3 when the load fails, else the id.
    int32_t LoadSampleByName(const char* name);
    // Collects the loads that have finished.
    void PollSampleLoads();
    // Waits for the record's load, ends its voices and frees its data.
    bool FreeSample(int32_t id);
    void FreeAllSamples();
    void WaitForSampleLoads();
    // A use of the file: the record leaves the idle list. The answer is the record's generation,
    // which the release gives back, so that a use noted before a free is not released after it.
    uint32_t NoteFileUse(int32_t id);
    void ReleaseFileUse(int32_t id, uint32_t generation);
    size_t GetPendingLoadCount() const { return m_pendingLoads.size(); }
    int32_t GetOldestIdle() const { return m_oldestIdle; }
    int32_t GetNewestIdle() const { return m_newestIdle; }
    void SetTimeStamp(uint32_t stamp) override;
    void GetStats(Stats& out) override;
    void EvictOldest(int32_t& size, uint32_t& nextStamp) override;

private:
    struct EndCallbackEntry
    {
        Sound* sound = nullptr;
        EndCallback callback = nullptr;
        void* userValue = nullptr;
        bool fired = false;
    };
    struct PendingEndCallback
    {
        Sound* sound = nullptr;
        EndCallback callback = nullptr;
        void* userValue = nullptr;

        bool operator==(const PendingEndCallback&) const = default;
    };

    // Tries 48000, 44100, 22050 and 11025 Hz at 16 bits, then at 8 bits.
    static plat::sound::DriverHandle OpenDriver();
    // Allocates the entries' sample handles until one fails, then gives the last one back.
    void AllocateHandles();
    // A re-opened driver starts from its defaults: the master level, rolloff and listener last
    // applied are given to it again.
    void ReapplyDriverSettings();
    // A failed play gives back the MP3 place it took.
    void ReturnTakenMp3(bool tookMp3, int32_t id, bool isSample);
    // What a play gives its sound.
    struct PlaySettings
    {
        float fadeTimeMs = 0.0f;
        int32_t category = 0;
        uint8_t regionFlag = 0;
        float volume = 0.0f;
        float maxVolume = 0.0f;
        float rateFactor = 1.0f;
        bool looping = false;
    };
    static void ConfigureSound(Sound& sound, const PlaySettings& play);
    // A sample play's checks of the system, the id and the record, its MP3 place and its sound
    // (reserved, or the front of the pool), configured for the file; null when refused.
    SampleSound* TakeSampleSound(int32_t fileId, const PlaySettings& play, Sound* reserved, bool& fromPool);
    void RefuseSampleSound(SampleSound* sound, bool immediate, bool fromPool);
    // Starts a sample whose file is loaded, or leaves it waiting for the load (started here when
    // the file is empty).
    SampleSound* StartOrLoad(SampleSound* sound, int32_t fileId, bool fromPool);
    void ReturnToPool(Sound* sound);
    // Marks the registrations whose samples the mixer reported ended.
    void DrainEndedSamples();
    // Forgets the ends reported for the voices of an earlier driver.
    static void DiscardEndedSamples();
    static void OnEndOfSample(plat::sound::SampleHandle sample);
    // The record of a valid id; its chunk is made at the first call that may change it. The
    // const form answers an empty record for a chunk not made yet, which is what it would hold.
    SoundFileRecord& Record(int32_t id);
    const SoundFileRecord& Record(int32_t id) const;
    // Whether the chunk of the id's record was ever made (every record of the others is empty).
    bool HasRecordChunk(int32_t id) const
    {
        return m_fileChunks[static_cast<size_t>(id - 1) / kFileChunkSize] != nullptr;
    }
    bool HasPendingLoad(int32_t id) const;
    void UnlinkIdle(int32_t id);
    void AppendIdle(int32_t id);

    std::map<plat::sound::SampleHandle, EndCallbackEntry> m_endCallbacks;
    std::list<PendingEndCallback> m_pendingEndCallbacks;
    bool m_started = false;
    bool m_libraryStarted = false;
    float m_masterVolume = 1.0f;
    float m_masterScale = 1.0f;
    VolumeRamp m_masterRamp;
    std::map<int32_t, float> m_categoryVolumes;
    bool m_mp3LimitOverride = false;
    int32_t m_mp3Playing = 0;
    int32_t m_mp3Limit = 0;
    bool m_eaxEnabled = false;
    bool m_eaxAvailable = false;
    uint32_t m_lastUpdateMs = 0;
    uint32_t m_tickMs = 0;
    ListenerPosition m_listenerPosition;
    std::array<float, 6> m_listenerOrientation{};
    float m_rolloffFactor = 1.0f;
    float m_speakerFalloff = 1.0f;
    plat::sound::DriverHandle m_driver = nullptr;
    int32_t m_handleCount = 0;
    std::vector<Sound*> m_activeSounds;
    SoundPool<SampleSound, kPoolSize> m_samplePool;
    SoundPool<StreamSound, kPoolSize> m_streamPool;
    // The sounds themselves, side by side, so that the tick walks them through few cache lines.
    std::unique_ptr<SampleSound[]> m_sampleSounds;
    std::unique_ptr<StreamSound[]> m_streamSounds;
    Sound* m_exclusiveSound = nullptr;
    // The file records in chunks, made as ids are used: most of the 25,000 never are, and the
    // whole table made at once touches 7.5 MB on the way to the first frame.
    static constexpr int32_t kFileChunkSize = 256;
    std::array<std::unique_ptr<SoundFileRecord[]>, (kMaxSampleFiles + kFileChunkSize - 1) / kFileChunkSize>
        m_fileChunks;
    std::array<StreamRecord, kMaxStreams> m_streams{};
    std::array<HandleEntry, kHandleEntries> m_handleTable{};

    // The sample cache.
    std::vector<std::unique_ptr<SampleLoadRequest>> m_pendingLoads;
    uint32_t m_timeStamp = 0;
    int32_t m_oldestIdle = 0;
    int32_t m_newestIdle = 0;
    int32_t m_bytesInUse = 0;
    int32_t m_bytesCached = 0;
    int32_t m_playsFound = 0;
    int32_t m_playsLoaded = 0;
};

} // namespace CorvAudio
