// The fixed queue that hands ended samples from the mixer thread to the main thread.
#include "audio/system/EndOfSampleQueue.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace CorvAudio
{
namespace
{

const void* HandleNumber(uintptr_t n)
{
    return reinterpret_cast<const void*>(n);
}

TEST(EndOfSampleQueueTest, HandlesComeOutInOrderAndAFullQueueRefusesMore)
{
    EndOfSampleQueue queue;
    const void* out = nullptr;
    EXPECT_FALSE(queue.Pop(out));
    for (uintptr_t n = 1; n <= EndOfSampleQueue::kCapacity; ++n)
    {
        ASSERT_TRUE(queue.Push(HandleNumber(n))) << n;
    }
    EXPECT_FALSE(queue.Push(HandleNumber(999))) << "full";
    for (uintptr_t n = 1; n <= 3; ++n)
    {
        ASSERT_TRUE(queue.Pop(out));
        EXPECT_EQ(out, HandleNumber(n));
    }
    // The freed cells take new handles after the old ones, many laps round.
    for (uintptr_t lap = 0; lap < 5 * EndOfSampleQueue::kCapacity; ++lap)
    {
        ASSERT_TRUE(queue.Push(HandleNumber(1000 + lap)));
        ASSERT_TRUE(queue.Pop(out));
    }
    size_t left = 0;
    while (queue.Pop(out))
    {
        ++left;
    }
    EXPECT_EQ(left, EndOfSampleQueue::kCapacity - 3);
}

TEST(EndOfSampleQueueTest, ConcurrentProducersLoseNothingWhileOneThreadDrains)
{
    EndOfSampleQueue queue;
    constexpr uintptr_t kPerProducer = 5000;
    constexpr uintptr_t kProducers = 3;
    std::vector<std::thread> producers;
    for (uintptr_t p = 0; p < kProducers; ++p)
    {
        producers.emplace_back(
            [&queue, p]
            {
                for (uintptr_t n = 0; n < kPerProducer; ++n)
                {
                    while (!queue.Push(HandleNumber(1 + p * kPerProducer + n)))
                    {
                        std::this_thread::yield();
                    }
                }
            });
    }
    std::set<const void*> seen;
    const void* out = nullptr;
    while (seen.size() < kProducers * kPerProducer)
    {
        if (queue.Pop(out))
        {
            EXPECT_TRUE(seen.insert(out).second) << "each handle once";
        }
        else
        {
            std::this_thread::yield();
        }
    }
    for (std::thread& producer : producers)
    {
        producer.join();
    }
    EXPECT_FALSE(queue.Pop(out));
}

} // namespace
} // namespace CorvAudio
