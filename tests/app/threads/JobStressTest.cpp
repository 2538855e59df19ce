// Many producers submit every kind of job (all job types, both scheduler kinds, random and
// out-of-range priorities, requests that run again, cancelled ones, owner-held ones, ones that
// queue work on the multi-builder) while the main thread runs its per-frame pass and waits for
// idle; afterwards every job has run exactly as often as it should and nothing is left alive.
#include "app/threads/QMThreadManager.h"

#include "core/threads/JobRequest.h"
#include "core/threads/QnThread.h"
#include "core/threads/WorkRequest.h"
#include "core/threads/WorkerThread.h"
#include "tests/support/FakeProcessorKit.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr int kProducers = 4;
constexpr int kRequestsPerProducer = 1500;
constexpr int kTotal = kProducers * kRequestsPerProducer;

enum Style
{
    kReleasedByDeleter,
    kOwnedByProducer,
    kCancelledBeforeSubmit,
    kCancelledAfterSubmit,
    kStyleCount,
};

struct Ledger
{
    std::unique_ptr<std::atomic<int>[]> runs = std::make_unique<std::atomic<int>[]>(kTotal);
    std::unique_ptr<std::atomic<int>[]> workRuns = std::make_unique<std::atomic<int>[]>(kTotal);
    std::vector<int> expectedRuns = std::vector<int>(kTotal, 0);
    std::vector<int> style = std::vector<int>(kTotal, 0);
    std::vector<bool> spawnsWork = std::vector<bool>(kTotal, false);
    std::atomic<int> liveRequests{0};
    std::atomic<int> ranOnMainThread{0};
    uint32_t mainThreadId = 0;
    WorkerThread* builder = nullptr;
};

class StressWork final : public WorkRequest
{
public:
    StressWork(Ledger& ledger, int index, int steps) : m_ledger(ledger), m_index(index), m_steps(steps) {}
    int Execute() override
    {
        if (--m_steps > 0)
        {
            return 0;
        }
        m_ledger.workRuns[m_index].fetch_add(1);
        return 1;
    }

private:
    Ledger& m_ledger;
    int m_index;
    int m_steps;
};

class StressRequest final : public JobRequest
{
public:
    StressRequest(Ledger& ledger, int index, int32_t type, int32_t priority, int32_t kind, int repeats)
        : JobRequest(type, priority, kind), m_ledger(ledger), m_index(index), m_repeats(repeats)
    {
        m_ledger.liveRequests.fetch_add(1);
    }
    ~StressRequest() override { m_ledger.liveRequests.fetch_sub(1); }

    int OnComplete() override
    {
        if (QN::Thread::GetCurrentThreadId() == m_ledger.mainThreadId)
        {
            m_ledger.ranOnMainThread.fetch_add(1);
        }
        m_ledger.runs[m_index].fetch_add(1);
        if (m_steps++ < m_repeats)
        {
            return 0;
        }
        if (m_ledger.spawnsWork[m_index])
        {
            auto* work = new StressWork(m_ledger, m_index, 1 + m_index % 2);
            work->SetCompletion(&WorkRequest::CompletionDeleter::Instance());
            m_ledger.builder->AddRequest(work);
        }
        return JobRequest::OnComplete();
    }

private:
    Ledger& m_ledger;
    const int m_index;
    const int m_repeats;
    int m_steps = 0;
};

