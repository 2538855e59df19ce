// One voice of a driver: a sample playing an image in memory or a stream decoding a file, with
// its loop count, playback rate, levels, 3-D placement, occlusion, processing stages, reverb send
// and end-of-sample callback. PCM images play in place; compressed ones are decoded ahead into
// the voice's ring by whoever holds its decode lock (the caller when a file is set or started,
// then the library's service thread), so the mixer never decodes, allocates or waits for a
// decode. Lock order: the decode lock, then the driver's output lock.
#pragma once

#include "platform/sound/DecodeRing.h"
#include "platform/sound/SoundCalls.h"
#include "platform/sound/SoundFile.h"
#include "platform/sound/SpatialPlacement.h"
#include "platform/sound/VoiceStage.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace plat::sound
{

class MixDriver;

// What the mixer gives each voice for one block (of at most MixDriver::kBlockFrames).
struct MixContext
{
    float* dry = nullptr;     // stereo mix, added to
    float* send = nullptr;    // stereo reverb send, added to
    float* scratch = nullptr; // the voice's own stereo block
    uint32_t outputRate = 0;
    ListenerPlacement listener;
    float rolloff = 1.0f;
    bool reverbActive = false;
};

class Voice
{
public:
    Voice(MixDriver& driver, uint32_t index);
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    MixDriver& Driver() const { return m_driver; }
    uint32_t Index() const { return m_index; }

    // Allocation, by the driver under its output lock.
    bool AllocatedLocked() const { return m_allocated; }
    bool IsStreamLocked() const { return m_isStream; }
    void AllocateLocked(bool stream);
    // Ends the voice, drops its file and gives it back to the driver.
    void Release();

    bool IsStream();
    // False (and the voice then holds nothing) for an unreadable or oversized image.
    bool SetImage(const uint8_t* image, size_t size);
    // A stream's file, opened by the caller.
    void SetStreamFile(std::unique_ptr<SoundFile> file);
    void Start();
    void End();
    uint32_t Status() const { return m_status.load(std::memory_order_acquire); }
    void SetLoopCount(int32_t count);
    int32_t PlaybackRate();
    void SetPlaybackRate(int32_t rate);
    void MsPosition(int32_t* total, int32_t* current);
    void SetMsPosition(int32_t milliseconds);
    void SetVolumePan(float volume, float pan);
    void SetLevels(float left, float right);
    void Levels(float* left, float* right);
    void Set3DPosition(float x, float y, float z);
    void Set3DDistances(float maxDistance, float minDistance, bool silentBeyondMax);
    void Set3DOrientation(const Vector3& forward, const Vector3& up);
    EndOfSampleCallback RegisterEndCallback(EndOfSampleCallback callback);
    void SetProcessor(int32_t stage, const FilterProvider* provider);
    bool StageProperty(int32_t stage, const char* name, void* before, const void* value, void* after);
    void SetReverbLevels(float dry, float wet);
    float Occlusion();
    void SetOcclusion(float occlusion);

    // Decodes ahead for a playing compressed voice; answers whether it will need more.
    bool ServiceDecode();

    // Mixer, under the output lock.
    bool PlayingLocked() const { return m_source != Source::None && Status() == kStatusPlaying; }
    // Adds the next frames into the context's buses; true when the voice played out in them.
    bool Mix(uint32_t frames, const MixContext& context);
    // The voice played out: its status becomes done; answers the callback to call.
    EndOfSampleCallback FinishLocked();

private:
    enum class Source
    {
        None,
        InPlace,
        Ring,
    };

    // The image an in-place file was opened on, with its bytes around the samples: set again
    // unchanged (a cached sound played once more), it plays without a new decoder. The samples
    // are read in place, so only the bytes the decoder parsed need to be the same.
    struct KeptImage
    {
        static constexpr size_t kMaxBytes = 256;
        const uint8_t* image = nullptr;
        size_t size = 0;
        size_t headBytes = 0;
        size_t tailBytes = 0;
        InPlacePcm pcm;
        uint8_t bytes[kMaxBytes];

        // Keeps the image's bytes outside the samples; false when they are too many.
        bool Keep(const uint8_t* from, size_t fromSize, const InPlacePcm& found);
        bool Matches(const uint8_t* from, size_t fromSize) const;
    };

    struct Gains
    {
        float left;
        float right;
        float stepLeft;
        float stepRight;
    };

    std::mutex& OutputLock() const;
    void ResetPlayStateLocked();
    // Decode lock held: takes a compressed file, fills the start of its ring.
    void TakeFileForRing(std::unique_ptr<SoundFile> file);
    void Reposition(int64_t frame, bool restart);
    void DecodeAhead(uint32_t frames, bool passEndDecides);
    bool LoopsAfterPass(int32_t passesDone) const;

    uint32_t Render(uint32_t frames, float* out, Gains& gains, uint64_t step, bool& ended);
    template <class Reader>
    uint32_t RenderInPlace(const Reader& reader, uint32_t frames, float* out, Gains& gains, uint64_t step,
                           bool& ended);
    template <class Reader>
    uint32_t RenderRing(uint32_t frames, float* out, Gains& gains, uint64_t step, bool& ended);
    void ApplyOcclusion(float* stereo, uint32_t frames, uint32_t rate);

    MixDriver& m_driver;
    const uint32_t m_index;
    bool m_allocated = false;
    bool m_isStream = false;

    // Held while a file is replaced or decoded into the ring.
    std::mutex m_decodeMutex;
    // Decode lock: the file and the decoder's progress.
    std::unique_ptr<SoundFile> m_file;
    KeptImage m_kept;
    int64_t m_framesInPass = 0;
    int32_t m_passesDecoded = 0;

    // Changed with both locks held.
    Source m_source = Source::None;
    InPlacePcm m_pcm;
    DecodeRing m_ring;
    int64_t m_passFrames = 0;
    int32_t m_nativeRate = 0;

    // Output lock.
    std::atomic<uint32_t> m_status{kStatusDone};
    std::atomic<int32_t> m_loopCount{1};
    int32_t m_passesPlayed = 0;
    // Frames in 32.32 fixed point: from the pass start in place, from m_ringBase in a ring.
    uint64_t m_position = 0;
    // The ring frame (counted from the ring's reset) that m_position counts from.
    uint64_t m_ringBase = 0;
    // The ring frame where the pass being played started (negative after a move into a pass).
    int64_t m_passStart = 0;
    int32_t m_rate = 0;
    float m_levelLeft = 1.0f;
    float m_levelRight = 1.0f;
    float m_gainLeft = 0.0f;
    float m_gainRight = 0.0f;
    bool m_gainsFresh = true;
    bool m_spatial = false;
    SourcePlacement m_placement;
    Vector3 m_forward{0.0f, 0.0f, 1.0f};
    Vector3 m_up{0.0f, 1.0f, 0.0f};
    float m_occlusion = 0.0f;
    float m_occlusionState[2] = {0.0f, 0.0f};
    float m_reverbDry = 1.0f;
    float m_reverbWet = 0.0f;
    float m_slotSend = 1.0f;
    SlotVolumes m_slotVolumes;
    VoiceStage m_stages[kLastFilterStage];
    EndOfSampleCallback m_endCallback = nullptr;
};

} // namespace plat::sound
