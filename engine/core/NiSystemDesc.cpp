// The machine description, read from the operating system at engine start.
#include "engine/core/NiSystemDesc.h"

#include "engine/core/NiSystem.h"

#include <unistd.h>

namespace
{
NiSystemDesc* s_systemDesc = nullptr;
}

NiSystemDesc::NiSystemDesc()
{
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    m_processorCount = count > 0 ? static_cast<uint32_t>(count) : 1;
    m_counterHz = static_cast<float>(NiGetPerformanceFrequency());
}

const NiSystemDesc* NiSystemDesc::GetSystemDesc()
{
    return s_systemDesc;
}

void NiSystemDesc::InitSystemDesc()
{
    if (s_systemDesc == nullptr)
    {
        s_systemDesc = new NiSystemDesc();
    }
}

void NiSystemDesc::ShutdownSystemDesc()
{
    delete s_systemDesc;
    s_systemDesc = nullptr;
}
