// A processor-identification kit that reports what a test asks for, installed for one scope
// (the system probe is re-run so the thread manager sees the count at once).
#pragma once

#include "core/system/SystemProbe.h"

#include <cstdio>

class FakeProcessorKit final : public IProcessorKit
{
public:
    explicit FakeProcessorKit(uint32_t count, uint64_t clockKHz = 2400000)
        : m_count(count), m_clockKHz(clockKHz)
    {
    }

    void Identify(ProcessorRecord& record, uint32_t measureMs) override
    {
        ++m_identifyCalls;
        m_lastMeasureMs = measureMs;
        record.logicalCount = m_count;
        record.clockKHz = m_clockKHz;
        if (record.name)
        {
            std::snprintf(record.name, 49, "Test Processor");
        }
    }

    uint32_t m_count;
    uint64_t m_clockKHz;
    int m_identifyCalls = 0;
    uint32_t m_lastMeasureMs = 0;
};

class ScopedProcessorCount
{
public:
    explicit ScopedProcessorCount(uint32_t count) : m_kit(count)
    {
        ServiceSlot<IProcessorKit>::Install(&m_kit);
        ResetSystemProbe();
    }
    ~ScopedProcessorCount()
    {
        ServiceSlot<IProcessorKit>::Install(nullptr);
        ResetSystemProbe();
    }
    ScopedProcessorCount(const ScopedProcessorCount&) = delete;
    ScopedProcessorCount& operator=(const ScopedProcessorCount&) = delete;

    FakeProcessorKit& Kit() { return m_kit; }

private:
    FakeProcessorKit m_kit;
};
