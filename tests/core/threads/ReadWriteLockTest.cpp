// The reader/writer lock: shared readers, excluded writers, and readers gathered during a write.
#include "core/threads/ReadWriteLock.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(ReadWriteLockTest, TwoReadersHoldItAndAWriterWaitsForBoth)
{
    ReadWriteLock lock;
    EXPECT_EQ(lock.GetReaderCount(), -1);
    lock.LockRead();
    std::thread([&] { lock.LockRead(); }).join();
    EXPECT_EQ(lock.GetReaderCount(), 1);
    std::atomic<bool> writing{false};
    std::thread writer(
        [&]
        {
            lock.LockWrite();
            writing = true;
            lock.Unlock();
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(writing.load());
    lock.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(writing.load()) << "one reader still holds it";
    lock.Unlock();
    writer.join();
    EXPECT_TRUE(writing.load());
    EXPECT_EQ(lock.GetReaderCount(), -1);
    EXPECT_EQ(lock.GetWriterDepth(), 0);
}

TEST(ReadWriteLockTest, ReadersArrivingDuringAWriteAllProceedAfterIt)
{
    ReadWriteLock lock;
    lock.LockWrite();
    EXPECT_EQ(lock.GetWriterDepth(), 1);
    std::atomic<int> reading{0};
    std::atomic<int> done{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
    {
        readers.emplace_back(
            [&]
            {
                lock.LockRead();
                ++reading;
                while (reading.load() < 4)
                {
                    std::this_thread::yield(); // every reader is inside at the same time
                }
                ++done;
                lock.Unlock();
            });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(reading.load(), 0);
    lock.Unlock();
    for (auto& t : readers)
    {
        t.join();
    }
    EXPECT_EQ(done.load(), 4);
    EXPECT_EQ(lock.GetReaderCount(), -1);
}

TEST(ReadWriteLockTest, WritersExcludeEachOtherUnderLoad)
{
    ReadWriteLock lock;
    int shared = 0;
    std::atomic<bool> torn{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 2000; ++i)
                {
                    lock.LockWrite();
                    const int before = shared;
                    shared = before + 1;
                    lock.Unlock();
                    lock.LockRead();
                    if (shared < before + 1)
                    {
                        torn = true;
                    }
                    lock.Unlock();
                }
            });
    }
    for (auto& t : threads)
    {
        t.join();
    }
    EXPECT_EQ(shared, 8000);
    EXPECT_FALSE(torn.load());
}
