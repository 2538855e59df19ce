// The work an engine thread runs.
#pragma once

#include "engine/core/NiMemObject.h"

#include <cstdint>

class NiThread;

class NiThreadProcedure : public NiMemObject
{
public:
    virtual ~NiThreadProcedure() = default;
    // Runs on the thread; the result becomes the thread's return value.
    virtual uint32_t ThreadProcedure(NiThread* thread);
};
