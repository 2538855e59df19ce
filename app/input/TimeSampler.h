// A running average over the last 25 samples; until 25 were taken it is the latest sample.
#pragma once

#include <cstdint>

namespace input
{

template <typename T> class TimeSampler
{
public:
    static constexpr uint32_t kSampleCount = 25;

    void AddSample(T sample)
    {
        m_counter = (m_counter + 1) % kSampleCount;
        m_samples[m_counter] = sample;
        m_latest = sample;
        if (m_stored < kSampleCount && ++m_stored == kSampleCount)
        {
            m_full = true;
        }
    }

    void Update()
    {
        if (!m_full)
        {
            m_average = m_latest;
            return;
        }
        T sum = T(0);
        for (T sample : m_samples)
        {
            sum += sample;
        }
        m_average = sum * T(0.04);
    }

    T GetAverage() const { return m_average; }
    bool IsFull() const { return m_full; }

private:
    T m_samples[kSampleCount] = {};
    uint32_t m_counter = 0;
    uint32_t m_stored = 0;
    bool m_full = false;
    T m_latest = T(0);
    T m_average = T(0);
};

} // namespace input
