// Scene files loaded on a thread of their own: completion, progress, pause and resume, cancel in
// each state, and the end of a load when its stream goes away. The loading thread is held at a
// chosen object by a gate, so every step is sequenced without timing.
#include "engine/core/NiStream.h"

#include "engine/core/NiMemStream.h"
#include "engine/core/NiNode.h"
#include "tests/engine/core/EngineTestScope.h"
#include "tests/support/NifBuilder.h"

#include <atomic>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Holds the loading thread inside the read of one object until the test lets it go.
struct Gate
{
    int m_stopAt = -1;
    std::atomic<int> m_calls{0};
    std::thread::id m_loaderThread;
    std::binary_semaphore m_reached{0};
    std::binary_semaphore m_release{0};
};
Gate* s_gate = nullptr;

class GatedNode : public NiNode
{
public:
    void LoadBinary(NiStream& stream) override
    {
        const int call = s_gate->m_calls++;
        s_gate->m_loaderThread = std::this_thread::get_id();
        if (call == s_gate->m_stopAt)
        {
            s_gate->m_reached.release();
            s_gate->m_release.acquire();
        }
        NiNode::LoadBinary(stream);
    }
};

NiObject* CreateGatedNode()
{
    return new GatedNode;
}

class RecordingStream : public NiStream
{
public:
    void BackgroundLoadOnExit() override { m_exitCalls++; }
    std::atomic<int> m_exitCalls{0};
};

// A root with three children: four objects, read in that order.
class BackgroundLoadTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        NiNodePtr root = new NiNode;
        root->SetName("Root");
        for (int i = 0; i < 3; ++i)
        {
            root->AttachChild(new NiNode);
        }
        m_bytes = niftest::SaveScene({root});
        ASSERT_FALSE(m_bytes.empty());
        m_memory = std::make_unique<NiMemStream>(m_bytes.data(), static_cast<uint32_t>(m_bytes.size()));
        s_gate = &m_gate;
        NiStream::RegisterLoader("NiNode", &CreateGatedNode);
    }
    void TearDown() override
    {
        s_gate = nullptr;
        // Made with the engine's allocator, so it goes before the engine stops.
        m_memory.reset();
        EngineTest::TearDown();
    }

    // Starts a load that stops inside the read of the given object.
    void StartHeldAt(NiStream& stream, int object)
    {
        m_gate.m_stopAt = object;
        ASSERT_TRUE(stream.BackgroundLoad(m_memory.get()));
        m_gate.m_reached.acquire();
    }

    static void WaitForState(NiStream& stream, NiStream::ThreadStatus state)
    {
        while (stream.BackgroundLoadPoll() != state)
        {
            std::this_thread::yield();
        }
    }

    static void ExpectLoadedTree(const NiStream& stream)
    {
        ASSERT_EQ(stream.GetObjectCount(), 1u);
        NiNode* root = NiDynamicCast(NiNode, stream.GetObjectAt(0));
        ASSERT_NE(root, nullptr);
        EXPECT_STREQ(root->GetName(), "Root");
        EXPECT_EQ(root->GetChildCount(), 3u);
    }

    Gate m_gate;
    std::vector<uint8_t> m_bytes;
    std::unique_ptr<NiMemStream> m_memory;
};

TEST_F(BackgroundLoadTest, LoadRunsOnItsOwnThreadAndFinishGivesItsResult)
{
    RecordingStream stream;
    ASSERT_TRUE(stream.BackgroundLoad(m_memory.get()));
    EXPECT_TRUE(stream.BackgroundLoadFinish());
    EXPECT_NE(m_gate.m_loaderThread, std::this_thread::get_id());
    ExpectLoadedTree(stream);
    EXPECT_EQ(stream.m_exitCalls.load(), 1);
    EXPECT_EQ(stream.BackgroundLoadPoll(), NiStream::IDLE);
}

TEST_F(BackgroundLoadTest, PollReportsProgressWhileLoadingAndIdleOnceCollected)
{
    RecordingStream stream;
    StartHeldAt(stream, 1);
    NiStream::LoadState progress;
    EXPECT_EQ(stream.BackgroundLoadPoll(&progress), NiStream::LOADING);
    EXPECT_FLOAT_EQ(progress.m_fReadProgress, 0.25f);
    EXPECT_FLOAT_EQ(progress.m_fLinkProgress, 0.0f);
    // A second load is refused while the first is unfinished.
    EXPECT_FALSE(stream.BackgroundLoad(m_memory.get()));

    m_gate.m_release.release();
    WaitForState(stream, NiStream::IDLE);
    NiStream::LoadState after{0.5f, 0.5f};
    EXPECT_EQ(stream.BackgroundLoadPoll(&after), NiStream::IDLE);
    EXPECT_FLOAT_EQ(after.m_fReadProgress, 0.5f); // left alone once idle
    EXPECT_TRUE(stream.BackgroundLoadFinish());
    ExpectLoadedTree(stream);
}

