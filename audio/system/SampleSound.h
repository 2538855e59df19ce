// A sound that plays a file image held in the sound system's sound-file table, placed or not,
// started at once or, while its file still loads, when the sound system sees the load finished.
#pragma once

#include "audio/system/Sound.h"

namespace CorvAudio
{

struct SoundFileRecord;

class SampleSound final : public Sound
{
public:
    // Codes of Start.
    static constexpr int32_t kNoFileImage = -2;
    static constexpr int32_t kBadFileId = -3;
    static constexpr int32_t kNoFreeHandle = -5;
    static constexpr int32_t kFileRefused = -6;
    static constexpr int32_t kNoVoice = -7; // also a muted category

    SampleSound();
    ~SampleSound() override;

    void Update() override;
    int32_t Start() override;
    void Stop(bool immediate) override;
    bool IsPlaying() const override;
    int32_t GetKind() const override { return kSampleKind; }
    int32_t GetLengthMs() const override;
    int32_t GetPositionMs() const override;
    void SaveState() override;
    void RestoreState() override;
    void ApplyFilters(float distanceSq, bool attach) override;
    void SetPosition(float x, float y, float z, uint8_t regionFlag) override;
    void GetPosition(float& x, float& y, float& z, uint8_t& regionFlag) const override;
    void Reset() override;
    void SetVolume(float volume) override;

    // Places the sound; true when the listener is within the maximum distance or the sound is
    // kept out of range.
    bool Set3DParams(bool keepOutOfRange, float minDistance, float maxDistance, float x, float y, float z);
    // 0 for a sound without a position.
    float DistanceSqToListener() const;

    int32_t GetFileId() const { return m_fileId; }
    void SetFile(int32_t fileId, SoundFileRecord* record)
    {
        m_fileId = fileId;
        m_fileRecord = record;
    }
    SoundFileRecord* GetFileRecord() const { return m_fileRecord; }
    float GetPan() const { return m_pan; }
    void SetPan(float pan) { m_pan = pan; }
    bool IsWaitingForLoad() const { return m_waitingForLoad != 0; }
    void SetWaitingForLoad(bool waiting) { m_waitingForLoad = waiting ? 1 : 0; }
    uint32_t GetRequestTimeMs() const { return m_requestTimeMs; }
    void SetRequestTimeMs(uint32_t ms) { m_requestTimeMs = ms; }
    float GetMaxDistance() const { return m_maxDistance; }
    float GetMinDistance() const { return m_minDistance; }
    float GetLoopMaxDistance() const { return m_loopMaxDistance; }
    bool KeepsOutOfRange() const { return m_keepOutOfRange != 0; }
    // The voice, or null.
    plat::sound::SampleHandle Voice() const;

private:
    // Hands the record's image to the voice; false when there is none or it is refused.
    bool SetVoiceFile(plat::sound::SampleHandle voice) const;
    // Rate, 3-D placement, level, filters and loop count of a voice that holds the file.
    void PrepareVoice(plat::sound::SampleHandle voice, bool starting);
    void CollectRegionFilters();
    // Gives back the file use noted when the voice started, once.
    void ReleaseNotedUse();

    int32_t m_fileId = -1;
    SoundFileRecord* m_fileRecord = nullptr;
    plat::sound::SampleHandle* m_handleSlot = nullptr;
    uint8_t m_waitingForLoad = 0;
    uint32_t m_requestTimeMs = 0;
    float m_pan = 0.5f;
    float m_minDistance = 0.0f;
    float m_maxDistance = 0.0f;
    float m_maxDistanceSq = 0.0f;
    float m_loopMaxDistance = 0.0f;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = 0.0f;
    uint8_t m_keepOutOfRange = 0;
    // The file record's generation when this sound noted its use; 0 = no use noted.
    uint32_t m_notedGeneration = 0;
};

} // namespace CorvAudio
