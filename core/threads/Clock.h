// The process clock: one monotonic millisecond clock, one wall clock and the sleep that
// goes with them, behind an interface so that tests can drive time by hand.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>

class IClock
{
public:
    virtual ~IClock() = default;

    // Milliseconds since an arbitrary start; never goes backwards.
    virtual uint64_t MonotonicMs() const = 0;
    // Microseconds since the same start, for the high-resolution timers.
    virtual uint64_t MonotonicUs() const = 0;
    // Milliseconds on a clock of its own that is cheap to read but may lag by a scheduler tick
    // (a few milliseconds): for bounds of a second or so checked very often. Compare only with
    // other readings of this clock.
    virtual uint64_t CoarseMonotonicMs() const { return MonotonicMs(); }
    // Milliseconds since 1970-01-01 00:00:00 UTC.
    virtual int64_t WallMs() const = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// The clock every caller reads (`GetService<IClock>()`): the system clock unless a test
// installed its own.
template <> IClock& DefaultService<IClock>();
