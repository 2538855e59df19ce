// Drawing passes: the thread's current pass, the inputs taken when a pass begins, and the steady
// stamp that consecutive passes share while the player's cell and the roof cut-off stand.
#include "render/world/QMDrawPass.h"

#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/WorldViewerServices.h"
#include "tests/support/render/RoofTestWorld.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace drawpass
{
class PassShell final : public IWorldViewerShell
{
public:
    float GetLastFrameSeconds() override { return frameSeconds; }
    float frameSeconds = 0.05f;
};

class DrawPassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QMSceneGraph::CreateLayers();
        m_player = std::make_shared<QMObject>();
        m_player->SetPosition({100, 70, 0});
        m_roof.world.player = m_player;
    }
    void TearDown() override { QMSceneGraph::DestroyLayers(); }

    uint64_t PassStamp(int32_t layer = QMSceneGraph::kLayerFoliage)
    {
        const QMSceneGraph::DrawPass pass(layer);
        return pass.GetSteadyStamp();
    }

    ScopedRoofTestWorld m_roof;
    PassShell m_shell;
    ScopedService<IWorldViewerShell> m_shellSlot{&m_shell};
    std::shared_ptr<QMObject> m_player;
};

TEST_F(DrawPassTest, APassIsTheThreadsCurrentOneWithTheInputsTakenWhenItBegan)
{
    EXPECT_EQ(QMSceneGraph::DrawPass::GetCurrent(), nullptr);
    {
        const QMSceneGraph::DrawPass pass(QMSceneGraph::kLayerFoliage);
        m_player->SetPosition({101, 70, 0});
        m_shell.frameSeconds = 0.25f;
        EXPECT_EQ(QMSceneGraph::DrawPass::GetCurrent(), &pass);
        EXPECT_EQ(pass.GetLayer(), QMSceneGraph::kLayerFoliage);
        EXPECT_EQ(pass.GetPlayer(), m_player.get());
        EXPECT_EQ(pass.GetPlayerCell(), (QMCellPosition{100, 70, 0}));
        EXPECT_EQ(pass.GetFrameSeconds(), 0.05f);
        {
            const QMSceneGraph::DrawPass inner(QMSceneGraph::kLayerMobiles);
            EXPECT_EQ(QMSceneGraph::DrawPass::GetCurrent(), &inner);
            EXPECT_EQ(inner.GetPlayerCell(), (QMCellPosition{101, 70, 0}));
        }
        EXPECT_EQ(QMSceneGraph::DrawPass::GetCurrent(), &pass);
    }
    EXPECT_EQ(QMSceneGraph::DrawPass::GetCurrent(), nullptr);
}

TEST_F(DrawPassTest, PassesShareOneSteadyStampWhileThePlayersCellAndTheRoofCutoffStand)
{
    const uint64_t first = PassStamp();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(PassStamp(), first);
    // Every layer's pass, and any frame time from zero up.
    EXPECT_EQ(PassStamp(QMSceneGraph::kLayerTerrain), first);
    m_shell.frameSeconds = 0.0f;
    EXPECT_EQ(PassStamp(), first);
    m_shell.frameSeconds = 3.0f;
    EXPECT_EQ(PassStamp(), first);
    // A step within the cell keeps it.
    m_player->SetWorldPosition(NiPoint3(100.7f, 0.0f, -70.2f));
    EXPECT_EQ(PassStamp(), first);

    // Another cell (only z differs): a new stamp, then kept.
    m_player->SetPosition({100, 70, 1});
    const uint64_t moved = PassStamp();
    EXPECT_NE(moved, 0u);
    EXPECT_NE(moved, first);
    EXPECT_EQ(PassStamp(), moved);
    // Back in the first cell: not the first stamp again, as draws settled under it may have moved.
    m_player->SetPosition({100, 70, 0});
    const uint64_t back = PassStamp();
    EXPECT_NE(back, first);
    EXPECT_NE(back, moved);

    // A roof over the player, and its end.
    m_roof.world.Put(100, 70, 15, 0);
    ASSERT_TRUE(QMSceneGraph::ComputeRoofCutoff());
    ASSERT_LT(QMSceneGraph::GetRoofCutoff(), QMSceneGraph::kNoRoofCutoff);
    const uint64_t roofed = PassStamp();
    EXPECT_NE(roofed, back);
    EXPECT_EQ(PassStamp(), roofed);
    QMSceneGraph::ResetRoofCutoff();
    const uint64_t open = PassStamp();
    EXPECT_NE(open, roofed);
    EXPECT_NE(open, back);

    // No player: the cell (0, 0, 0) is the input.
    m_roof.world.player = nullptr;
    const uint64_t alone = PassStamp();
    EXPECT_NE(alone, open);
    EXPECT_EQ(PassStamp(), alone);
}

TEST_F(DrawPassTest, AFrameTimeBelowZeroOrNotANumberGivesNoStampAndEndsTheOneBefore)
{
    const uint64_t before = PassStamp();
    ASSERT_NE(before, 0u);
    const float bad[] = {-0.05f, std::numeric_limits<float>::quiet_NaN(),
                         -std::numeric_limits<float>::infinity()};
    uint64_t last = before;
    for (const float seconds : bad)
    {
        m_shell.frameSeconds = seconds;
        EXPECT_EQ(PassStamp(), 0u) << seconds;
        m_shell.frameSeconds = 0.05f;
        const uint64_t after = PassStamp();
        EXPECT_NE(after, 0u) << seconds;
        EXPECT_NE(after, last) << seconds;
        EXPECT_EQ(PassStamp(), after) << seconds;
        last = after;
    }
    // A frame of infinite length leaves every fade at rest where it was.
    m_shell.frameSeconds = std::numeric_limits<float>::infinity();
    EXPECT_EQ(PassStamp(), last);
}
} // namespace drawpass
