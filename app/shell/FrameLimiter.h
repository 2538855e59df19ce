// The main loop's frame limiter: measures the milliseconds since the last pass that ran and
// sleeps away the rest of the frame budget of 1000 / framerateMax milliseconds.
#pragma once

#include <cstdint>

class FrameLimiter
{
public:
    // Takes the current time as the end of the last pass; the first pass after it runs at once.
    void Start();
    // Sleeps when the pass came early and returns the elapsed milliseconds since the last pass
    // that ran (32-bit); 0 means the pass must be skipped. The first pass after Start neither
    // sleeps nor is skipped (it counts at least 1 ms), so the first frame is drawn without delay.
    uint32_t Wait(uint32_t framerateMax);
    // Marks the pass as run: the time read by Wait becomes the last time.
    void EndPass() { m_last = m_now; }

private:
    uint64_t m_last = 0;
    uint64_t m_now = 0;
    bool m_firstPass = false;
};
