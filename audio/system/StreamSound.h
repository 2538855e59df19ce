// A sound that plays an entry of the sound system's stream table: a file opened by name and
// decoded as it plays, read through the archive file callbacks.
#pragma once

#include "audio/system/Sound.h"

namespace CorvAudio
{

class StreamSound final : public Sound
{
public:
    // Codes of Start.
    static constexpr int32_t kOpenFailed = -5;
    static constexpr int32_t kNoFreeHandle = -6;
    static constexpr int32_t kNoPath = -9;

    StreamSound();
    ~StreamSound() override;

    void Update() override;
    int32_t Start() override;
    void Stop(bool immediate) override;
    bool IsPlaying() const override;
    int32_t GetKind() const override { return kStreamKind; }
    int32_t GetLengthMs() const override;
    int32_t GetPositionMs() const override;
    void SaveState() override;
    void RestoreState() override;
    void ApplyFilters(float distanceSq, bool attach) override;
    void Reset() override;
    void SetVolume(float volume) override;

    int32_t GetStreamId() const { return m_streamId; }
    // The name is the stream table's; it must stay there while the sound plays.
    void SetStream(int32_t streamId, const char* path)
    {
        m_streamId = streamId;
        m_path = path;
    }
    const char* GetPath() const { return m_path; }
    float GetPan() const { return m_pan; }
    void SetPan(float pan) { m_pan = pan; }
    plat::sound::StreamHandle Stream() const;
    plat::sound::SampleHandle GetStreamSample() const { return m_streamSample; }

private:
    // Opens the stream on the sound's entry and prepares it; false when it cannot be opened.
    bool OpenAndPrepare();

    int32_t m_streamId = -1;
    const char* m_path = nullptr;
    plat::sound::StreamHandle* m_handleSlot = nullptr;
    plat::sound::SampleHandle m_streamSample = nullptr;
    float m_pan = 0.5f;
};

} // namespace CorvAudio
