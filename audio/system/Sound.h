// One playing voice of the audio system, an in-memory sample or a file stream: the fields and
// operations both kinds share (volume, fades, ducking, filter lists), over which the sound system
// starts, updates, stops and recycles its pooled sounds.
#pragma once

#include "audio/filters/Filter.h"
#include "audio/system/VolumeRamp.h"
#include "platform/sound/SoundCalls.h"

#include <cstdint>
#include <list>

class FilterManager;
class SoundRegionManager;

namespace CorvAudio
{

class SoundSystem;

enum SoundKind : int32_t
{
    kSampleKind = 0,
    kStreamKind = 1,
};

// The level every non-positional sample is panned at before the sound's own level applies, and
// the level both channels of a positional sample get.
constexpr float kSamplePanLevel = 0.81f;
constexpr float kPositionalLevel = 0.8122f;
// A ducked sound's level: above 0, so that the duck's fade does not stop the sound.
constexpr float kDuckedLevel = 0.001f;

class Sound
{
public:
    using FilterList = std::list<FilterEntry>;

    Sound();
    virtual ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // The per-tick work of the sound system's update.
    virtual void Update() = 0;
    // The handle index, or a negative code.
    virtual int32_t Start() = 0;
    // Not immediate: a playing sound fades out over its fade time first.
    virtual void Stop(bool immediate) = 0;
    virtual bool IsPlaying() const = 0;
    virtual int32_t GetKind() const = 0;
    virtual int32_t GetLengthMs() const = 0;
    virtual int32_t GetPositionMs() const = 0;
    // Around a re-opening of the driver.
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    virtual void ApplyFilters(float distanceSq, bool attach) = 0;
    virtual void SetPosition(float x, float y, float z, uint8_t regionFlag);
    virtual void GetPosition(float& x, float& y, float& z, uint8_t& regionFlag) const;
    virtual void Reset();
    // Clamped to 0..1 and to the maximum volume, then applied to the voice.
    virtual void SetVolume(float volume) = 0;

    void Configure(bool looping, float volume, float maxVolume, float rateFactor, float fadeTimeMs,
                   int32_t category);
    void FadeTo(float target, float seconds, bool fromCurrent);
    void FadeOutTo(float target, float seconds);
    void SetDucked(bool on);
    void SetFilterEnabled(uint32_t filterId, bool enabled);
    void DisableFilter(uint32_t filterId);
    void DisableAllFilters();
    void ClearFilters();
    // Lets go of every filter the sound lists or waits to list, before the filters are replaced.
    void ForgetFilters();

    int32_t GetHandleIndex() const { return m_handleIndex; }
    int32_t GetCategory() const { return m_category; }
    float GetVolume() const { return m_volume; }
    float GetMaxVolume() const { return m_maxVolume; }
    const VolumeRamp& GetRamp() const { return m_ramp; }
    const plat::sound::SlotVolumes& GetSlotVolumes() const { return m_slotVolumes; }
    float GetRateFactor() const { return m_rateFactor; }
    bool IsLooping() const { return m_looping != 0; }
    bool IsPositional() const { return m_positional != 0; }
    bool IsReserved() const { return m_reserved != 0; }
    void SetReserved(bool reserved) { m_reserved = reserved ? 1 : 0; }
    uint8_t GetRegionFlag() const { return m_regionFlag; }
    void SetRegionFlag(uint8_t flag) { m_regionFlag = flag; }
    bool IsStartedByRegion() const { return m_startedByRegion != 0; }
    void SetStartedByRegion(bool on) { m_startedByRegion = on ? 1 : 0; }
    float GetFadeTimeMs() const { return m_fadeTimeMs; }
    bool IsFadingIn() const { return m_fadingIn != 0; }
    bool IsFadingOut() const { return m_fadingOut != 0; }
    bool IsOutOfRange() const { return m_outOfRange != 0; }
    bool IsDucked() const { return m_ducked != 0; }
    float GetSavedVolume() const { return m_savedVolume; }
    uint32_t GetPlaySequence() const { return m_playSequence; }
    // Advanced by every reset and every play given to this object, so that a holder of the
    // pointer can tell the play it started from whatever the pooled object does later.
    uint32_t GetPlayCount() const { return m_playCount; }
    uint32_t GetSavedPositionMs() const { return m_savedPositionMs; }
    const FilterList& GetFilters() const { return m_filters; }
    const FilterList& GetPendingFilters() const { return m_pendingFilters; }

protected:
    enum class StopStep
    {
        kWait,     // fading out, or playing on silently to its end
        kEndVoice, // the voice ends, then the sound is released
        kRelease,  // no voice: the sound is released
    };

    // Stop's first steps, by whether the sound has a voice and it plays.
    StopStep BeginStop(bool hasVoice, bool playing, bool immediate);
    // Stop's last step: the voice's entry, the MP3 place and the filters given back, then Reset.
    void FinishStop(int32_t id, bool isSample);
    // The update's fade step: the level at the tick's time; a fade that ends at 0 stops the sound.
    void AdvanceFade();
    // Keeps the volume within 0..1 and the maximum; whether there is a voice to set it on.
    bool KeepVolume(float volume);
    // A starting voice's level: the ducked level while ducked (saving the sound's own).
    void ApplyStartVolume();
    // The effective level: the category's volume times the sound's.
    float EffectiveLevel() const;
    // With EAX on, the output stage's first send follows the effective level.
    void ApplySlotVolume(plat::sound::SampleHandle voice, float level);
    // The fade-time of the sound in seconds, for stop, duck and range fades.
    float FadeSeconds() const { return m_fadeTimeMs / 1000.0f; }
    // The time of the sound system's tick, which drives the per-tick fades.
    uint32_t TickTimeMs() const;
    // Takes the process-wide counter that tells sample starts apart.
    static uint32_t NextPlaySequence();

private:
    // A ramp from `from` to the target over the seconds (at once for 0), marked by the flag.
    void StartRamp(float target, float seconds, float from, uint8_t& flag);

protected:
    int32_t m_handleIndex = -1;
    int32_t m_category = 4;
    float m_volume = 0.0f;
    float m_maxVolume = 0.0f;
    VolumeRamp m_ramp;
    plat::sound::SlotVolumes m_slotVolumes;
    float m_rateFactor = 0.0f;
    uint8_t m_looping = 0;
    uint8_t m_positional = 0;
    uint8_t m_reserved = 0;
    uint8_t m_regionFlag = 0;
    uint8_t m_startedByRegion = 0;
    float m_fadeTimeMs = 0.0f;
    uint8_t m_fadingIn = 0;
    uint8_t m_fadingOut = 0;
    uint8_t m_outOfRange = 0;
    uint8_t m_ducked = 0;
    float m_savedVolume = 0.0f;
    uint32_t m_playSequence = 0;
    uint32_t m_playCount = 0;
    uint32_t m_savedPositionMs = 0;
    uint8_t m_doNotResume = 0;
    FilterList m_filters;
    FilterList m_pendingFilters;
    FilterManager* m_filterManager = nullptr;
    SoundSystem* m_soundSystem = nullptr;
    SoundRegionManager* m_regionManager = nullptr;
};

} // namespace CorvAudio
