// The driver's mixer: voices into a dry and a reverb bus, the master reverb, the master volume,
// the captures, the end callbacks and the mixer's share of the time.
#include "platform/sound/MixDriver.h"

#include "platform/sound/CaptureWriter.h"
#include "platform/sound/FilterProvider.h"
#include "platform/sound/OpenFilter.h"
#include "platform/sound/SdlOutput.h"
#include "platform/sound/Voice.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace plat::sound
{
namespace
{

// The mixer's share of the time is measured over this much audio.
constexpr int64_t kCpuWindowNanoseconds = 250'000'000;

float DriverValue(float value, float low, float high)
{
    return std::isnan(value) ? low : std::clamp(value, low, high);
}

// Reverb tails and filter states decay into denormal numbers, which are slow on x86: the mixer
// flushes them to zero while it runs.
class FlushDenormals
{
public:
#if defined(__SSE__)
    FlushDenormals() : m_saved(_mm_getcsr())
    {
        _mm_setcsr(m_saved | 0x8040);
    }
    ~FlushDenormals()
    {
        _mm_setcsr(m_saved);
    }

private:
    unsigned int m_saved;
#endif
};

} // namespace

MixDriver::MixDriver(const Options& options)
    : m_options(options), m_dry(static_cast<size_t>(kBlockFrames) * 2),
      m_send(static_cast<size_t>(kBlockFrames) * 2), m_scratch(static_cast<size_t>(kBlockFrames) * 2),
      m_reverb(options.rate)
{
    m_voices.reserve(kVoices);
    for (uint32_t i = 0; i < kVoices; ++i)
    {
        m_voices.push_back(std::make_unique<Voice>(*this, i));
    }
}

MixDriver::~MixDriver()
{
    // The device's callback must end before anything it reads goes.
    m_device.reset();
    {
        std::lock_guard<std::mutex> lock(m_outputMutex);
        m_captures.fill(nullptr);
    }
    std::lock_guard<std::mutex> captures(m_captureMutex);
    m_openFilters.clear();
}

bool MixDriver::StartDevice(std::string& error)
{
    auto device = std::make_unique<SdlOutput>(*this);
    if (!device->Open(error))
    {
        return false;
    }
    m_device = std::move(device);
    return true;
}

Voice* MixDriver::AllocateVoice(bool stream)
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    uint32_t inUse = 0;
    Voice* free = nullptr;
    for (const auto& voice : m_voices)
    {
        if (voice->AllocatedLocked())
        {
            ++inUse;
        }
        else if (free == nullptr)
        {
            free = voice.get();
        }
    }
    if (free == nullptr || inUse >= m_options.voiceLimit)
    {
        return nullptr;
    }
    free->AllocateLocked(stream);
    return free;
}

void MixDriver::SetMasterVolume(float level)
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_masterVolume = std::isnan(level) ? 0.0f : level;
}

float MixDriver::MasterVolume()
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    return m_masterVolume;
}

void MixDriver::SetSpeakerFalloff(float power)
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_speakerFalloff = power;
}

float MixDriver::SpeakerFalloff()
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    return m_speakerFalloff;
}

void MixDriver::SetRolloff(float factor)
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_rolloff = DriverValue(factor, 0.0f, 1.0e6f);
}

float MixDriver::Rolloff()
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    return m_rolloff;
}

void MixDriver::SetListenerPosition(const Vector3& position)
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_listener.position = position;
}

void MixDriver::SetListenerOrientation(const Vector3& forward, const Vector3& up)
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_listener.forward = forward;
    m_listener.up = up;
}

void MixDriver::SetMasterReverb(float time, float predelay, float damping)
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_reverb.Set(time, predelay, damping);
}

void MixDriver::SetMasterReverbLevels(float dry, float wet)
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_reverbDry = DriverValue(dry, 0.0f, 16.0f);
    m_reverbWet = DriverValue(wet, 0.0f, 16.0f);
}

int32_t MixDriver::RoomType()
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    return m_roomType;
}

void MixDriver::SetRoomType(int32_t roomType)
{
    if (roomType < 0 || roomType >= 26)
    {
        return;
    }
    const RoomPreset& preset = MasterReverb::Preset(roomType);
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_roomType = roomType;
    m_reverb.Set(preset.time, preset.predelay, preset.damping);
}

OpenFilter* MixDriver::OpenProvider(FilterProvider& provider)
{
    std::unique_ptr<CaptureWriter> capture;
    if (provider.Kind() == ProviderKind::Capture)
    {
        const std::string target = provider.CaptureTarget();
        if (!target.empty())
        {
            capture = CaptureWriter::Create(target, Rate(), Channels());
            if (capture == nullptr)
            {
                return nullptr;
            }
        }
    }
    std::lock_guard<std::mutex> captures(m_captureMutex);
    if (capture != nullptr)
    {
        std::lock_guard<std::mutex> lock(m_outputMutex);
        auto slot = std::find(m_captures.begin(), m_captures.end(), nullptr);
        if (slot == m_captures.end())
        {
            return nullptr;
        }
        *slot = capture.get();
    }
    m_openFilters.push_back(std::make_unique<OpenFilter>(provider, *this, std::move(capture)));
    return m_openFilters.back().get();
}

