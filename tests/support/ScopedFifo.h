// A FIFO for tests of readers that must refuse it without blocking. Nobody writes to it; should
// a reader block in open() or read() anyway, a watchdog opens the other end after a few seconds
// so the test fails instead of hanging, and records that it had to.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class ScopedFifo
{
public:
    explicit ScopedFifo(std::string path) : m_path(std::move(path))
    {
        m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
        m_watchdog = std::thread([this] { Watch(); });
    }
    ~ScopedFifo()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_watchdog.join();
        ::unlink(m_path.c_str());
    }
    ScopedFifo(const ScopedFifo&) = delete;
    ScopedFifo& operator=(const ScopedFifo&) = delete;

    bool IsMade() const { return m_made; }
    const std::string& Path() const { return m_path; }
    // True when a reader blocked long enough for the watchdog to free it.
    bool WatchdogFired() const { return m_fired.load(); }

private:
    void Watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_done)
        {
            if (m_wake.wait_for(lock, std::chrono::seconds(3)) == std::cv_status::timeout && !m_done)
            {
                // Opening both ends never blocks; closing it again gives a blocked reader its end.
                const int fd = ::open(m_path.c_str(), O_RDWR | O_NONBLOCK);
                m_fired = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (fd >= 0)
                {
                    ::close(fd);
                }
            }
        }
    }

    std::string m_path;
    bool m_made = false;
    std::atomic<bool> m_fired{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_watchdog;
};
