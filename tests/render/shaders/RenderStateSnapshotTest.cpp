// Render-state snapshots on the recording device: sharing equal snapshots, the mip filter,
// delta lists between two snapshots, stage counts, destruction of the current snapshot and the
// full compare after the renderer changed states itself.
#include "render/shaders/RenderStateSnapshot.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"

#include <gtest/gtest.h>

namespace
{
namespace d3d = plat::d3d9;

constexpr uint32_t kAddressU = 1;
constexpr uint32_t kMagFilter = 5;

class RenderStateSnapshotTest : public dx9test::DX9RendererTest
{
protected:
    void SetUp() override
    {
        DX9RendererTest::SetUp();
        ASSERT_NE(CreateRenderer(), nullptr);
        m_pkRecord = m_spRenderer->GetRenderState();
        ASSERT_NE(m_pkRecord, nullptr);
        NiDX9RenderState::SetStageCounts(4, 4, 4);
    }
    void TearDown() override
    {
        m_kHeld.clear();
        RenderStateSnapshot::ShutdownCache();
        DX9RendererTest::TearDown();
    }

    RenderStateSnapshot* Take(uint32_t stages)
    {
        m_kHeld.push_back(RenderStateSnapshot::FindOrCreate(*m_pkRecord, stages));
        return m_kHeld.back();
    }
    // Applies the snapshot and answers the render and sampler states it sent.
    std::vector<std::string> ApplySending(RenderStateSnapshot* snapshot)
    {
        Log().Clear();
        RenderStateSnapshot::Apply(snapshot, *m_pkRecord);
        std::vector<std::string> sent = Calls("SetRenderState");
        for (const std::string& call : Calls("SetSamplerState"))
        {
            sent.push_back(call);
        }
        return sent;
    }

