// The mixer's voices: file set-up, play state, decoding ahead and the per-block render with
// linear-interpolation resampling, gain ramps, occlusion, stages and the reverb send.
#include "platform/sound/Voice.h"

#include "platform/sound/FilterProvider.h"
#include "platform/sound/MixDriver.h"
#include "platform/sound/SoundLibrary.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plat::sound
{
namespace
{

// Frames decoded when a file is set (and on a new position), so that the start never waits for
// the service thread; a start decodes a little more to settle the loop decision of a short file.
constexpr uint32_t kPrimeFrames = 4096;
constexpr uint32_t kStartDecodeFrames = 1024;
constexpr uint32_t kDecodeChunkFrames = 1024;
// The fastest playback: sixteen times the output rate, which a ring still feeds a block.
constexpr uint64_t kFastestStep = uint64_t{16} << 32;
constexpr float kFraction = 1.0f / 4294967296.0f;
constexpr float kPcm16Scale = 1.0f / 32768.0f;
constexpr float kPcmU8Scale = 1.0f / 128.0f;
// Full occlusion: 18 dB quieter and a low-pass from 20 kHz down to 800 Hz.
constexpr float kOcclusionDecibels = 18.0f;
constexpr float kOpenCutoff = 20000.0f;
constexpr float kOccludedCutoff = 800.0f;
constexpr float kVoicePi = 3.14159265f;

float NonNegative(float value)
{
    return std::isnan(value) ? 0.0f : std::max(value, 0.0f);
}

template <int kChannels> struct Pcm16Frames
{
    const uint8_t* data;

    void Frame(int64_t index, float& left, float& right) const
    {
        int16_t samples[kChannels];
        std::memcpy(samples, data + index * 2 * kChannels, sizeof(samples));
        left = samples[0] * kPcm16Scale;
        right = samples[kChannels - 1] * kPcm16Scale;
    }
};

template <int kChannels> struct PcmU8Frames
{
    const uint8_t* data;

    void Frame(int64_t index, float& left, float& right) const
    {
        const uint8_t* frame = data + index * kChannels;
        left = (static_cast<float>(frame[0]) - 128.0f) * kPcmU8Scale;
        right = (static_cast<float>(frame[kChannels - 1]) - 128.0f) * kPcmU8Scale;
    }
};

// Frames of the ring from `base` on.
template <int kChannels> struct RingFrames
{
    const float* samples;
    uint64_t base;

    void Frame(int64_t index, float& left, float& right) const
    {
        const float* frame =
            samples + ((base + static_cast<uint64_t>(index)) & (DecodeRing::kFrames - 1)) * kChannels;
        left = frame[0];
        right = frame[kChannels - 1];
    }
};

// One output frame between two source frames.
inline void EmitFrame(float* out, float left0, float right0, float left1, float right1, float fraction,
                      float& gainLeft, float& gainRight, float stepLeft, float stepRight)
{
    out[0] = (left0 + (left1 - left0) * fraction) * gainLeft;
    out[1] = (right0 + (right1 - right0) * fraction) * gainRight;
    gainLeft += stepLeft;
    gainRight += stepRight;
}

// Output frames while the next source frame lies below `limit` (32.32 fixed point).
template <class Reader>
uint32_t ResampleRun(const Reader& reader, uint64_t& position, uint64_t step, uint64_t limit, uint32_t count,
                     float* out, float& gainLeft, float& gainRight, float stepLeft, float stepRight)
{
    uint32_t n = 0;
    uint64_t p = position;
    float gl = gainLeft;
    float gr = gainRight;
    for (; n < count && p < limit; ++n)
    {
        const int64_t index = static_cast<int64_t>(p >> 32);
        float left0;
        float right0;
        float left1;
        float right1;
        reader.Frame(index, left0, right0);
        reader.Frame(index + 1, left1, right1);
        EmitFrame(out + 2 * n, left0, right0, left1, right1, static_cast<uint32_t>(p) * kFraction, gl, gr,
                  stepLeft, stepRight);
        p += step;
    }
    position = p;
    gainLeft = gl;
    gainRight = gr;
    return n;
}

// to[i] += from[i] × scale; the buses and the voice's block never overlap.
void AddScaled(float* to, const float* from, uint32_t count, float scale)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 factor = _mm_set1_ps(scale);
    for (; i + 4 <= count; i += 4)
    {
        _mm_storeu_ps(to + i, _mm_add_ps(_mm_loadu_ps(to + i), _mm_mul_ps(_mm_loadu_ps(from + i), factor)));
    }
#endif
    for (; i < count; ++i)
    {
        to[i] += from[i] * scale;
    }
}

// Milliseconds of frames at a rate, held to what 32 bits take (a stream of unknown length
// reports the largest frame count).
int32_t FramesToMs(int64_t frames, int32_t rate)
{
    const int64_t perSecond = std::max(rate, 1);
    const int64_t seconds = frames / perSecond;
    if (seconds >= INT32_MAX / 1000)
    {
        return INT32_MAX;
    }
    return static_cast<int32_t>(seconds * 1000 + (frames % perSecond) * 1000 / perSecond);
}

} // namespace