void MixDriver::CloseFilter(OpenFilter* filter)
{
    std::unique_ptr<OpenFilter> closing;
    {
        std::lock_guard<std::mutex> captures(m_captureMutex);
        auto found =
            std::find_if(m_openFilters.begin(), m_openFilters.end(),
                         [filter](const std::unique_ptr<OpenFilter>& open) { return open.get() == filter; });
        if (found == m_openFilters.end())
        {
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_outputMutex);
            std::replace(m_captures.begin(), m_captures.end(), filter->Capture(),
                         static_cast<CaptureWriter*>(nullptr));
        }
        closing = std::move(*found);
        m_openFilters.erase(found);
    }
    // Writes the rest of the capture and finishes its file.
    closing.reset();
}

void MixDriver::Mix(float* out, uint32_t frames)
{
    while (frames > 0)
    {
        const uint32_t block = std::min(frames, kBlockFrames);
        MixBlock(out, block);
        out += static_cast<size_t>(block) * static_cast<size_t>(m_options.channels);
        frames -= block;
    }
}

void MixDriver::Render(float* out, uint32_t frames)
{
    while (frames > 0)
    {
        const uint32_t block = std::min(frames, kBlockFrames);
        for (const auto& voice : m_voices)
        {
            voice->ServiceDecode();
        }
        MixBlock(out, block);
        DrainCaptures();
        out += static_cast<size_t>(block) * static_cast<size_t>(m_options.channels);
        frames -= block;
    }
}

bool MixDriver::Service()
{
    bool busy = false;
    for (const auto& voice : m_voices)
    {
        busy = voice->ServiceDecode() || busy;
    }
    std::lock_guard<std::mutex> captures(m_captureMutex);
    for (const auto& filter : m_openFilters)
    {
        if (filter->Capture() != nullptr)
        {
            filter->Capture()->Drain();
            busy = true;
        }
    }
    return busy;
}

void MixDriver::DrainCaptures()
{
    std::lock_guard<std::mutex> captures(m_captureMutex);
    for (const auto& filter : m_openFilters)
    {
        if (filter->Capture() != nullptr)
        {
            filter->Capture()->Drain();
        }
    }
}

void MixDriver::MixBlock(float* out, uint32_t frames)
{
    FlushDenormals flush;
    const auto start = std::chrono::steady_clock::now();
    Voice* endedVoices[kVoices];
    EndOfSampleCallback endedCallbacks[kVoices];
    uint32_t ended = 0;
    {
        std::lock_guard<std::mutex> lock(m_outputMutex);
        const size_t samples = static_cast<size_t>(frames) * 2;
        std::fill(m_dry.begin(), m_dry.begin() + static_cast<std::ptrdiff_t>(samples), 0.0f);
        std::fill(m_send.begin(), m_send.begin() + static_cast<std::ptrdiff_t>(samples), 0.0f);
        MixContext context;
        context.dry = m_dry.data();
        context.send = m_send.data();
        context.scratch = m_scratch.data();
        context.outputRate = m_options.rate;
        context.listener = m_listener;
        context.rolloff = m_rolloff;
        context.reverbActive = m_reverb.Active();
        for (const auto& voice : m_voices)
        {
            if (voice->PlayingLocked() && voice->Mix(frames, context))
            {
                const EndOfSampleCallback callback = voice->FinishLocked();
                if (callback != nullptr)
                {
                    endedVoices[ended] = voice.get();
                    endedCallbacks[ended] = callback;
                    ++ended;
                }
            }
        }
        if (m_reverbDry != 1.0f)
        {
            for (size_t i = 0; i < samples; ++i)
            {
                m_dry[i] *= m_reverbDry;
            }
        }
        m_reverb.Process(m_send.data(), m_dry.data(), frames, m_reverbWet);

        // The master volume ramps over the block from the level the last block ended at.
        const float target = std::max(m_masterVolume, 0.0f);
        float gain = m_masterFresh ? target : m_masterApplied;
        m_masterFresh = false;
        const float step = (target - gain) / static_cast<float>(frames);
        if (m_options.channels == 1)
        {
            for (uint32_t n = 0; n < frames; ++n)
            {
                out[n] = 0.5f * (m_dry[2 * n] + m_dry[2 * n + 1]) * gain;
                gain += step;
            }
        }
        else
        {
            for (uint32_t n = 0; n < frames; ++n)
            {
                out[2 * n] = m_dry[2 * n] * gain;
                out[2 * n + 1] = m_dry[2 * n + 1] * gain;
                gain += step;
            }
        }
        m_masterApplied = target;
        for (CaptureWriter* capture : m_captures)
        {
            if (capture != nullptr)
            {
                capture->Push(out, frames);
            }
        }

        m_busyNanoseconds +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                .count();
        m_audioNanoseconds +=
            static_cast<int64_t>(frames) * 1'000'000'000 / static_cast<int64_t>(m_options.rate);
        if (m_audioNanoseconds >= kCpuWindowNanoseconds)
        {
            m_cpuPercent.store(
                static_cast<int32_t>(std::lround(100.0 * static_cast<double>(m_busyNanoseconds) /
                                                 static_cast<double>(m_audioNanoseconds))),
                std::memory_order_relaxed);
            m_busyNanoseconds = 0;
            m_audioNanoseconds = 0;
        }
    }
    for (uint32_t i = 0; i < ended; ++i)
    {
        endedCallbacks[i](endedVoices[i]);
    }
}

} // namespace plat::sound
