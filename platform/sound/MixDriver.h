// A digital driver: 64 voices mixed in float, in blocks of up to 256 frames, with the master
// reverb, the master volume, the listener and the captures of its output, played through an SDL2
// device or, for the null output, rendered on demand. The output lock guards everything the
// mixer reads; callers hold it only for a few stores.
#pragma once

#include "platform/sound/MasterReverb.h"
#include "platform/sound/SpatialPlacement.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat::sound
{

class CaptureWriter;
class FilterProvider;
class OpenFilter;
class SdlOutput;
class Voice;

class MixDriver
{
public:
    static constexpr uint32_t kVoices = 64;
    static constexpr uint32_t kBlockFrames = 256;

    struct Options
    {
        uint32_t rate = 48000;
        int32_t bits = 16;
        int32_t channels = 2;
        uint32_t voiceLimit = kVoices;
        bool decoderFails = false;
        bool null = true;
    };

    explicit MixDriver(const Options& options);
    ~MixDriver();
    MixDriver(const MixDriver&) = delete;
    MixDriver& operator=(const MixDriver&) = delete;

    // Opens and starts the SDL device of a device-output driver; false with SDL's reason.
    bool StartDevice(std::string& error);

    std::mutex& OutputLock() { return m_outputMutex; }
    uint32_t Rate() const { return m_options.rate; }
    int32_t Bits() const { return m_options.bits; }
    int32_t Channels() const { return m_options.channels; }
    bool IsNull() const { return m_options.null; }
    bool DecoderFails() const { return m_options.decoderFails; }

    // A free voice, or null when the driver's voices are all taken.
    Voice* AllocateVoice(bool stream);

    void SetMasterVolume(float level);
    float MasterVolume();
    void SetSpeakerFalloff(float power);
    float SpeakerFalloff();
    void SetRolloff(float factor);
    float Rolloff();
    void SetListenerPosition(const Vector3& position);
    void SetListenerOrientation(const Vector3& forward, const Vector3& up);
    int32_t CpuPercent() const { return m_cpuPercent.load(std::memory_order_relaxed); }

    void SetMasterReverb(float time, float predelay, float damping);
    void SetMasterReverbLevels(float dry, float wet);
    int32_t RoomType();
    void SetRoomType(int32_t roomType);

    // Null when the capture's file cannot be made or four captures are open already.
    OpenFilter* OpenProvider(FilterProvider& provider);
    void CloseFilter(OpenFilter* filter);

    // Mixes frames of the output's channels (any count; blocks of kBlockFrames) and then calls
    // the end callbacks of the voices that played out, outside the lock.
    void Mix(float* out, uint32_t frames);
    // The null output: decoding brought up to date before each block, captures written after it.
    void Render(float* out, uint32_t frames);
    // Decodes ahead and writes captures; answers whether anything wants service again soon.
    bool Service();

private:
    static constexpr size_t kMaxCaptures = 4;

    void MixBlock(float* out, uint32_t frames);
    void DrainCaptures();

    const Options m_options;
    std::mutex m_outputMutex;
    std::vector<std::unique_ptr<Voice>> m_voices;

    // Output lock.
    std::vector<float> m_dry;
    std::vector<float> m_send;
    std::vector<float> m_scratch;
    float m_masterVolume = 1.0f;
    float m_masterApplied = 1.0f;
    bool m_masterFresh = true;
    float m_speakerFalloff = 1.0f;
    float m_rolloff = 1.0f;
    ListenerPlacement m_listener;
    MasterReverb m_reverb;
    float m_reverbDry = 1.0f;
    float m_reverbWet = 1.0f;
    int32_t m_roomType = 0;
    std::array<CaptureWriter*, kMaxCaptures> m_captures{};
    int64_t m_busyNanoseconds = 0;
    int64_t m_audioNanoseconds = 0;
    std::atomic<int32_t> m_cpuPercent{0};

    // The open filters; the capture lock guards them and the writers' draining.
    std::mutex m_captureMutex;
    std::vector<std::unique_ptr<OpenFilter>> m_openFilters;

    std::unique_ptr<SdlOutput> m_device;
};

} // namespace plat::sound