Voice::Voice(MixDriver& driver, uint32_t index) : m_driver(driver), m_index(index) {}

Voice::~Voice() = default;

std::mutex& Voice::OutputLock() const
{
    return m_driver.OutputLock();
}

void Voice::AllocateLocked(bool stream)
{
    m_allocated = true;
    m_isStream = stream;
    ResetPlayStateLocked();
    m_status.store(kStatusDone, std::memory_order_release);
}

void Voice::Release()
{
    std::unique_ptr<SoundFile> old;
    {
        std::lock_guard<std::mutex> decode(m_decodeMutex);
        {
            std::lock_guard<std::mutex> lock(OutputLock());
            m_source = Source::None;
            m_status.store(kStatusDone, std::memory_order_release);
            ResetPlayStateLocked();
            m_allocated = false;
            m_isStream = false;
        }
        old = std::move(m_file);
        m_kept.image = nullptr;
    }
}

bool Voice::IsStream()
{
    std::lock_guard<std::mutex> lock(OutputLock());
    return m_isStream;
}

void Voice::ResetPlayStateLocked()
{
    m_loopCount.store(1, std::memory_order_relaxed);
    m_passesPlayed = 0;
    m_position = 0;
    m_ringBase = 0;
    m_passStart = 0;
    m_rate = m_nativeRate;
    m_levelLeft = 1.0f;
    m_levelRight = 1.0f;
    m_gainsFresh = true;
    m_spatial = false;
    m_placement = SourcePlacement{};
    m_forward = Vector3{0.0f, 0.0f, 1.0f};
    m_up = Vector3{0.0f, 1.0f, 0.0f};
    m_occlusion = 0.0f;
    m_occlusionState[0] = 0.0f;
    m_occlusionState[1] = 0.0f;
    m_reverbDry = 1.0f;
    m_reverbWet = 0.0f;
    m_slotSend = 1.0f;
    m_slotVolumes = SlotVolumes{};
    for (VoiceStage& stage : m_stages)
    {
        stage.Clear();
    }
    m_endCallback = nullptr;
}

bool Voice::SetImage(const uint8_t* image, size_t size)
{
    std::lock_guard<std::mutex> decode(m_decodeMutex);
    {
        std::lock_guard<std::mutex> lock(OutputLock());
        if (m_isStream)
        {
            return false;
        }
        m_source = Source::None;
        m_status.store(kStatusDone, std::memory_order_release);
    }
    if (m_driver.DecoderFails())
    {
        m_kept.image = nullptr;
        m_file.reset();
        return false;
    }
    if (m_file != nullptr && m_kept.Matches(image, size))
    {
        // The same file again: what the decoder found then holds now.
        std::lock_guard<std::mutex> lock(OutputLock());
        m_source = Source::InPlace;
        m_pcm = m_kept.pcm;
        m_passFrames = m_pcm.frames;
        m_nativeRate = m_file->Rate();
        ResetPlayStateLocked();
        m_status.store(kStatusLoaded, std::memory_order_release);
        return true;
    }
    m_kept.image = nullptr;
    m_file.reset();
    std::unique_ptr<SoundFile> file = SoundFile::OpenImage(image, size);
    if (file == nullptr)
    {
        return false;
    }
    InPlacePcm pcm;
    const bool inPlace = file->FindInPlacePcm(pcm);
    const int32_t rate = file->Rate();
    const int64_t frames = file->Frames();
    if (inPlace)
    {
        m_file = std::move(file);
        m_kept.Keep(image, size, pcm);
    }
    else
    {
        TakeFileForRing(std::move(file));
    }
    std::lock_guard<std::mutex> lock(OutputLock());
    m_source = inPlace ? Source::InPlace : Source::Ring;
    m_pcm = pcm;
    m_passFrames = inPlace ? pcm.frames : frames;
    m_nativeRate = rate;
    ResetPlayStateLocked();
    m_status.store(kStatusLoaded, std::memory_order_release);
    return true;
}

