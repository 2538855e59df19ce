// The world load's warm-up draw: after it the first frame of the demonstration world with its
// scripted mobile builds no device program, and the warm-up leaves the back buffer as it was. Play
// takes it a step a frame, so that its work is spread over the load's frames.
#include "engine/core/NiTexturingProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/GlDevice.h"
#include "render/components/MobAnimTexture.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "render/world/QMProgramWarmUp.h"
#include "tests/support/render/MobileFrameFixture.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "world/objects/IQMObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace programwarmup
{
class ProgramWarmUpGlTest : public qm::test::MobileFrameFixture
{
protected:
    ProgramWarmUpGlTest() : MobileFrameFixture(true) {}

    void SetUp() override
    {
        MobileFrameFixture::SetUp();
        NiDX9Renderer* const renderer = m_spRenderer;
        m_device =
            renderer != nullptr ? dynamic_cast<plat::d3d9::GlDevice*>(renderer->GetD3DDevice()) : nullptr;
        ASSERT_NE(m_device, nullptr);
    }

    void LoadWorld()
    {
        StreamAroundPlayer();
        FeedScriptedWorldItems();
        const QMObjectPtr mobile = m_world.manager->FindObject(scripted_world::kMobile);
        ASSERT_NE(mobile, nullptr);
        m_mobile = std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(
            mobile->GetComponent(kComponentGraphics));
        ASSERT_NE(m_mobile, nullptr);
    }

    // The scripted mobile at a fixed time of its action, as its reference frame shows it.
    qm::test::Image DrawWorld()
    {
        m_mobile->SetCurrentTime(0.0f);
        m_mobile->ComposeFrame();
        return DrawFrame();
    }

    qm::test::Image ReadBackBuffer()
    {
        qm::test::Image image;
        plat::d3d9::Surface* back = nullptr;
        if (m_device->GetBackBuffer(0, 0, &back) == plat::d3d9::kOk)
        {
            EXPECT_TRUE(qm::test::ReadSurface(back, image));
            back->Release();
        }
        return image;
    }

    uint32_t ProgramsLinked() const { return m_device->GetStats().programsLinked; }

    plat::d3d9::GlDevice* m_device = nullptr;
    std::shared_ptr<QMObjectComponentAnimationMob> m_mobile;
};

TEST_F(ProgramWarmUpGlTest, TheFirstWorldFrameAfterTheWarmUpBuildsNoProgram)
{
    ASSERT_NO_FATAL_FAILURE(LoadWorld());
    m_device->ClearProgramCache();
    const qm::test::Image before = ReadBackBuffer();
    uint32_t linked = ProgramsLinked();
    ASSERT_TRUE(WarmUpWorldPrograms(m_spRenderer));
    EXPECT_GT(ProgramsLinked(), linked);
    const qm::test::Image after = ReadBackBuffer();
    EXPECT_EQ(before.width, after.width);
    EXPECT_EQ(before.height, after.height);
    EXPECT_TRUE(before.rgba == after.rgba) << "the warm-up drew into the back buffer";

    linked = ProgramsLinked();
    const qm::test::Image frame = DrawWorld();
    EXPECT_EQ(ProgramsLinked(), linked);
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/world/golden"), "mobiles", frame));

    // The same frame without the warm-up builds its programs as it draws.
    m_device->ClearProgramCache();
    linked = ProgramsLinked();
    DrawWorld();
    EXPECT_GT(ProgramsLinked(), linked);
}

// Play warms up before the world's shapes arrive, when nothing else holds the shaders drawn: the
// kept ones are those the world then draws with, so its first frame builds no program; without
// them the sprites' shader goes with the warm-up's shapes and is made anew.
TEST_F(ProgramWarmUpGlTest, ShadersKeptFromAWarmUpBeforeTheWorldServeItsFirstFrame)
{
    WarmedWorldShaders kept;
    ASSERT_TRUE(WarmUpWorldPrograms(m_spRenderer, &kept));
    EXPECT_NE(kept.GetCount(), 0u);
    const uint32_t linked = ProgramsLinked();
    ASSERT_NO_FATAL_FAILURE(LoadWorld());
    DrawWorld();
    EXPECT_EQ(ProgramsLinked(), linked);
}

TEST_F(ProgramWarmUpGlTest, WithoutKeepingTheShadersTheFirstWorldFrameBuildsPrograms)
{
    ASSERT_TRUE(WarmUpWorldPrograms(m_spRenderer));
    const uint32_t linked = ProgramsLinked();
    ASSERT_NO_FATAL_FAILURE(LoadWorld());
    DrawWorld();
    EXPECT_GT(ProgramsLinked(), linked);
}
// Each step builds the programs of its own kind only: the work is spread over the steps, none
// builds them all, and after the last step there is nothing left to draw.
TEST_F(ProgramWarmUpGlTest, StepsSpreadTheProgramsOverFrames)
{
    m_device->ClearProgramCache();
    WorldProgramWarmUp warmUp(m_spRenderer);
    WarmedWorldShaders kept;
    const uint32_t start = ProgramsLinked();
    uint32_t steps = 0;
    uint32_t stepsThatBuilt = 0;
    uint32_t mostInOneStep = 0;
    while (!warmUp.IsDone())
    {
        const uint32_t before = ProgramsLinked();
        EXPECT_TRUE(warmUp.Step(&kept)) << "step " << steps;
        const uint32_t built = ProgramsLinked() - before;
        stepsThatBuilt += built > 0 ? 1 : 0;
        mostInOneStep = std::max(mostInOneStep, built);
        ++steps;
    }
    EXPECT_EQ(steps, WorldProgramWarmUp::GetStepCount());
    EXPECT_GT(stepsThatBuilt, steps / 2);
    EXPECT_LT(mostInOneStep, ProgramsLinked() - start);
    EXPECT_FALSE(warmUp.Step(&kept));
    EXPECT_NE(kept.GetCount(), 0u);

    // Taken in steps, it serves the first world frame as well as taken at once.
    const uint32_t linked = ProgramsLinked();
    ASSERT_NO_FATAL_FAILURE(LoadWorld());
    DrawWorld();
    EXPECT_EQ(ProgramsLinked(), linked);
}

// The mobiles' shared texture slot holds the warm-up's texture only for the time of its draw: the
// frames between two steps draw the mobiles with their own.
TEST_F(ProgramWarmUpGlTest, AStepLeavesTheMobilesTextureSlotAsItWas)
{
    MobAnimTextureCache* const cache = MobAnimTextureCache::GetInstance();
    ASSERT_NE(cache, nullptr);
    NiTexturingProperty::Map* const map = cache->GetTexturingProperty()->GetShaderMap(0);
    ASSERT_NE(map, nullptr);
    const NiPointer<NiTexture> own = map->GetTexture();
    WorldProgramWarmUp warmUp(m_spRenderer);
    while (!warmUp.IsDone())
    {
        warmUp.Step();
        EXPECT_EQ(map->GetTexture(), own);
    }
}
} // namespace programwarmup
