// Blocks the test thread hands over are freed on a thread of their own, each checked for the
// mark byte the test wrote, so an allocator sees every block freed away from where it was made.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qm::test
{
class CrossThreadFreer
{
public:
    CrossThreadFreer(unsigned char mark, std::function<void(void*)> release)
        : m_mark(mark), m_release(std::move(release)), m_consumer([this] { Consume(); })
    {
    }
    ~CrossThreadFreer() { Finish(); }
    CrossThreadFreer(const CrossThreadFreer&) = delete;
    CrossThreadFreer& operator=(const CrossThreadFreer&) = delete;

    // The block's first byte must hold the mark.
    void Hand(void* block)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_handed.push_back(block);
        }
        m_ready.notify_one();
    }

    // Waits until every handed block is freed.
    void Finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_ready.notify_all();
        if (m_consumer.joinable())
            m_consumer.join();
    }

private:
    void Consume()
    {
        for (;;)
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_ready.wait(lock, [this] { return m_done || !m_handed.empty(); });
            if (m_handed.empty())
                return;
            void* block = m_handed.front();
            m_handed.pop_front();
            lock.unlock();
            EXPECT_EQ(static_cast<unsigned char*>(block)[0], m_mark);
            m_release(block);
        }
    }

    const unsigned char m_mark;
    const std::function<void(void*)> m_release;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<void*> m_handed;
    bool m_done = false;
    std::thread m_consumer;
};
} // namespace qm::test