bool Voice::KeptImage::Keep(const uint8_t* from, size_t fromSize, const InPlacePcm& found)
{
    image = nullptr;
    const size_t head = static_cast<size_t>(found.data - from);
    const size_t sampleBytes = static_cast<size_t>(found.frames) * static_cast<size_t>(found.channels) *
                               static_cast<size_t>(found.bytesPerSample);
    if (head > fromSize || sampleBytes > fromSize - head)
    {
        return false;
    }
    const size_t tail = fromSize - head - sampleBytes;
    if (head + tail > kMaxBytes)
    {
        return false;
    }
    std::memcpy(bytes, from, head);
    std::memcpy(bytes + head, from + fromSize - tail, tail);
    image = from;
    size = fromSize;
    pcm = found;
    headBytes = head;
    tailBytes = tail;
    return true;
}

bool Voice::KeptImage::Matches(const uint8_t* from, size_t fromSize) const
{
    return image != nullptr && from == image && fromSize == size &&
           std::memcmp(bytes, from, headBytes) == 0 &&
           std::memcmp(bytes + headBytes, from + fromSize - tailBytes, tailBytes) == 0;
}

void Voice::SetStreamFile(std::unique_ptr<SoundFile> file)
{
    std::lock_guard<std::mutex> decode(m_decodeMutex);
    m_kept.image = nullptr;
    const int32_t rate = file->Rate();
    const int64_t frames = file->Frames();
    TakeFileForRing(std::move(file));
    std::lock_guard<std::mutex> lock(OutputLock());
    m_source = Source::Ring;
    m_passFrames = frames;
    m_nativeRate = rate;
    ResetPlayStateLocked();
    m_status.store(kStatusLoaded, std::memory_order_release);
}

void Voice::TakeFileForRing(std::unique_ptr<SoundFile> file)
{
    if (!m_ring.Allocated())
    {
        m_ring.Allocate();
    }
    m_ring.Reset(file->Channels());
    m_file = std::move(file);
    m_framesInPass = 0;
    m_passesDecoded = 0;
    // The loop count is decided only once the voice starts.
    DecodeAhead(kPrimeFrames, false);
}

void Voice::Reposition(int64_t frame, bool restart)
{
    {
        std::lock_guard<std::mutex> lock(OutputLock());
        m_source = Source::None;
        // The decoder counts passes from where the listener is.
        m_passesDecoded = restart ? 0 : m_passesPlayed;
    }
    int64_t start = frame;
    if (!m_file->Seek(frame))
    {
        m_file->Seek(0);
        start = 0;
    }
    m_ring.Reset(m_file->Channels());
    m_framesInPass = start;
    DecodeAhead(kPrimeFrames, Status() == kStatusPlaying);
    std::lock_guard<std::mutex> lock(OutputLock());
    m_source = Source::Ring;
    m_position = 0;
    m_ringBase = 0;
    m_passStart = -start;
}

bool Voice::LoopsAfterPass(int32_t passesDone) const
{
    const int32_t count = m_loopCount.load(std::memory_order_relaxed);
    return count == 0 || passesDone < count;
}

void Voice::DecodeAhead(uint32_t frames, bool passEndDecides)
{
    uint32_t budget = frames;
    while (budget > 0 && !m_ring.Finished())
    {
        const uint32_t free = m_ring.FreeFrames();
        if (free == 0)
        {
            return;
        }
        uint32_t contiguous = 0;
        float* to = m_ring.WriteSpan(contiguous);
        const uint32_t ask = std::min({free, contiguous, budget, kDecodeChunkFrames});
        const uint32_t got = m_file->Read(to, ask);
        if (got > 0)
        {
            m_ring.Commit(got);
            m_framesInPass += got;
            budget -= got;
            continue;
        }
        // The mixer has to play through the queued passes first.
        if (!passEndDecides || !m_ring.PushPassEnd())
        {
            return;
        }
        ++m_passesDecoded;
        if (m_framesInPass > 0 && LoopsAfterPass(m_passesDecoded) && m_file->Seek(0))
        {
            m_framesInPass = 0;
            continue;
        }
        m_ring.Finish();
    }
}

