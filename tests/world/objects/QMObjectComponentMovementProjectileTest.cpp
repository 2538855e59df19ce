// Projectiles: the flight follows a spline through its points over the flight time, a drawn
// projectile advances at most a tenth of a second per frame and lands on cells at its height,
// and the spline passes through its points.
#include "world/objects/QMObjectComponentMovementProjectile.h"

#include "tests/support/world/FakeObjectManagerWorld.h"
#include "world/movement/CubicSplinePath.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

namespace
{
constexpr float kProjectileTolerance = 1e-4f;

class ProjectileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner = std::make_shared<QMObject>();
        owner->SetId(MakeObjectId(7, 0x80000000u));
        owner->SetPosition(QMCellPosition{10, 20, 5});
        projectile = std::make_shared<QMObjectComponentMovementProjectile>();
        ASSERT_TRUE(projectile->Attach(owner, nullptr));
        owner->AddComponent(kComponentMovement, projectile);
        // A straight flight east in world units, at height 0.
        projectile->SetFlightPath(
            {NiPoint3(10.0f, 0.0f, -20.0f), NiPoint3(12.0f, 0.0f, -20.0f), NiPoint3(14.0f, 0.0f, -20.0f)});
    }

    ScopedFakeObjectWorld fake;
    std::shared_ptr<QMObject> owner;
    std::shared_ptr<QMObjectComponentMovementProjectile> projectile;
};

TEST_F(ProjectileTest, AnUndrawnProjectileTakesTheWholeFrame)
{
    EXPECT_TRUE(projectile->Update(0.5f));
    EXPECT_NEAR(projectile->GetElapsed(), 0.5f, kProjectileTolerance);
    EXPECT_NEAR(owner->GetWorldPosition().x, 12.0f, kProjectileTolerance);
    EXPECT_EQ(owner->GetPosition(), (QMCellPosition{10, 20, 5})); // cells follow only when drawn
    EXPECT_TRUE(projectile->Update(5.0f));
    EXPECT_NEAR(projectile->GetElapsed(), 1.0f, kProjectileTolerance);
    EXPECT_TRUE(projectile->HasArrived());
    EXPECT_NEAR(owner->GetWorldPosition().x, 14.0f, kProjectileTolerance);
}

TEST_F(ProjectileTest, ADrawnProjectileAdvancesATenthOfASecondAtMostAndLandsAtItsHeight)
{
    RenderingCounters counters;
    auto graphics = std::make_shared<TestGraphics>(kGraphicsSprite, true, counters);
    owner->AddComponent(kComponentGraphics, graphics);
    projectile->SetFlightTime(0.4f);
    EXPECT_TRUE(projectile->Update(0.5f));
    EXPECT_NEAR(projectile->GetElapsed(), 0.1f, kProjectileTolerance);
    EXPECT_FALSE(projectile->HasArrived());
    // A quarter of the flight: x 11 in world units, cell (11, 20), its height kept.
    EXPECT_EQ(owner->GetPosition(), (QMCellPosition{11, 20, 5}));
    for (int i = 0; i < 3; ++i)
    {
        projectile->Update(0.5f);
    }
    EXPECT_TRUE(projectile->HasArrived());
    EXPECT_EQ(owner->GetPosition().x, 14);
}

TEST_F(ProjectileTest, WithoutItsOwnerTheProjectileStops)
{
    owner.reset();
    EXPECT_FALSE(projectile->Update(0.1f));
}

TEST(CubicSplinePathTest, ThePathPassesThroughItsPointsAndNeedsThreeOfThem)
{
    EXPECT_TRUE(CubicSplinePath({NiPoint3(0, 0, 0), NiPoint3(1, 1, 1)}).IsEmpty());
    const CubicSplinePath path({NiPoint3(0, 0, 0), NiPoint3(1, 2, 0), NiPoint3(2, 0, 0), NiPoint3(3, 4, 1)});
    ASSERT_EQ(path.GetSegmentCount(), 3u);
    const NiPoint3 expected[] = {NiPoint3(0, 0, 0), NiPoint3(1, 2, 0), NiPoint3(2, 0, 0), NiPoint3(3, 4, 1)};
    for (int i = 0; i <= 3; ++i)
    {
        const NiPoint3 at = path.Evaluate(static_cast<float>(i) / 3.0f);
        EXPECT_NEAR(at.x, expected[i].x, kProjectileTolerance) << i;
        EXPECT_NEAR(at.y, expected[i].y, kProjectileTolerance) << i;
        EXPECT_NEAR(at.z, expected[i].z, kProjectileTolerance) << i;
    }
    // Between the points the curve stays smooth: halfway along the first segment of a
    // symmetric bump it lies above the straight line.
    EXPECT_GT(path.Evaluate(1.0f / 6.0f).y, 1.0f);
}
} // namespace