    NiDX9RenderState* m_pkRecord = nullptr;
    std::vector<NiPointer<RenderStateSnapshot>> m_kHeld;
};

TEST_F(RenderStateSnapshotTest, OneDeviceStateCapturedTwiceIsOneSnapshot)
{
    m_pkRecord->SetRenderState(d3d::RS_ALPHABLENDENABLE, 1);
    RenderStateSnapshot* first = Take(2);
    RenderStateSnapshot* second = Take(2);
    EXPECT_EQ(first, second);
    EXPECT_EQ(RenderStateSnapshot::GetTableSize(), 1u);
    EXPECT_NE(Take(3), first) << "another stage count is another snapshot";
    m_pkRecord->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
    EXPECT_NE(Take(2), first) << "another render state is another snapshot";
    EXPECT_EQ(RenderStateSnapshot::GetTableSize(), 3u);
}

TEST_F(RenderStateSnapshotTest, AChangedMipFilterKeepsTheSnapshotAndItsLinearFilter)
{
    m_pkRecord->SetSamplerState(0, RenderStateSnapshot::kMipFilterState, 1);
    RenderStateSnapshot* before = Take(1);
    m_pkRecord->SetSamplerState(0, RenderStateSnapshot::kMipFilterState, 3);
    EXPECT_EQ(Take(1), before);
    EXPECT_EQ(before->GetSamplerState(0, RenderStateSnapshot::kMipFilterState),
              RenderStateSnapshot::kLinearFilter);
    m_pkRecord->SetSamplerState(0, kMagFilter, m_pkRecord->GetSamplerState(0, kMagFilter) + 1);
    EXPECT_NE(Take(1), before) << "any other sampler state counts";
}

TEST_F(RenderStateSnapshotTest, GoingBackAndForthSendsOnlyTheDifferencesFromOneSharedList)
{
    m_pkRecord->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
    m_pkRecord->SetRenderState(d3d::RS_ALPHAREF, 10);
    m_pkRecord->SetSamplerState(1, kAddressU, 1);
    RenderStateSnapshot* a = Take(2);
    m_pkRecord->SetRenderState(d3d::RS_ALPHABLENDENABLE, 1);
    m_pkRecord->SetRenderState(d3d::RS_ALPHAREF, 128);
    m_pkRecord->SetSamplerState(1, kAddressU, 3);
    RenderStateSnapshot* b = Take(2);

    ApplySending(a);
    EXPECT_EQ(ApplySending(b), (std::vector<std::string>{"SetRenderState(24, 128)", "SetRenderState(27, 1)",
                                                         "SetSamplerState(1, 1, 3)"}));
    const auto list = b->FindDelta(a);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(a->FindDelta(b), list) << "both ends keep the one list";
    EXPECT_EQ(*list, (RenderStateSnapshot::DeltaList{2, 24, 27, 1, 1 * 16 + 1}));
    EXPECT_EQ(ApplySending(a), (std::vector<std::string>{"SetRenderState(24, 10)", "SetRenderState(27, 0)",
                                                         "SetSamplerState(1, 1, 1)"}));
    EXPECT_EQ(a->FindDelta(b), list) << "the way back reused the list";
    EXPECT_TRUE(ApplySending(a).empty()) << "the current snapshot again sends nothing";
}

TEST_F(RenderStateSnapshotTest, MoreStagesSetTheExtraStagesAndFewerLeaveThem)
{
    m_pkRecord->SetSamplerState(1, RenderStateSnapshot::kMipFilterState, RenderStateSnapshot::kLinearFilter);
    m_pkRecord->SetSamplerState(1, kAddressU, 3);
    RenderStateSnapshot* two = Take(2);
    m_pkRecord->SetSamplerState(1, kAddressU, 1);
    RenderStateSnapshot* one = Take(1);

    ApplySending(one);
    EXPECT_EQ(ApplySending(two), (std::vector<std::string>{"SetSamplerState(1, 1, 3)"}));
    EXPECT_TRUE(ApplySending(one).empty()) << "stage 1 is not the smaller snapshot's";
    EXPECT_EQ(m_pkRecord->GetSamplerState(1, kAddressU), 3u);
}

TEST_F(RenderStateSnapshotTest, DestroyingTheCurrentSnapshotForcesTheFullCompare)
{
    m_pkRecord->SetRenderState(d3d::RS_ALPHAREF, 10);
    RenderStateSnapshot::Apply(Take(0), *m_pkRecord);
    EXPECT_NE(RenderStateSnapshot::GetCurrent(), nullptr);
    m_kHeld.clear();
    EXPECT_EQ(RenderStateSnapshot::GetCurrent(), nullptr);
    EXPECT_EQ(RenderStateSnapshot::GetTableSize(), 0u) << "a dead snapshot leaves the table";

    m_pkRecord->SetRenderState(d3d::RS_ALPHAREF, 20);
    RenderStateSnapshot* twenty = Take(0);
    // With no current snapshot there is no list to follow: every state is compared with the
    // record and the one that differs is sent.
    m_pkRecord->SetRenderState(d3d::RS_ALPHAREF, 30);
    EXPECT_EQ(ApplySending(twenty), (std::vector<std::string>{"SetRenderState(24, 20)"}));
}

// The renderer's own setters change the record between two applies: the delta list would miss
// the state they changed, so the full compare puts it back.
TEST_F(RenderStateSnapshotTest, StatesChangedByTheRendererSinceTheLastApplyAreComparedInFull)
{
    m_pkRecord->SetRenderState(d3d::RS_ALPHAREF, 10);
    RenderStateSnapshot* a = Take(0);
    m_pkRecord->SetRenderState(d3d::RS_ALPHABLENDENABLE, 1);
    RenderStateSnapshot* b = Take(0);
    ApplySending(a);
    ApplySending(b);
    m_pkRecord->SetRenderState(d3d::RS_ALPHAREF, 99);
    EXPECT_EQ(ApplySending(a), (std::vector<std::string>{"SetRenderState(24, 10)", "SetRenderState(27, 0)"}));
    EXPECT_EQ(ApplySending(b), (std::vector<std::string>{"SetRenderState(27, 1)"})) << "deltas again";
}
} // namespace