TEST_F(BackgroundLoadTest, CancelDuringTheReadEndsWithFalseAndNoObjects)
{
    const int32_t liveBefore = NiRefObject::GetTotalObjectCount();
    {
        RecordingStream stream;
        StartHeldAt(stream, 1);
        stream.BackgroundLoadCancel();
        EXPECT_EQ(stream.BackgroundLoadPoll(), NiStream::CANCELLING);
        m_gate.m_release.release();
        EXPECT_FALSE(stream.BackgroundLoadFinish());
        EXPECT_EQ(stream.GetObjectCount(), 0u);
        EXPECT_EQ(m_gate.m_calls.load(), 2); // nothing read after the cancel
        EXPECT_EQ(stream.m_exitCalls.load(), 0);
        EXPECT_EQ(stream.BackgroundLoadPoll(), NiStream::IDLE);
    }
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), liveBefore);
}

TEST_F(BackgroundLoadTest, PauseHoldsTheLoadAtTheNextObjectUntilResumed)
{
    RecordingStream stream;
    StartHeldAt(stream, 1);
    stream.BackgroundLoadPause();
    EXPECT_EQ(stream.BackgroundLoadPoll(), NiStream::PAUSING);
    m_gate.m_release.release();
    WaitForState(stream, NiStream::PAUSED);
    NiStream::LoadState progress;
    EXPECT_EQ(stream.BackgroundLoadPoll(&progress), NiStream::PAUSED);
    EXPECT_FLOAT_EQ(progress.m_fReadProgress, 0.5f);
    EXPECT_EQ(m_gate.m_calls.load(), 2);
    // A second pause changes nothing.
    stream.BackgroundLoadPause();
    EXPECT_EQ(stream.BackgroundLoadPoll(), NiStream::PAUSED);

    stream.BackgroundLoadResume();
    EXPECT_TRUE(stream.BackgroundLoadFinish());
    EXPECT_EQ(m_gate.m_calls.load(), 4);
    ExpectLoadedTree(stream);
    EXPECT_EQ(stream.m_exitCalls.load(), 1);
}

TEST_F(BackgroundLoadTest, FinishLetsAPausedLoadGoOn)
{
    RecordingStream stream;
    StartHeldAt(stream, 1);
    stream.BackgroundLoadPause();
    m_gate.m_release.release();
    WaitForState(stream, NiStream::PAUSED);
    EXPECT_TRUE(stream.BackgroundLoadFinish());
    ExpectLoadedTree(stream);
}

TEST_F(BackgroundLoadTest, CancelOfAPausedLoadEndsIt)
{
    RecordingStream stream;
    StartHeldAt(stream, 1);
    stream.BackgroundLoadPause();
    m_gate.m_release.release();
    WaitForState(stream, NiStream::PAUSED);
    stream.BackgroundLoadCancel();
    EXPECT_FALSE(stream.BackgroundLoadFinish());
    EXPECT_EQ(stream.GetObjectCount(), 0u);
    EXPECT_EQ(stream.m_exitCalls.load(), 0);
}

TEST_F(BackgroundLoadTest, CancelOvertakesAPauseNotYetReached)
{
    RecordingStream stream;
    StartHeldAt(stream, 2);
    stream.BackgroundLoadPause();
    stream.BackgroundLoadCancel();
    EXPECT_EQ(stream.BackgroundLoadPoll(), NiStream::CANCELLING);
    m_gate.m_release.release();
    EXPECT_FALSE(stream.BackgroundLoadFinish());
    EXPECT_EQ(stream.GetObjectCount(), 0u);
}

TEST_F(BackgroundLoadTest, ControlsOutsideALoadChangeNothing)
{
    RecordingStream stream;
    stream.BackgroundLoadPause();
    stream.BackgroundLoadResume();
    stream.BackgroundLoadCancel();
    NiStream::LoadState progress{0.5f, 0.5f};
    EXPECT_EQ(stream.BackgroundLoadPoll(&progress), NiStream::IDLE);
    EXPECT_FLOAT_EQ(progress.m_fReadProgress, 0.5f);
    EXPECT_FALSE(stream.BackgroundLoadFinish());
    stream.GetLoadProgress(progress);
    EXPECT_FLOAT_EQ(progress.m_fReadProgress, 0.0f);
    EXPECT_FLOAT_EQ(progress.m_fLinkProgress, 0.0f);
}

TEST_F(BackgroundLoadTest, PathLoadsFindTheFileOrReportThatItCannotBeOpened)
{
    const std::string path = ::testing::TempDir() + "background_load_scene.nif";
    NiNodePtr root = new NiNode;
    root->SetName("Root");
    ASSERT_TRUE(niftest::WriteScene(path, {root}));
    RecordingStream stream;
    ASSERT_TRUE(stream.BackgroundLoad(path.c_str()));
    EXPECT_TRUE(stream.BackgroundLoadFinish());
    ASSERT_EQ(stream.GetObjectCount(), 1u);
    EXPECT_STREQ(static_cast<NiNode*>(stream.GetObjectAt(0))->GetName(), "Root");

    RecordingStream missing;
    ASSERT_TRUE(missing.BackgroundLoad("/nonexistent/folder/scene.nif"));
    EXPECT_FALSE(missing.BackgroundLoadFinish());
    EXPECT_EQ(missing.GetLastError(), 1u);
}

TEST_F(BackgroundLoadTest, DestroyingTheStreamEndsItsLoadFirst)
{
    const int32_t liveBefore = NiRefObject::GetTotalObjectCount();
    {
        NiStream stream;
        StartHeldAt(stream, 1);
        m_gate.m_release.release();
    }
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), liveBefore);
}
} // namespace