bool Voice::ServiceDecode()
{
    std::lock_guard<std::mutex> decode(m_decodeMutex);
    if (m_source != Source::Ring || Status() != kStatusPlaying || m_ring.Finished())
    {
        return false;
    }
    DecodeAhead(DecodeRing::kFrames, true);
    return !m_ring.Finished();
}

void Voice::Start()
{
    {
        std::lock_guard<std::mutex> decode(m_decodeMutex);
        if (m_source == Source::None)
        {
            return;
        }
        const bool rewind = Status() != kStatusLoaded;
        if (m_source == Source::Ring && rewind)
        {
            Reposition(0, true);
        }
        {
            std::lock_guard<std::mutex> lock(OutputLock());
            if (rewind)
            {
                m_position = 0;
                m_passesPlayed = 0;
            }
            m_gainsFresh = true;
            m_status.store(kStatusPlaying, std::memory_order_release);
        }
        if (m_source == Source::Ring)
        {
            DecodeAhead(kStartDecodeFrames, true);
        }
    }
    SoundLibrary::Instance().WakeService();
}

void Voice::End()
{
    std::lock_guard<std::mutex> decode(m_decodeMutex);
    std::lock_guard<std::mutex> lock(OutputLock());
    m_status.store(kStatusDone, std::memory_order_release);
}

void Voice::SetLoopCount(int32_t count)
{
    std::lock_guard<std::mutex> decode(m_decodeMutex);
    bool resume = false;
    {
        std::lock_guard<std::mutex> lock(OutputLock());
        m_loopCount.store(std::max(count, 0), std::memory_order_relaxed);
        // A compressed voice whose last pass is decoded already goes on when more passes are asked.
        if (m_source == Source::Ring && Status() == kStatusPlaying && m_ring.Finished() &&
            LoopsAfterPass(m_passesDecoded))
        {
            m_ring.Resume();
            resume = true;
        }
    }
    if (resume && m_file->Seek(0))
    {
        m_framesInPass = 0;
        DecodeAhead(kStartDecodeFrames, true);
    }
}

int32_t Voice::PlaybackRate()
{
    std::lock_guard<std::mutex> lock(OutputLock());
    return m_rate;
}

void Voice::SetPlaybackRate(int32_t rate)
{
    if (rate > 0)
    {
        std::lock_guard<std::mutex> lock(OutputLock());
        m_rate = rate;
    }
}

void Voice::MsPosition(int32_t* total, int32_t* current)
{
    int32_t length = 0;
    int32_t at = 0;
    {
        std::lock_guard<std::mutex> lock(OutputLock());
        if (m_source != Source::None)
        {
            int64_t frame = static_cast<int64_t>(m_position >> 32);
            if (m_source == Source::Ring)
            {
                frame += static_cast<int64_t>(m_ringBase) - m_passStart;
            }
            // At the end of a pass that another follows, the next one starts.
            if (m_passFrames > 0 && frame >= m_passFrames && LoopsAfterPass(m_passesPlayed + 1))
            {
                frame -= m_passFrames;
            }
            length = FramesToMs(m_passFrames, m_rate);
            at = FramesToMs(std::clamp<int64_t>(frame, 0, m_passFrames), m_rate);
        }
    }
    if (total != nullptr)
    {
        *total = length;
    }
    if (current != nullptr)
    {
        *current = at;
    }
}

void Voice::SetMsPosition(int32_t milliseconds)
{
    std::lock_guard<std::mutex> decode(m_decodeMutex);
    int64_t frame = 0;
    {
        std::lock_guard<std::mutex> lock(OutputLock());
        if (m_source == Source::None)
        {
            return;
        }
        frame = static_cast<int64_t>(std::max(milliseconds, 0)) * std::max(m_rate, 1) / 1000;
        frame = std::clamp<int64_t>(frame, 0, std::max<int64_t>(m_passFrames - 1, 0));
        if (m_source == Source::InPlace)
        {
            m_position = static_cast<uint64_t>(frame) << 32;
            return;
        }
    }
    Reposition(frame, false);
}

void Voice::SetVolumePan(float volume, float pan)
{
    const StereoGains levels = PanLevels(NonNegative(volume), pan);
    SetLevels(levels.left, levels.right);
}

void Voice::SetLevels(float left, float right)
{
    std::lock_guard<std::mutex> lock(OutputLock());
    m_levelLeft = NonNegative(left);
    m_levelRight = NonNegative(right);
}

