// The master reverb and the room presets.
#include "platform/sound/MasterReverb.h"

#include <algorithm>
#include <cmath>

namespace plat::sound
{
namespace
{

// Delay lengths at 44100 Hz, mutually prime so that the echoes do not pile up; the right
// channel's lines are longer by a few samples, which spreads the tail across the two sides.
constexpr uint32_t kCombLengths[] = {1103, 1187, 1279, 1361, 1423, 1493, 1559, 1621};
constexpr uint32_t kAllPassLengths[] = {557, 443, 347, 227};
constexpr uint32_t kStereoSpread = 23;
constexpr float kAllPassFeedback = 0.5f;
constexpr float kLengthRate = 44100.0f;

// Room types 0 to 25: Generic, Padded cell, Room, Bathroom, Living room, Stone room, Auditorium,
// Concert hall, Cave, Arena, Hangar, Carpeted hall, Hall, Stone corridor, Alley, Forest, City,
// Mountains, Quarry, Plain, Parking lot, Sewer pipe, Underwater, Drugged, Dizzy, Psychotic.
constexpr RoomPreset kRoomPresets[] = {
    {1.5f, 0.007f, 0.5f},  {0.2f, 0.001f, 0.9f},  {0.45f, 0.002f, 0.6f}, {1.4f, 0.007f, 0.2f},
    {0.55f, 0.003f, 0.8f}, {2.2f, 0.012f, 0.3f},  {3.8f, 0.02f, 0.45f},  {3.4f, 0.02f, 0.4f},
    {2.8f, 0.015f, 0.1f},  {6.0f, 0.03f, 0.4f},   {8.5f, 0.03f, 0.35f},  {0.35f, 0.002f, 0.9f},
    {1.8f, 0.015f, 0.5f},  {2.6f, 0.013f, 0.25f}, {1.6f, 0.01f, 0.35f},  {1.3f, 0.06f, 0.7f},
    {1.4f, 0.01f, 0.55f},  {2.4f, 0.12f, 0.65f},  {1.7f, 0.05f, 0.3f},   {1.0f, 0.1f, 0.7f},
    {1.7f, 0.008f, 0.2f},  {2.9f, 0.014f, 0.15f}, {1.5f, 0.007f, 0.95f}, {6.5f, 0.002f, 0.2f},
    {12.0f, 0.02f, 0.45f}, {7.5f, 0.02f, 0.3f},
};
static_assert(sizeof(kRoomPresets) / sizeof(kRoomPresets[0]) == 26);

uint32_t ScaledLength(uint32_t length, float rate)
{
    return std::max<uint32_t>(
        1, static_cast<uint32_t>(std::lround(static_cast<float>(length) * rate / kLengthRate)));
}

float ReverbClamp(float value, float low, float high)
{
    return std::isnan(value) ? low : std::clamp(value, low, high);
}

} // namespace

MasterReverb::MasterReverb(uint32_t rate) : m_rate(static_cast<float>(rate))
{
    for (int side = 0; side < 2; ++side)
    {
        for (int i = 0; i < kCombs; ++i)
        {
            m_combs[side][i].line.samples.assign(ScaledLength(kCombLengths[i] + side * kStereoSpread, m_rate),
                                                 0.0f);
        }
        for (int i = 0; i < kAllPasses; ++i)
        {
            m_allPasses[side][i].samples.assign(
                ScaledLength(kAllPassLengths[i] + side * kStereoSpread, m_rate), 0.0f);
        }
    }
    m_predelay.samples.assign(static_cast<size_t>(kLongestPredelay * m_rate) + 1, 0.0f);
}

const RoomPreset& MasterReverb::Preset(int32_t roomType)
{
    return kRoomPresets[roomType >= 0 && roomType < 26 ? roomType : 0];
}

void MasterReverb::Set(float time, float predelay, float damping)
{
    const bool wasActive = Active();
    m_time = ReverbClamp(time, 0.0f, 60.0f);
    if (!Active() || !wasActive)
    {
        Clear();
    }
    if (!Active())
    {
        return;
    }
    m_damping = ReverbClamp(damping, 0.0f, 0.95f);
    const uint32_t longest = static_cast<uint32_t>(m_predelay.samples.size()) - 1;
    m_predelayFrames = std::min(
        longest, static_cast<uint32_t>(std::lround(ReverbClamp(predelay, 0.0f, kLongestPredelay) * m_rate)));
    // Each comb loses 60 dB over `time`; the input is scaled so that white noise leaves the
    // combs with about the energy it came with.
    double energy = 0.0;
    for (int side = 0; side < 2; ++side)
    {
        for (Comb& comb : m_combs[side])
        {
            const double length = static_cast<double>(comb.line.samples.size());
            const double feedback = std::pow(10.0, -3.0 * length / (static_cast<double>(m_time) * m_rate));
            comb.feedback = static_cast<float>(feedback);
            if (side == 0)
            {
                energy += 1.0 / (1.0 - feedback * feedback);
            }
        }
    }
    m_inputGain = static_cast<float>(1.0 / std::sqrt(energy));
}

void MasterReverb::Clear()
{
    for (int side = 0; side < 2; ++side)
    {
        for (Comb& comb : m_combs[side])
        {
            std::fill(comb.line.samples.begin(), comb.line.samples.end(), 0.0f);
            comb.store = 0.0f;
        }
        for (Line& line : m_allPasses[side])
        {
            std::fill(line.samples.begin(), line.samples.end(), 0.0f);
        }
    }
    std::fill(m_predelay.samples.begin(), m_predelay.samples.end(), 0.0f);
}

void MasterReverb::Process(const float* send, float* out, uint32_t frames, float level)
{
    if (!Active())
    {
        return;
    }
    const uint32_t predelaySize = static_cast<uint32_t>(m_predelay.samples.size());
    const float keep = m_damping;
    const float take = 1.0f - m_damping;
    for (uint32_t n = 0; n < frames; ++n)
    {
        const float input = (send[2 * n] + send[2 * n + 1]) * 0.5f * m_inputGain;
        float delayed = input;
        if (m_predelayFrames > 0)
        {
            uint32_t read = m_predelay.position + predelaySize - m_predelayFrames;
            read = read >= predelaySize ? read - predelaySize : read;
            delayed = m_predelay.samples[read];
            m_predelay.samples[m_predelay.position] = input;
            m_predelay.position = m_predelay.position + 1 == predelaySize ? 0 : m_predelay.position + 1;
        }
        for (int side = 0; side < 2; ++side)
        {
            float sum = 0.0f;
            for (Comb& comb : m_combs[side])
            {
                float& slot = comb.line.samples[comb.line.position];
                const float output = slot;
                comb.store = output * take + comb.store * keep;
                slot = delayed + comb.store * comb.feedback;
                comb.line.position =
                    comb.line.position + 1 == comb.line.samples.size() ? 0 : comb.line.position + 1;
                sum += output;
            }
            for (Line& line : m_allPasses[side])
            {
                float& slot = line.samples[line.position];
                const float buffered = slot;
                slot = sum + buffered * kAllPassFeedback;
                sum = buffered - sum;
                line.position = line.position + 1 == line.samples.size() ? 0 : line.position + 1;
            }
            out[2 * n + side] += sum * level;
        }
    }
}

} // namespace plat::sound
