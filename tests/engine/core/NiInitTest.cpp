// Engine start-up and shutdown: the allocator, the core library and the library table.
#include "engine/core/NiInit.h"
#include "engine/core/NiCoreLibrary.h"
#include "engine/core/NiDefaultAllocator.h"
#include "engine/core/NiGlobalStringTable.h"
#include "engine/core/NiMemManager.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiSystemDesc.h"
#include "engine/core/NiThread.h"

#include "tests/engine/core/EngineTestScope.h"

#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_events;

void StartA()
{
    s_events.push_back("start A");
}
void StopA()
{
    s_events.push_back("stop A");
}
void StartB()
{
    s_events.push_back("start B");
}
void StopB()
{
    s_events.push_back("stop B");
}

// Distinct library functions, one pair per index.
struct Pairs
{
    template <int N> static void Start() {}
    template <int N> static void Stop() {}
};

class InitTest : public ::testing::Test
{
protected:
    void SetUp() override { s_events.clear(); }
    void TearDown() override
    {
        NiRemoveLibrary(&StartA, &StopA);
        NiRemoveLibrary(&StartB, &StopB);
        if (NiIsInitialized())
        {
            NiShutdown();
        }
    }
};

TEST_F(InitTest, DefaultStartInstallsUsesAndRemovesTheDefaultAllocator)
{
    EXPECT_FALSE(NiMemManager::IsInitialized());
    NiInit(nullptr);
    EXPECT_TRUE(NiIsInitialized());
    ASSERT_TRUE(NiMemManager::IsInitialized());
    EXPECT_NE(dynamic_cast<NiDefaultAllocator*>(NiMemManager::Get()->GetAllocator()), nullptr);
    ASSERT_NE(NiMemManager::GetInitOptions(), nullptr);
    EXPECT_TRUE(NiMemManager::GetInitOptions()->m_ownsAllocator);
    ASSERT_NE(NiSystemDesc::GetSystemDesc(), nullptr);
    EXPECT_GE(NiSystemDesc::GetSystemDesc()->GetNumberOfProcessors(), 1u);
    EXPECT_GT(NiSystemDesc::GetSystemDesc()->GetPerformanceCounterHz(), 0.0f);
    EXPECT_TRUE(NiGlobalStringTable::Exists());
    EXPECT_TRUE(NiThread::IsThreadLocalValid());
    void* block = NiMalloc(10);
    EXPECT_NE(block, nullptr);
    NiFree(block);

    NiShutdown();
    EXPECT_FALSE(NiIsInitialized());
    EXPECT_FALSE(NiMemManager::IsInitialized());
    EXPECT_EQ(NiSystemDesc::GetSystemDesc(), nullptr);
    EXPECT_FALSE(NiGlobalStringTable::Exists());
    EXPECT_FALSE(NiThread::IsThreadLocalValid());
}

TEST_F(InitTest, GameStartKeepsItsAllocatorThroughASecondStart)
{
    bool deleted = false;
    RecordingAllocator allocator(&deleted);
    NiInitOptions options(&allocator, false);
    const unsigned int startups = NiCoreLibrary::GetStartupRuns();
    const unsigned int shutdowns = NiCoreLibrary::GetShutdownRuns();

    NiInit(&options);
    NiInit(nullptr);
    EXPECT_EQ(NiMemManager::Get()->GetAllocator(), &allocator);
    EXPECT_EQ(allocator.m_initializeCalls, 1);
    EXPECT_EQ(NiCoreLibrary::GetStartupRuns(), startups + 1);
    // The second start made options of its own; their allocator was never installed.
    ASSERT_NE(NiMemManager::GetInitOptions(), &options);

    allocator.m_calls.clear();
    void* block = NiMalloc(8);
    ASSERT_EQ(allocator.m_calls.size(), 1u);
    NiFree(block);

    NiShutdown();
    EXPECT_EQ(NiCoreLibrary::GetShutdownRuns(), shutdowns + 1);
    EXPECT_EQ(allocator.m_shutdownCalls, 1);
    EXPECT_FALSE(deleted);
    EXPECT_FALSE(NiMemManager::IsInitialized());
}