void Voice::Levels(float* left, float* right)
{
    std::lock_guard<std::mutex> lock(OutputLock());
    if (left != nullptr)
    {
        *left = m_levelLeft;
    }
    if (right != nullptr)
    {
        *right = m_levelRight;
    }
}

void Voice::Set3DPosition(float x, float y, float z)
{
    std::lock_guard<std::mutex> lock(OutputLock());
    m_spatial = true;
    m_placement.position = Vector3{x, y, z};
}

void Voice::Set3DDistances(float maxDistance, float minDistance, bool silentBeyondMax)
{
    std::lock_guard<std::mutex> lock(OutputLock());
    m_spatial = true;
    m_placement.maxDistance = NonNegative(maxDistance);
    m_placement.minDistance = NonNegative(minDistance);
    m_placement.silentBeyondMax = silentBeyondMax;
}

void Voice::Set3DOrientation(const Vector3& forward, const Vector3& up)
{
    std::lock_guard<std::mutex> lock(OutputLock());
    m_spatial = true;
    m_forward = forward;
    m_up = up;
}

EndOfSampleCallback Voice::RegisterEndCallback(EndOfSampleCallback callback)
{
    std::lock_guard<std::mutex> lock(OutputLock());
    const EndOfSampleCallback previous = m_endCallback;
    m_endCallback = callback;
    return previous;
}

void Voice::SetProcessor(int32_t stage, const FilterProvider* provider)
{
    if (stage < kFirstFilterStage || stage > kLastFilterStage ||
        (provider != nullptr && !provider->IsStageProcessing()))
    {
        return;
    }
    std::vector<float> buffer;
    if (provider != nullptr && provider->Kind() == ProviderKind::Delay)
    {
        buffer.resize(static_cast<size_t>(
                          VoiceStage::DelayBufferFrames(VoiceStage::kDefaultMaxDelayMs, m_driver.Rate())) *
                      2);
    }
    std::lock_guard<std::mutex> lock(OutputLock());
    VoiceStage& slot = m_stages[stage - 1];
    if (provider == nullptr)
    {
        slot.Clear();
    }
    else
    {
        slot.Install(provider, m_driver.Rate(), buffer);
    }
    // The lock is released before `buffer`, which may hold an old delay line, is freed.
}

bool Voice::StageProperty(int32_t stage, const char* name, void* before, const void* value, void* after)
{
    if (name == nullptr)
    {
        return false;
    }
    if (stage == kOutputStage)
    {
        if (std::strcmp(name, "EAX4 slot volumes") != 0)
        {
            return false;
        }
        std::lock_guard<std::mutex> lock(OutputLock());
        if (before != nullptr)
        {
            std::memcpy(before, &m_slotVolumes, sizeof(m_slotVolumes));
        }
        if (value != nullptr)
        {
            std::memcpy(&m_slotVolumes, value, sizeof(m_slotVolumes));
            const int32_t millibels = std::clamp(m_slotVolumes.entries[0].sendMillibels, -10000, 2000);
            m_slotSend =
                millibels <= -10000 ? 0.0f : std::pow(10.0f, static_cast<float>(millibels) / 2000.0f);
        }
        if (after != nullptr)
        {
            std::memcpy(after, &m_slotVolumes, sizeof(m_slotVolumes));
        }
        return true;
    }
    if (stage < kFirstFilterStage || stage > kLastFilterStage)
    {
        return false;
    }
    std::vector<float> buffer;
    bool needsBuffer = false;
    {
        std::lock_guard<std::mutex> lock(OutputLock());
        needsBuffer = value != nullptr && m_stages[stage - 1].NeedsDelayBuffer(name);
    }
    if (needsBuffer)
    {
        float maxDelayMs = 0.0f;
        std::memcpy(&maxDelayMs, value, sizeof(maxDelayMs));
        buffer.resize(static_cast<size_t>(VoiceStage::DelayBufferFrames(maxDelayMs, m_driver.Rate())) * 2);
    }
    float valueFloat = 0.0f;
    if (value != nullptr)
    {
        std::memcpy(&valueFloat, value, sizeof(valueFloat));
    }
    std::lock_guard<std::mutex> lock(OutputLock());
    return m_stages[stage - 1].Property(name, static_cast<float*>(before),
                                        value != nullptr ? &valueFloat : nullptr, static_cast<float*>(after),
                                        buffer);
}

