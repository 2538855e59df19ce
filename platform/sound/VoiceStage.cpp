// The stage processing of the mixer's voices: delay line, low-pass, high-pass, equaliser and
// compressor.
#include "platform/sound/VoiceStage.h"

#include "platform/sound/FilterProvider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::sound
{
namespace
{

constexpr float kButterworthQ = 0.7071068f;
// The compressor works above this level (about -18 dB of full scale).
constexpr float kCompressorThreshold = 0.125893f;
constexpr float kCompressorAttackSeconds = 0.002f;
constexpr float kCompressorReleaseSeconds = 0.1f;

// Clamps a caller's value; not-a-number takes the low end.
float StageClamp(float value, float low, float high)
{
    if (std::isnan(value))
    {
        return low;
    }
    return std::clamp(value, low, high);
}

void ReadBack(float* to, float value)
{
    if (to != nullptr)
    {
        *to = value;
    }
}

} // namespace

uint32_t VoiceStage::DelayBufferFrames(float maxDelayMs, uint32_t rate)
{
    const float ms = StageClamp(maxDelayMs, 1.0f, kLongestDelayMs);
    return static_cast<uint32_t>(std::ceil(ms * static_cast<float>(rate) / 1000.0f)) + 2;
}

void VoiceStage::Install(const FilterProvider* provider, uint32_t rate, std::vector<float>& delayBuffer)
{
    if (provider == m_provider)
    {
        return;
    }
    std::vector<float> previous;
    previous.swap(m_delayLine);
    *this = VoiceStage{};
    m_provider = provider;
    m_rate = static_cast<float>(rate);
    m_attack = 1.0f - std::exp(-1.0f / (kCompressorAttackSeconds * m_rate));
    m_release = 1.0f - std::exp(-1.0f / (kCompressorReleaseSeconds * m_rate));
    if (provider != nullptr && provider->Kind() == ProviderKind::Delay)
    {
        m_delayLine.swap(delayBuffer);
        m_delayFrames = static_cast<uint32_t>(m_delayLine.size() / 2);
    }
    delayBuffer.swap(previous);
    UpdateFilter();
}

void VoiceStage::Clear()
{
    m_provider = nullptr;
}

bool VoiceStage::NeedsDelayBuffer(const char* name) const
{
    return m_provider != nullptr && m_provider->Kind() == ProviderKind::Delay && name != nullptr &&
           std::strcmp(name, "Max Delay Time") == 0;
}

bool VoiceStage::Property(const char* name, float* before, const float* value, float* after,
                          std::vector<float>& delayBuffer)
{
    if (m_provider == nullptr || name == nullptr)
    {
        return false;
    }
    float* field = nullptr;
    float low = 0.0f;
    float high = 0.0f;
    const ProviderKind kind = m_provider->Kind();
    if (std::strcmp(name, "Mix") == 0)
    {
        field = &m_mix;
        high = 1.0f;
    }
    else if (kind == ProviderKind::Delay)
    {
        if (std::strcmp(name, "Max Delay Time") == 0)
        {
            field = &m_maxDelayMs;
            low = 1.0f;
            high = kLongestDelayMs;
        }
        else if (std::strcmp(name, "Delay TimeL") == 0 || std::strcmp(name, "Delay TimeR") == 0)
        {
            field = &m_delayMs[name[10] == 'L' ? 0 : 1];
            high = kLongestDelayMs;
        }
        else if (std::strcmp(name, "Delay Feedforward") == 0)
        {
            field = &m_feedforward;
            low = -4.0f;
            high = 4.0f;
        }
        else if (std::strcmp(name, "Delay Feedback") == 0)
        {
            field = &m_feedback;
            low = -0.95f;
            high = 0.95f;
        }
    }
    else if ((kind == ProviderKind::LowPass && std::strcmp(name, "Lowpass Cutoff") == 0) ||
             (kind == ProviderKind::HighPass && std::strcmp(name, "Highpass Cutoff") == 0))
    {
        field = &m_cutoff;
        low = 1.0f;
        high = 100000.0f;
    }
    else if (kind == ProviderKind::ParametricEq)
    {
        if (std::strcmp(name, "ParmEQ Center") == 0)
        {
            field = &m_centre;
            low = 1.0f;
            high = 100000.0f;
        }
        else if (std::strcmp(name, "ParmEQ Q") == 0)
        {
            field = &m_q;
            low = 0.05f;
            high = 100.0f;
        }
        else if (std::strcmp(name, "ParmEQ Gain") == 0)
        {
            field = &m_gainDecibels;
            low = -40.0f;
            high = 40.0f;
        }
        else if (std::strcmp(name, "Compressor Ratio") == 0)
        {
            field = &m_ratio;
            high = 100.0f;
        }
    }
    if (field == nullptr)
    {
        return false;
    }
    ReadBack(before, *field);
    if (value != nullptr)
    {
        *field = StageClamp(*value, low, high);
        if (field == &m_maxDelayMs)
        {
            m_delayLine.swap(delayBuffer);
            m_delayFrames = static_cast<uint32_t>(m_delayLine.size() / 2);
            m_delayWrite = 0;
        }
        UpdateFilter();
    }
    ReadBack(after, *field);
    return true;
}

void VoiceStage::UpdateFilter()
{
    if (m_provider == nullptr)
    {
        return;
    }
    switch (m_provider->Kind())
    {
    case ProviderKind::LowPass:
        m_biquad.SetLowPass(m_cutoff, kButterworthQ, m_rate);
        break;
    case ProviderKind::HighPass:
        m_biquad.SetHighPass(m_cutoff, kButterworthQ, m_rate);
        break;
    case ProviderKind::ParametricEq:
        m_biquad.SetPeaking(m_centre, m_q, m_gainDecibels, m_rate);
        break;
    default:
        break;
    }
}

void VoiceStage::Process(float* stereo, uint32_t frames)
{
    if (m_provider == nullptr)
    {
        return;
    }
    switch (m_provider->Kind())
    {
    case ProviderKind::Delay:
        ProcessDelay(stereo, frames);
        break;
    case ProviderKind::LowPass:
    case ProviderKind::HighPass:
        ProcessFilter(stereo, frames);
        break;
    case ProviderKind::ParametricEq:
        ProcessEqualiser(stereo, frames);
        break;
    case ProviderKind::Capture:
        break;
    }
}

void VoiceStage::ProcessDelay(float* stereo, uint32_t frames)
{
    if (m_delayFrames < 2)
    {
        return;
    }
    const int64_t size = m_delayFrames;
    int64_t delay[2];
    for (int c = 0; c < 2; ++c)
    {
        const float ms = std::min(m_delayMs[c], m_maxDelayMs);
        delay[c] = std::clamp<int64_t>(std::lrintf(ms * m_rate / 1000.0f), 1, size - 1);
    }
    const float echo = m_mix * m_feedforward;
    int64_t write = m_delayWrite;
    for (uint32_t n = 0; n < frames; ++n)
    {
        for (int c = 0; c < 2; ++c)
        {
            int64_t read = write - delay[c];
            if (read < 0)
            {
                read += size;
            }
            const float x = stereo[2 * n + c];
            const float delayed = m_delayLine[static_cast<size_t>(read * 2 + c)];
            m_delayLine[static_cast<size_t>(write * 2 + c)] = x + m_feedback * delayed;
            stereo[2 * n + c] = x + echo * delayed;
        }
        write = write + 1 == size ? 0 : write + 1;
    }
    m_delayWrite = static_cast<uint32_t>(write);
}

void VoiceStage::ProcessFilter(float* stereo, uint32_t frames)
{
    m_biquad.ProcessStereo(stereo, frames, m_mix);
}

void VoiceStage::ProcessEqualiser(float* stereo, uint32_t frames)
{
    const float mix = m_mix;
    const bool compress = m_ratio > 1.0f;
    const float exponent = compress ? 1.0f / m_ratio - 1.0f : 0.0f;
    for (uint32_t n = 0; n < frames; ++n)
    {
        float y[2];
        for (int c = 0; c < 2; ++c)
        {
            y[c] = m_biquad.Process(c, stereo[2 * n + c]);
        }
        if (compress)
        {
            const float level = std::max(std::fabs(y[0]), std::fabs(y[1]));
            m_envelope += (level - m_envelope) * (level > m_envelope ? m_attack : m_release);
            if (m_envelope > kCompressorThreshold)
            {
                const float gain = std::pow(m_envelope / kCompressorThreshold, exponent);
                y[0] *= gain;
                y[1] *= gain;
            }
        }
        for (int c = 0; c < 2; ++c)
        {
            const float x = stereo[2 * n + c];
            stereo[2 * n + c] = x + mix * (y[c] - x);
        }
    }
}

} // namespace plat::sound