TEST_F(InitTest, RepeatedDefaultStartsReleaseEveryRecord)
{
    NiInit(nullptr);
    NiAllocator* installed = NiMemManager::Get()->GetAllocator();
    NiInit(nullptr);
    NiInit(nullptr);
    EXPECT_EQ(NiMemManager::Get()->GetAllocator(), installed);
    NiShutdown();
    // Leak checking builds verify that all three records and allocators were freed.
    EXPECT_FALSE(NiMemManager::IsInitialized());
}

TEST_F(InitTest, LibrariesStartInOrderAndStopInReverse)
{
    NiInit(nullptr);
    ASSERT_TRUE(NiAddLibrary(&StartA, &StopA));
    EXPECT_TRUE(s_events.empty());
    NiInit(nullptr);
    ASSERT_TRUE(NiAddLibrary(&StartB, &StopB));
    NiInit(nullptr);
    NiInit(nullptr);
    EXPECT_EQ(s_events, (std::vector<std::string>{"start A", "start B"}));
    NiShutdown();
    EXPECT_EQ(s_events, (std::vector<std::string>{"start A", "start B", "stop B", "stop A"}));
}

TEST_F(InitTest, RemovingAStartedLibraryStopsItAtOnce)
{
    ASSERT_TRUE(NiAddLibrary(&StartA, &StopA));
    ASSERT_TRUE(NiAddLibrary(&StartB, &StopB));
    NiInit(nullptr);
    s_events.clear();
    NiRemoveLibrary(&StartA, &StopA);
    EXPECT_EQ(s_events, (std::vector<std::string>{"stop A"}));
    EXPECT_EQ(NiGetLibraryCount(), 1u);
    NiRemoveLibrary(&StartA, &StopB);
    EXPECT_EQ(NiGetLibraryCount(), 1u);
    NiShutdown();
    EXPECT_EQ(s_events, (std::vector<std::string>{"stop A", "stop B"}));
}

TEST_F(InitTest, TheTableRefusesASeventeenthLibrary)
{
    const NiLibraryFunction starts[] = {
        &Pairs::Start<0>,  &Pairs::Start<1>,  &Pairs::Start<2>,  &Pairs::Start<3>,  &Pairs::Start<4>,
        &Pairs::Start<5>,  &Pairs::Start<6>,  &Pairs::Start<7>,  &Pairs::Start<8>,  &Pairs::Start<9>,
        &Pairs::Start<10>, &Pairs::Start<11>, &Pairs::Start<12>, &Pairs::Start<13>, &Pairs::Start<14>,
        &Pairs::Start<15>, &Pairs::Start<16>};
    const NiLibraryFunction stops[] = {&Pairs::Stop<0>,  &Pairs::Stop<1>,  &Pairs::Stop<2>,  &Pairs::Stop<3>,
                                       &Pairs::Stop<4>,  &Pairs::Stop<5>,  &Pairs::Stop<6>,  &Pairs::Stop<7>,
                                       &Pairs::Stop<8>,  &Pairs::Stop<9>,  &Pairs::Stop<10>, &Pairs::Stop<11>,
                                       &Pairs::Stop<12>, &Pairs::Stop<13>, &Pairs::Stop<14>, &Pairs::Stop<15>,
                                       &Pairs::Stop<16>};
    const unsigned int before = NiGetLibraryCount();
    for (unsigned int i = 0; i + before < kNiMaxLibraries; ++i)
    {
        EXPECT_TRUE(NiAddLibrary(starts[i], stops[i]));
    }
    EXPECT_FALSE(NiAddLibrary(starts[16], stops[16]));
    EXPECT_EQ(NiGetLibraryCount(), kNiMaxLibraries);
    for (unsigned int i = 0; i + before < kNiMaxLibraries; ++i)
    {
        NiRemoveLibrary(starts[i], stops[i]);
    }
    EXPECT_EQ(NiGetLibraryCount(), before);
}

TEST_F(InitTest, HooksRunBeforeAndAfterTheLibraries)
{
    static std::vector<std::string>* s_log = &s_events;
    NiSetPreStartHook([] { s_log->push_back("pre"); });
    NiSetPostShutdownHook([] { s_log->push_back("post"); });
    ASSERT_TRUE(NiAddLibrary(&StartA, &StopA));
    NiInit(nullptr);
    NiShutdown();
    NiSetHooks();
    EXPECT_EQ(s_events, (std::vector<std::string>{"pre", "start A", "stop A", "post"}));
}
} // namespace
