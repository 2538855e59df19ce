// Runs a loopback test's frames until a condition holds or the wall-clock time is up.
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
} // namespace qm::test
