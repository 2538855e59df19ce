// The game's thread manager: its job types, the multi-builder thread, the idle wait that
// includes it, and the application's entry points.
#include "app/threads/QMThreadManager.h"

#include "core/threads/JobRequest.h"
#include "core/threads/WorkRequest.h"
#include "core/threads/WorkerThread.h"
#include "tests/support/FakeProcessorKit.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using qm_thread_monitor::QMThreadManager;

namespace
{
class SlowWork final : public WorkRequest
{
public:
    explicit SlowWork(std::atomic<int>* done) : m_done(done) {}
    int Execute() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (++m_steps < 2)
        {
            return 0;
        }
        ++*m_done;
        return 1;
    }

private:
    std::atomic<int>* m_done;
    int m_steps = 0;
};

class SlowJob final : public JobRequest
{
public:
    explicit SlowJob(std::atomic<int>* done) : JobRequest(11, 128, kGeneral), m_done(done) {}
    int OnComplete() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++*m_done;
        return JobRequest::OnComplete();
    }

private:
    std::atomic<int>* m_done;
};
} // namespace

TEST(QMThreadManagerTest, GameJobTypesMapAsTheTableSays)
{
    ScopedProcessorCount processors(1);
    QMThreadManager manager(false);
    struct Case
    {
        int32_t type;
        int32_t priority;
        int32_t mapped;
    };
    const Case cases[] = {
        {11, 0, 15},     {11, 128, 8}, {11, 255, 0},     {12, 0, 15},      {12, 255, 0},    {13, 32767, 11},
        {13, 32768, 10}, {13, 0, 11},  {14, 32767, 128}, {14, 32768, 127}, {15, 32767, 11}, {15, 40000, 10},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(manager.MapPriority(c.type, c.priority), c.mapped)
            << "type " << c.type << " priority " << c.priority;
    }
    EXPECT_EQ(manager.GetJobTypes().size(), 16u);
}

TEST(QMThreadManagerTest, TheMultiBuilderFollowsTheThreadingMode)
{
    ScopedProcessorCount processors(1);
    {
        QMThreadManager manager(true);
        CorvThread* builder = manager.GetMultiBuilderThread();
        ASSERT_NE(builder, nullptr);
        EXPECT_EQ(builder->GetId(), 2u);
        EXPECT_STREQ(builder->GetName(), "QM-MultiBuilderThread");
        EXPECT_TRUE(builder->IsThreadedMode());
        EXPECT_TRUE(builder->HasOsThread());
        EXPECT_NE(dynamic_cast<WorkerThread*>(builder), nullptr);
    }
    {
        QMThreadManager manager(false);
        EXPECT_FALSE(manager.GetMultiBuilderThread()->IsThreadedMode());
    }
}

TEST(QMThreadManagerTest, WaitForIdleIncludesJobsAndTheMultiBuilder)
{
    ScopedProcessorCount processors(2);
    QMThreadManager manager(true);
    auto* builder = static_cast<WorkerThread*>(manager.GetMultiBuilderThread());
    std::atomic<int> worksDone{0};
    std::atomic<int> jobsDone{0};
    for (int i = 0; i < 10; ++i)
    {
        auto* work = new SlowWork(&worksDone);
        work->SetCompletion(&WorkRequest::CompletionDeleter::Instance());
        builder->AddRequest(work);
    }
    for (int i = 0; i < 6; ++i)
    {
        auto* job = new SlowJob(&jobsDone);
        job->SetCompletionCallback(new JobRequest::CompletionDeleter);
        job->Submit();
    }
    manager.WaitForIdle();
    EXPECT_EQ(worksDone.load(), 10);
    EXPECT_EQ(jobsDone.load(), 6);
    EXPECT_EQ(builder->IsBusy(), 0);
    manager.Update();
    EXPECT_EQ(manager.GetReleasedRequestCount(), 0u);
}

TEST(QMThreadManagerTest, WaitForIdleRunsACooperativeBuilder)
{
    ScopedProcessorCount processors(1);
    QMThreadManager manager(false);
    auto* builder = static_cast<WorkerThread*>(manager.GetMultiBuilderThread());
    std::atomic<int> done{0};
    SlowWork work(&done);
    builder->AddRequest(&work);
    manager.WaitForIdle();
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(work.GetState(), WorkRequest::kDone);
}

TEST(QMThreadManagerTest, ApplicationEntryPointsCreateUpdateWaitAndDestroy)
{
    ScopedProcessorCount processors(1);
    using namespace qm_thread_monitor;
    EXPECT_FALSE(QMThreadManagerExists());
    UpdateQMThreadManager();      // harmless without a manager
    WaitForQMThreadManagerIdle(); // likewise
    ASSERT_TRUE(CreateQMThreadManager());
    QMThreadManager* first = GetQMThreadManager();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(CreateQMThreadManager()) << "create-if-absent";
    EXPECT_EQ(GetQMThreadManager(), first);
    EXPECT_EQ(thread_monitor::ThreadManager::Get(), first);
    EXPECT_TRUE(first->IsThreaded());

    std::atomic<int> done{0};
    auto* job = new SlowJob(&done);
    job->SetCompletionCallback(new JobRequest::CompletionDeleter);
    job->Submit();
    WaitForQMThreadManagerIdle();
    UpdateQMThreadManager();
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(first->GetReleasedRequestCount(), 0u);

    DestroyQMThreadManager();
    EXPECT_FALSE(QMThreadManagerExists());
    EXPECT_EQ(thread_monitor::ThreadManager::Get(), nullptr);
    EXPECT_EQ(thread_monitor::ThreadManager::GetScheduler(), nullptr);
}
