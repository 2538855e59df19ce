// The engine's description of the machine: processor count and timer frequency. One instance
// lives while engine memory is started.
#pragma once

#include "engine/core/NiMemObject.h"

#include <cstdint>

class NiSystemDesc : public NiMemObject
{
public:
    // The instance, or null outside engine start-up and shutdown.
    static const NiSystemDesc* GetSystemDesc();
    static void InitSystemDesc();
    static void ShutdownSystemDesc();

    uint32_t GetNumberOfProcessors() const { return m_processorCount; }
    float GetPerformanceCounterHz() const { return m_counterHz; }

private:
    NiSystemDesc();

    uint32_t m_processorCount;
    float m_counterHz;
};