void Voice::SetReverbLevels(float dry, float wet)
{
    std::lock_guard<std::mutex> lock(OutputLock());
    m_reverbDry = NonNegative(dry);
    m_reverbWet = NonNegative(wet);
}

float Voice::Occlusion()
{
    std::lock_guard<std::mutex> lock(OutputLock());
    return m_occlusion;
}

void Voice::SetOcclusion(float occlusion)
{
    std::lock_guard<std::mutex> lock(OutputLock());
    m_occlusion = std::min(NonNegative(occlusion), 1.0f);
}

EndOfSampleCallback Voice::FinishLocked()
{
    m_status.store(kStatusDone, std::memory_order_release);
    return m_endCallback;
}

bool Voice::Mix(uint32_t frames, const MixContext& context)
{
    float targetLeft = m_levelLeft;
    float targetRight = m_levelRight;
    if (m_spatial)
    {
        const StereoGains placed = PlaceSource(m_placement, context.listener, context.rolloff);
        targetLeft *= placed.left;
        targetRight *= placed.right;
    }
    if (m_occlusion > 0.0f)
    {
        const float attenuation = std::pow(10.0f, -kOcclusionDecibels * m_occlusion / 20.0f);
        targetLeft *= attenuation;
        targetRight *= attenuation;
    }
    if (m_gainsFresh)
    {
        m_gainLeft = targetLeft;
        m_gainRight = targetRight;
        m_gainsFresh = false;
    }
    const float share = 1.0f / static_cast<float>(frames);
    Gains gains{m_gainLeft, m_gainRight, (targetLeft - m_gainLeft) * share,
                (targetRight - m_gainRight) * share};
    const int64_t rate = std::max(m_rate, 1);
    const uint64_t step = std::min(
        (static_cast<uint64_t>(rate) << 32) / std::max<uint32_t>(context.outputRate, 1), kFastestStep);

    float* out = context.scratch;
    bool ended = false;
    const uint32_t produced = Render(frames, out, gains, step, ended);
    std::fill(out + 2 * produced, out + 2 * frames, 0.0f);
    m_gainLeft = targetLeft;
    m_gainRight = targetRight;

    if (m_occlusion > 0.0f)
    {
        ApplyOcclusion(out, frames, context.outputRate);
    }
    for (VoiceStage& stage : m_stages)
    {
        if (stage.Active())
        {
            stage.Process(out, frames);
        }
    }
    const float wet = m_reverbWet * m_slotSend;
    AddScaled(context.dry, out, 2 * frames, m_reverbDry);
    if (context.reverbActive && wet > 0.0f)
    {
        AddScaled(context.send, out, 2 * frames, wet);
    }
    return ended;
}

uint32_t Voice::Render(uint32_t frames, float* out, Gains& gains, uint64_t step, bool& ended)
{
    if (m_source == Source::Ring)
    {
        if (m_ring.Channels() == 1)
        {
            return RenderRing<RingFrames<1>>(frames, out, gains, step, ended);
        }
        return RenderRing<RingFrames<2>>(frames, out, gains, step, ended);
    }
    if (m_pcm.bytesPerSample == 2)
    {
        if (m_pcm.channels == 1)
        {
            return RenderInPlace(Pcm16Frames<1>{m_pcm.data}, frames, out, gains, step, ended);
        }
        return RenderInPlace(Pcm16Frames<2>{m_pcm.data}, frames, out, gains, step, ended);
    }
    if (m_pcm.channels == 1)
    {
        return RenderInPlace(PcmU8Frames<1>{m_pcm.data}, frames, out, gains, step, ended);
    }
    return RenderInPlace(PcmU8Frames<2>{m_pcm.data}, frames, out, gains, step, ended);
}