void Produce(Ledger& ledger, int producer)
{
    std::mt19937 rng(static_cast<uint32_t>(producer) * 2654435761u + 1u);
    std::vector<StressRequest*> owned;
    for (int i = 0; i < kRequestsPerProducer; ++i)
    {
        const int index = producer * kRequestsPerProducer + i;
        const int style = ledger.style[static_cast<size_t>(index)];
        const int32_t type = static_cast<int32_t>(rng() % 16);
        const int32_t priority = static_cast<int32_t>(rng() % 70200) - 100;
        const int32_t kind = static_cast<int32_t>(rng() % 2);
        const int repeats =
            style == kReleasedByDeleter ? ledger.expectedRuns[static_cast<size_t>(index)] - 1 : 0;
        auto* request = new StressRequest(ledger, index, type, priority, kind, repeats);
        switch (style)
        {
        case kReleasedByDeleter:
            request->SetCompletionCallback(new JobRequest::CompletionDeleter);
            request->Submit();
            break;
        case kOwnedByProducer:
            request->Submit();
            owned.push_back(request);
            break;
        case kCancelledBeforeSubmit:
            request->Cancel();
            request->Submit();
            request->Release();
            break;
        case kCancelledAfterSubmit:
            request->Submit();
            request->Cancel();
            request->Release();
            break;
        default:
            break;
        }
        if (i % 50 == 49)
        {
            // Wait for the oldest owned requests and dispose of them both ways.
            for (StressRequest* r : owned)
            {
                while (!r->IsFinished())
                {
                    std::this_thread::yield();
                }
                if (rng() % 2)
                {
                    delete r;
                }
                else
                {
                    r->Release();
                }
            }
            owned.clear();
        }
    }
    for (StressRequest* r : owned)
    {
        while (!r->IsFinished())
        {
            std::this_thread::yield();
        }
        delete r;
    }
}
} // namespace

TEST(JobStressTest, NoJobIsLostOrRunTwice)
{
    ScopedProcessorCount processors(4);
    ASSERT_TRUE(qm_thread_monitor::CreateQMThreadManager(true));
    auto* manager = qm_thread_monitor::GetQMThreadManager();
    Ledger ledger;
    ledger.mainThreadId = QN::Thread::GetCurrentThreadId();
    ledger.builder = static_cast<WorkerThread*>(manager->GetMultiBuilderThread());
    ASSERT_NE(ledger.builder, nullptr);
    const int32_t workBefore = WorkRequest::GetLiveCount();

    std::mt19937 rng(12345);
    for (int i = 0; i < kTotal; ++i)
    {
        const int style = static_cast<int>(rng() % kStyleCount);
        ledger.style[static_cast<size_t>(i)] = style;
        ledger.expectedRuns[static_cast<size_t>(i)] = style == kReleasedByDeleter
                                                          ? 1 + static_cast<int>(rng() % 3)
                                                      : style == kOwnedByProducer ? 1
                                                                                  : 0;
        ledger.spawnsWork[static_cast<size_t>(i)] = style == kReleasedByDeleter && rng() % 4 == 0;
    }

    std::atomic<int> producing{kProducers};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back(
            [&, p]
            {
                Produce(ledger, p);
                producing.fetch_sub(1);
            });
    }
    bool waitedOnce = false;
    while (producing.load() > 0)
    {
        manager->Update();
        if (!waitedOnce && producing.load() <= kProducers / 2)
        {
            manager->WaitForIdle();
            waitedOnce = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto& t : producers)
    {
        t.join();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (ledger.liveRequests.load() > 0 || WorkRequest::GetLiveCount() > workBefore)
    {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << ledger.liveRequests.load() << " requests left";
        manager->WaitForIdle();
        manager->Update();
    }

    int lostOrDoubled = 0;
    for (int i = 0; i < kTotal; ++i)
    {
        const int runs = ledger.runs[i].load();
        const int style = ledger.style[static_cast<size_t>(i)];
        const bool ok =
            style == kCancelledAfterSubmit ? runs <= 1 : runs == ledger.expectedRuns[static_cast<size_t>(i)];
        const int expectedWork = ledger.spawnsWork[static_cast<size_t>(i)] ? 1 : 0;
        if (!ok || ledger.workRuns[i].load() != expectedWork)
        {
            ++lostOrDoubled;
            ADD_FAILURE() << "request " << i << " style " << style << " ran " << runs << " times, work "
                          << ledger.workRuns[i].load();
            if (lostOrDoubled > 10)
            {
                break;
            }
        }
    }
    EXPECT_EQ(lostOrDoubled, 0);
    EXPECT_EQ(ledger.ranOnMainThread.load(), 0);
    EXPECT_EQ(manager->GetReleasedRequestCount(), 0u);
    EXPECT_EQ(manager->GetResubmitRequestCount(), 0u);
    qm_thread_monitor::DestroyQMThreadManager();
}
