// Runs a loopback test's frames until a condition holds or the wall-clock time is up, and
// measures the real time between them.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace qm::test
{
// True as soon as `done` holds after a frame; false when `timeoutMs` pass first.
inline bool RunFramesUntil(const std::function<void()>& frame, const std::function<bool()>& done,
                           int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline)
    {
        frame();
        if (done())
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The wall-clock time between a loopback test's frames, for the parts that run on real time.
class FrameClock
{
public:
    // Seconds since the last frame (or the restart).
    float Next()
    {
        const auto now = std::chrono::steady_clock::now();
        const float seconds = std::chrono::duration<float>(now - m_last).count();
        m_last = now;
        return seconds;
    }
    // The next frame counts from now.
    void Restart() { m_last = std::chrono::steady_clock::now(); }

private:
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};
} // namespace qm::test
