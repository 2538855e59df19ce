// The system clock over std::chrono, the clock every caller reads until a test installs its own.
#include "core/threads/Clock.h"

#include <chrono>
#include <thread>

#include <time.h>

namespace
{
class SystemClock final : public IClock
{
public:
    uint64_t MonotonicMs() const override { return MonotonicUs() / 1000; }

    uint64_t MonotonicUs() const override
    {
        const auto since = std::chrono::steady_clock::now() - m_start;
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
    }

    uint64_t CoarseMonotonicMs() const override
    {
        // The kernel's last tick time, read from the shared page without reading the hardware clock.
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1'000'000;
    }

    int64_t WallMs() const override
    {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    }

    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

private:
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};
} // namespace

template <> IClock& DefaultService<IClock>()
{
    static SystemClock clock;
    return clock;
}