template <class Reader>
uint32_t Voice::RenderInPlace(const Reader& reader, uint32_t frames, float* out, Gains& gains, uint64_t step,
                              bool& ended)
{
    const int64_t length = m_pcm.frames;
    uint32_t produced = 0;
    while (produced < frames)
    {
        const int64_t index = static_cast<int64_t>(m_position >> 32);
        if (index >= length)
        {
            ++m_passesPlayed;
            if (length == 0 || !LoopsAfterPass(m_passesPlayed))
            {
                ended = true;
                break;
            }
            m_position -= static_cast<uint64_t>(length) << 32;
            continue;
        }
        const uint64_t limit = static_cast<uint64_t>(length - 1) << 32;
        if (m_position < limit)
        {
            produced += ResampleRun(reader, m_position, step, limit, frames - produced, out + 2 * produced,
                                    gains.left, gains.right, gains.stepLeft, gains.stepRight);
            continue;
        }
        // The last frame of a pass leads into the next pass, or into silence.
        float left0;
        float right0;
        float left1 = 0.0f;
        float right1 = 0.0f;
        reader.Frame(index, left0, right0);
        if (LoopsAfterPass(m_passesPlayed + 1))
        {
            reader.Frame(0, left1, right1);
        }
        EmitFrame(out + 2 * produced, left0, right0, left1, right1,
                  static_cast<uint32_t>(m_position) * kFraction, gains.left, gains.right, gains.stepLeft,
                  gains.stepRight);
        m_position += step;
        ++produced;
    }
    return produced;
}

template <class Reader>
uint32_t Voice::RenderRing(uint32_t frames, float* out, Gains& gains, uint64_t step, bool& ended)
{
    const bool finished = m_ring.Finished();
    uint64_t passEnd = 0;
    bool havePassEnd = m_ring.PeekPassEnd(passEnd);
    const uint64_t writtenTotal = m_ring.Written();
    // Positions count from the frame being played, so that the fixed-point position never grows
    // past its 32 bits of whole frames however long the voice plays.
    const uint64_t advance = std::min(m_position >> 32, writtenTotal - m_ringBase);
    m_ringBase += advance;
    m_position -= advance << 32;
    const Reader reader{m_ring.Samples(), m_ringBase};
    const uint64_t written = writtenTotal - m_ringBase;
    passEnd -= m_ringBase;
    uint32_t produced = 0;
    while (produced < frames)
    {
        const uint64_t index = m_position >> 32;
        if (havePassEnd && index >= passEnd)
        {
            m_ring.PopPassEnd();
            ++m_passesPlayed;
            m_passStart = static_cast<int64_t>(m_ringBase + passEnd);
            if (!LoopsAfterPass(m_passesPlayed))
            {
                ended = true;
                break;
            }
            havePassEnd = m_ring.PeekPassEnd(passEnd);
            passEnd -= m_ringBase;
            continue;
        }
        if (index >= written)
        {
            // Played out, or the decoder is behind: silence until it catches up.
            ended = finished;
            break;
        }
        const bool lastOfPass = havePassEnd && index + 1 == passEnd;
        const uint64_t limit = ((havePassEnd ? std::min(written, passEnd) : written) - 1) << 32;
        if (m_position < limit)
        {
            produced += ResampleRun(reader, m_position, step, limit, frames - produced, out + 2 * produced,
                                    gains.left, gains.right, gains.stepLeft, gains.stepRight);
            continue;
        }
        // The last frame before the end of the data or of a pass leads into the next pass, or
        // into silence.
        const bool intoNextPass = lastOfPass && LoopsAfterPass(m_passesPlayed + 1);
        if ((intoNextPass || !lastOfPass) && index + 1 >= written && !finished)
        {
            break;
        }
        float left0;
        float right0;
        float left1 = 0.0f;
        float right1 = 0.0f;
        reader.Frame(static_cast<int64_t>(index), left0, right0);
        if (intoNextPass && index + 1 < written)
        {
            reader.Frame(static_cast<int64_t>(index + 1), left1, right1);
        }
        EmitFrame(out + 2 * produced, left0, right0, left1, right1,
                  static_cast<uint32_t>(m_position) * kFraction, gains.left, gains.right, gains.stepLeft,
                  gains.stepRight);
        m_position += step;
        ++produced;
    }
    m_ring.Release(m_ringBase + std::min(m_position >> 32, written));
    return produced;
}

void Voice::ApplyOcclusion(float* stereo, uint32_t frames, uint32_t rate)
{
    const float cutoff = kOpenCutoff * std::pow(kOccludedCutoff / kOpenCutoff, m_occlusion);
    const float coefficient = 1.0f - std::exp(-2.0f * kVoicePi * cutoff / static_cast<float>(rate));
    for (uint32_t n = 0; n < frames; ++n)
    {
        for (int c = 0; c < 2; ++c)
        {
            m_occlusionState[c] += coefficient * (stereo[2 * n + c] - m_occlusionState[c]);
            stereo[2 * n + c] = m_occlusionState[c];
        }
    }
}

} // namespace plat::sound
