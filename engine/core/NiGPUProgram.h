// A compiled GPU program as the renderer makes it. The program cache keeps programs through this
// interface and asks them only for the names of their constants.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>

class NiGPUProgram : public NiRefObject
{
public:
    ~NiGPUProgram() override = default;

    virtual uint32_t GetConstantCount() const = 0;
    // Null for an index at or beyond the count.
    virtual const char* GetConstantName(uint32_t index) const = 0;
};

NiSmartPointer(NiGPUProgram);
