// The weapon-trail ribbon between two nodes moved by the test: the recorded paths and their
// smoothing, the arc-length resampling into quads, the fade, and the detail and cell animation of
// its texture coordinates.
#include "effects/framework/WeaponTrailTriShape.h"
#include "effects/framework/WeaponTrailDefinition.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTriShapeDynamicData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
class WeaponTrailTriShapeTest : public ::testing::Test
{
protected:
    WeaponTrailTriShapeTest()
    {
        NiInit(nullptr);
        m_definition.m_fRed = 1.0f;
        m_definition.m_fGreen = 0.5f;
        m_definition.m_fBlue = 0.25f;
        m_definition.m_fAlpha = 0.75f;
        m_definition.m_fLength = 100.0f;
        m_definition.m_fFadeTime = 0.2f;
        m_nodeA = new NiNode;
        m_nodeB = new NiNode;
        m_ribbon = new WeaponTrailTriShape;
        m_ribbon->SetDefinition(&m_definition);
    }
    ~WeaponTrailTriShapeTest() override
    {
        WeaponTrailTriShape::SetMinimumMovement(1.0f);
        WeaponTrailTriShape::SetSubdivisions(15);
        m_ribbon = nullptr;
        m_nodeA = nullptr;
        m_nodeB = nullptr;
        NiShutdown();
    }

    // Both nodes placed at once, their world positions brought up to date.
    void Place(const NiPoint3& a, const NiPoint3& b)
    {
        m_nodeA->SetTranslate(a);
        m_nodeB->SetTranslate(b);
        m_nodeA->Update(0.0f);
        m_nodeB->Update(0.0f);
    }
    // Initialised, started and following the nodes from where they are.
    void Begin(const NiPoint3& a, const NiPoint3& b)
    {
        ASSERT_TRUE(m_ribbon->Initialize());
        Place(a, b);
        EXPECT_FALSE(m_ribbon->Start(1.0f, 0));
        m_ribbon->AttachNodes(m_nodeA, m_nodeB);
    }
    // Path A along x from 0 and path B beside it at y = 5, shifted by `shift`, moved in steps
    // without smoothing.
    void Sweep(const std::vector<float>& stops, float shift = 0.0f)
    {
        WeaponTrailTriShape::SetMinimumMovement(1.0e9f);
        Begin(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(shift, 5.0f, 0.0f));
        for (const float x : stops)
        {
            Place(NiPoint3(x, 0.0f, 0.0f), NiPoint3(x + shift, 5.0f, 0.0f));
            ASSERT_TRUE(m_ribbon->Update(10));
        }
    }
    NiTriShapeDynamicData& Data() const
    {
        return *static_cast<NiTriShapeDynamicData*>(m_ribbon->GetModelData());
    }
    const NiPoint3& Vertex(uint32_t index) const { return Data().GetVertices()[index]; }
    const NiPoint2& Coordinate(uint32_t set, uint32_t index) const
    {
        return Data().GetTextureSet(set)[index];
    }

    WeaponTrailDefinition m_definition;
    NiPointer<NiNode> m_nodeA;
    NiPointer<NiNode> m_nodeB;
    NiPointer<WeaponTrailTriShape> m_ribbon;
};

TEST_F(WeaponTrailTriShapeTest, IsATriangleShapeTypeOfItsOwn)
{
    EXPECT_STREQ(m_ribbon->GetRTTI()->GetName(), "WeaponTrailTriShape");
    EXPECT_EQ(m_ribbon->GetRTTI()->GetBaseRTTI(), NiGetRTTI(NiTriShape));
}

TEST_F(WeaponTrailTriShapeTest, InitialisationMakesTheFixedRibbonHiddenAndInactive)
{
    ASSERT_TRUE(m_ribbon->Initialize());
    const NiTriShapeDynamicData& data = Data();
    EXPECT_EQ(data.GetVertexCount(), 194u);
    EXPECT_EQ(data.GetTextureSets(), 2u);
    EXPECT_EQ(data.GetTriangleCount(), 192u);
    EXPECT_EQ(data.GetTriListLength(), 576u);
    EXPECT_EQ(data.GetNormals(), nullptr);
    EXPECT_EQ(data.GetActiveTriangleCount(), 0u);
    for (uint32_t i = 0; i < 194; i += 193)
    {
        EXPECT_EQ(data.GetColors()[i], NiColorA(1.0f, 0.5f, 0.25f, 0.75f));
        EXPECT_EQ(data.GetVertices()[i], NiPoint3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(data.GetTextureSet(1)[i], NiPoint2(0.0f, 0.0f));
    }
    EXPECT_EQ(data.GetTriList()[575], 0u);
    EXPECT_TRUE(m_ribbon->GetAppCulled());
    EXPECT_FALSE(m_ribbon->IsActive());
    // An inactive ribbon's update does nothing at all.
    EXPECT_TRUE(m_ribbon->Update(6000));
    EXPECT_EQ(m_ribbon->GetElapsed(), 0u);

    EXPECT_FALSE(m_ribbon->Start(2.0f, 1));
    EXPECT_TRUE(m_ribbon->IsActive());
    EXPECT_FALSE(m_ribbon->GetAppCulled());
    EXPECT_FALSE(m_ribbon->Stop());
    EXPECT_FALSE(m_ribbon->IsActive());
    EXPECT_TRUE(m_ribbon->GetAppCulled());
}

TEST_F(WeaponTrailTriShapeTest, WithoutNodesOrGeometryOnlyTheTimeAndTheFadingChange)
{
    // Never initialised: no geometry, though both nodes are there.
    m_ribbon->Start(0.0f, 0);
    m_ribbon->AttachNodes(m_nodeA, m_nodeB);
    EXPECT_FALSE(m_ribbon->Update(40));
    EXPECT_EQ(m_ribbon->GetElapsed(), 40u);

    NiPointer<WeaponTrailTriShape> lone = new WeaponTrailTriShape;
    lone->SetDefinition(&m_definition);
    ASSERT_TRUE(lone->Initialize());
    lone->Start(0.0f, 0);
    lone->AttachNodes(m_nodeA, nullptr);
    EXPECT_EQ(lone->GetPointCount(), 0u);
    EXPECT_FALSE(lone->Update(3000));
    EXPECT_FALSE(lone->IsFading());
    EXPECT_FALSE(lone->Update(2001));
    EXPECT_EQ(lone->GetElapsed(), 5001u);
    EXPECT_TRUE(lone->IsFading());
    EXPECT_TRUE(lone->IsActive());
    EXPECT_EQ(lone->GetPointCount(), 0u);
    EXPECT_EQ(lone->GetQuadCount(), 0u);
    EXPECT_EQ(static_cast<NiTriShapeDynamicData*>(lone->GetModelData())->GetActiveTriangleCount(), 0u);
}

TEST_F(WeaponTrailTriShapeTest, NodesNeverUpdatedAreBroughtUpToDateForTheFirstPoint)
{
    ASSERT_TRUE(m_ribbon->Initialize());
    NiPointer<NiNode> hilt = new NiNode;
    hilt->SetTranslate(NiPoint3(5.0f, 0.0f, 0.0f));
    hilt->AttachChild(m_nodeA);
    hilt->AttachChild(m_nodeB);
    hilt->Update(0.0f);
    // Moved since: the world positions still say where the nodes were.
    m_nodeA->SetTranslate(NiPoint3(1.0f, 2.0f, 3.0f));
    m_nodeB->SetTranslate(NiPoint3(1.0f, 2.0f, 9.0f));
    m_ribbon->Start(0.0f, 0);
    m_ribbon->AttachNodes(m_nodeA, m_nodeB);
    EXPECT_EQ(m_ribbon->GetPointCount(), 1u);
    EXPECT_EQ(m_ribbon->GetPointA(0), NiPoint3(5.0f, 0.0f, 0.0f));

    // At the origin they count as never updated.
    NiPointer<NiNode> tip = new NiNode;
    NiPointer<NiNode> base = new NiNode;
    hilt->AttachChild(tip);
    hilt->AttachChild(base);
    tip->SetTranslate(NiPoint3(1.0f, 2.0f, 3.0f));
    base->SetTranslate(NiPoint3(0.0f, 0.0f, 1.0f));
    m_ribbon->Stop();
    m_ribbon->Start(0.0f, 0);
    m_ribbon->AttachNodes(tip, base);
    EXPECT_EQ(m_ribbon->GetPointA(0), NiPoint3(6.0f, 2.0f, 3.0f));
    EXPECT_EQ(m_ribbon->GetPointB(0), NiPoint3(5.0f, 0.0f, 1.0f));
    // Attached again with a point recorded: nothing is recorded.
    m_ribbon->AttachNodes(m_nodeA, m_nodeB);
    EXPECT_EQ(m_ribbon->GetPointCount(), 1u);
    EXPECT_EQ(m_ribbon->GetPointA(0), NiPoint3(6.0f, 2.0f, 3.0f));
}

TEST_F(WeaponTrailTriShapeTest, StillNodesGiveOneDegenerateQuad)
{
    Begin(NiPoint3(3.0f, 4.0f, 0.0f), NiPoint3(3.0f, 4.0f, 8.0f));
    for (uint32_t update = 1; update <= 4; ++update)
    {
        ASSERT_TRUE(m_ribbon->Update(30));
        EXPECT_EQ(m_ribbon->GetPointCount(), 1u + update);
    }
    EXPECT_EQ(m_ribbon->GetQuadCount(), 1u);
    EXPECT_EQ(Data().GetActiveTriangleCount(), 2u);
    EXPECT_EQ(Data().GetActiveVertexCount(), 4u);
    // Only the quads built are drawn.
    EXPECT_EQ(m_ribbon->GetDrawnTriangleCount(), 2u);
    m_ribbon->Start(0.0f, 0);
    EXPECT_EQ(m_ribbon->GetDrawnTriangleCount(), 0u);
    m_ribbon->AttachNodes(m_nodeA, m_nodeB);
    ASSERT_TRUE(m_ribbon->Update(30));
    // The first pair lies on path A; the pass takes the last points of both paths.
    EXPECT_EQ(Vertex(0), NiPoint3(3.0f, 4.0f, 0.0f));
    EXPECT_EQ(Vertex(1), NiPoint3(3.0f, 4.0f, 0.0f));
    EXPECT_EQ(Vertex(2), NiPoint3(3.0f, 4.0f, 0.0f));
    EXPECT_EQ(Vertex(3), NiPoint3(3.0f, 4.0f, 8.0f));
    EXPECT_TRUE(m_ribbon->IsActive());
}

TEST_F(WeaponTrailTriShapeTest, FastMovesOnceFourPointsExistAreSmoothedBetweenTheLastTwo)
{
    struct Case
    {
        const char* name;
        uint32_t pointsBefore; // recorded before the move
        float moveA;
        float moveB;
        uint32_t added;
    };
    const Case cases[] = {
        {"both by one unit", 4, 1.0f, 1.0f, 15},  {"only B far enough", 4, 0.5f, 1.0f, 15},
        {"only A far enough", 4, 1.0f, 0.0f, 15}, {"too short", 4, 0.99f, 0.99f, 1},
        {"too few points", 3, 4.0f, 4.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_ribbon = new WeaponTrailTriShape;
        m_ribbon->SetDefinition(&m_definition);
        // Points 0, 1, 2, 3 ... along x, one unit apart on both paths (B at y = 5).
        Begin(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(0.0f, 5.0f, 0.0f));
        float x = 0.0f;
        for (uint32_t i = 1; i < c.pointsBefore; ++i)
        {
            // Small steps record one point each.
            x += 0.5f;
            Place(NiPoint3(x, 0.0f, 0.0f), NiPoint3(x, 5.0f, 0.0f));
            ASSERT_TRUE(m_ribbon->Update(16));
        }
        ASSERT_EQ(m_ribbon->GetPointCount(), c.pointsBefore);
        const uint32_t last = c.pointsBefore - 1;
        Place(NiPoint3(x + c.moveA, 0.0f, 0.0f), NiPoint3(x + c.moveB, 5.0f, 0.0f));
        ASSERT_TRUE(m_ribbon->Update(16));
        ASSERT_EQ(m_ribbon->GetPointCount(), c.pointsBefore + c.added);
        const uint32_t newest = m_ribbon->GetPointCount() - 1;
        EXPECT_EQ(m_ribbon->GetPointA(newest), NiPoint3(x + c.moveA, 0.0f, 0.0f));
        EXPECT_EQ(m_ribbon->GetPointB(newest), NiPoint3(x + c.moveB, 5.0f, 0.0f));
        if (c.added == 1)
        {
            EXPECT_EQ(m_ribbon->GetPointA(last), NiPoint3(x, 0.0f, 0.0f));
            continue;
        }
        // The previous last point comes again just before the new one, and the 14 points before
        // it run from the one before towards it.
        EXPECT_EQ(m_ribbon->GetPointA(newest - 1), NiPoint3(x, 0.0f, 0.0f));
        EXPECT_EQ(m_ribbon->GetPointB(newest - 1), NiPoint3(x, 5.0f, 0.0f));
        float previous = x - 0.5f;
        for (uint32_t i = last; i < newest - 1; ++i)
        {
            EXPECT_GT(m_ribbon->GetPointA(i).x, previous) << i;
            EXPECT_LT(m_ribbon->GetPointA(i).x, x) << i;
            EXPECT_FLOAT_EQ(m_ribbon->GetPointA(i).y, 0.0f);
            EXPECT_FLOAT_EQ(m_ribbon->GetPointB(i).y, 5.0f);
            previous = m_ribbon->GetPointA(i).x;
        }
    }
}

TEST_F(WeaponTrailTriShapeTest, TheSmoothingFollowsTheCubicThroughTheLastPoints)
{
    // With two subdivisions the one new point sits at t = 1/2 of the cubic through points
    // P0 = (0, 0), P1 = (1, 0), P2 = (2, 1) towards P3 = (2, 3):
    // a = P3 - P2 - P0 + P1 = (1, 2), b = P0 - P1 - a = (-2, -2), e = P2 - P0 = (2, 1),
    // a/8 + b/4 + e/2 + P1 = (1.625, 0.25).
    WeaponTrailTriShape::SetSubdivisions(2);
    WeaponTrailTriShape::SetMinimumMovement(1.5f);
    Begin(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(0.0f, 0.0f, 4.0f));
    const NiPoint3 steps[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 0.0f}, {2.0f, 3.0f, 0.0f}};
    for (const NiPoint3& step : steps)
    {
        Place(step, step + NiPoint3(0.0f, 0.0f, 4.0f));
        ASSERT_TRUE(m_ribbon->Update(16));
    }
    // Points: start, the four steps, with one extra before the last.
    ASSERT_EQ(m_ribbon->GetPointCount(), 6u);
    EXPECT_FLOAT_EQ(m_ribbon->GetPointA(3).x, 1.625f);
    EXPECT_FLOAT_EQ(m_ribbon->GetPointA(3).y, 0.25f);
    EXPECT_FLOAT_EQ(m_ribbon->GetPointB(3).z, 4.0f);
    EXPECT_EQ(m_ribbon->GetPointA(4), NiPoint3(2.0f, 1.0f, 0.0f));
    EXPECT_EQ(m_ribbon->GetPointA(5), NiPoint3(2.0f, 3.0f, 0.0f));
}

TEST_F(WeaponTrailTriShapeTest, TheFirstSampleLiesATenthOfTheLongerPathAlongRoundedUp)
{
    struct Case
    {
        float length;
        float firstSample; // length / ceil(length / 10)
    };
    const Case cases[] = {{95.0f, 9.5f}, {100.0f, 10.0f}, {101.0f, 101.0f / 11.0f}, {4.0f, 4.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        m_ribbon = new WeaponTrailTriShape;
        m_ribbon->SetDefinition(&m_definition);
        Sweep({c.length});
        EXPECT_NEAR(Vertex(2).x, c.firstSample, 1e-4f);
        EXPECT_NEAR(Vertex(3).x, c.firstSample, 1e-4f);
        EXPECT_FLOAT_EQ(Vertex(3).y, 5.0f);
        // One segment: the sample lies on the last one, so the ribbon ends there.
        EXPECT_EQ(m_ribbon->GetQuadCount(), 1u);
    }
}

TEST_F(WeaponTrailTriShapeTest, SamplesAdvanceByTheWalkedLengthAndEndAtTheLastPoint)
{
    // Ten segments of 10: samples at 10, 20, 40, 70 and the end, each pass counting the
    // segment it starts on again.
    Sweep({10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    ASSERT_EQ(m_ribbon->GetQuadCount(), 5u);
    EXPECT_EQ(Data().GetActiveTriangleCount(), 10u);
    EXPECT_EQ(Data().GetActiveVertexCount(), 12u);
    const float alongA[] = {0, 10, 10, 10, 20, 20, 40, 40, 70, 70, 100, 100};
    for (uint32_t i = 0; i < 12; ++i)
    {
        EXPECT_FLOAT_EQ(Vertex(i).x, alongA[i]) << i;
        // The first pair lies on path A, then A and B alternate.
        EXPECT_FLOAT_EQ(Vertex(i).y, i % 2 == 1 && i > 1 ? 5.0f : 0.0f) << i;
    }
    EXPECT_NEAR(Data().GetBound().GetCenter().x, 50.0f, 1e-3f);
}

TEST_F(WeaponTrailTriShapeTest, AStillNodeBesideAMovingOneKeepsItsSideAtItsPlace)
{
    // A pivot that never moves: its path has no length, and every sample on it is its place.
    WeaponTrailTriShape::SetMinimumMovement(1.0e9f);
    Begin(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(0.0f, 5.0f, 0.0f));
    for (const float x : {10.0f, 20.0f, 30.0f})
    {
        Place(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(x, 5.0f, 0.0f));
        ASSERT_TRUE(m_ribbon->Update(10));
    }
    ASSERT_EQ(m_ribbon->GetQuadCount(), 3u);
    const float alongB[] = {10.0f, 20.0f, 30.0f};
    for (uint32_t k = 1; k <= 3; ++k)
    {
        EXPECT_EQ(Vertex(2 * k), NiPoint3(0.0f, 0.0f, 0.0f)) << k;
        EXPECT_FLOAT_EQ(Vertex(2 * k + 1).x, alongB[k - 1]) << k;
    }
    for (uint32_t i = 0; i < 8; ++i)
    {
        EXPECT_TRUE(std::isfinite(Coordinate(0, i).x) && std::isfinite(Coordinate(1, i).x)) << i;
    }
}

TEST_F(WeaponTrailTriShapeTest, ALongPathsSamplesSpreadAsTheWalkedLengthGrows)
{
    // 2000 steps of one unit: every pass counts the segment it starts on once more, so the
    // samples drift ahead of the tenths by a unit more each pass and the path's end is reached
    // after 56 quads, within the ribbon's 95.
    // Longer than the automatic fade: without a fade time it never ends.
    m_definition.m_fFadeTime = 0.0f;
    std::vector<float> stops;
    for (int i = 1; i <= 2000; ++i)
    {
        stops.push_back(static_cast<float>(i));
    }
    Sweep(stops);
    EXPECT_EQ(m_ribbon->GetPointCount(), 2001u);
    EXPECT_EQ(m_ribbon->GetQuadCount(), 56u);
    EXPECT_EQ(Data().GetActiveTriangleCount(), 112u);
    EXPECT_EQ(Data().GetActiveVertexCount(), 114u);
    EXPECT_FLOAT_EQ(Vertex(2).x, 10.0f);
    EXPECT_FLOAT_EQ(Vertex(4).x, 20.0f);
    EXPECT_FLOAT_EQ(Vertex(6).x, 31.0f);
    EXPECT_FLOAT_EQ(Vertex(112).x, 2000.0f);
    EXPECT_FLOAT_EQ(Vertex(113).x, 2000.0f);
}

TEST_F(WeaponTrailTriShapeTest, PathsStopGrowingAtTheirCapacity)
{
    m_definition.m_fFadeTime = 0.0f;
    Sweep(std::vector<float>(3100, 0.0f));
    EXPECT_EQ(m_ribbon->GetPointCount(), WeaponTrailTriShape::kMaxPoints);
    EXPECT_EQ(m_ribbon->GetQuadCount(), 1u);
    EXPECT_TRUE(m_ribbon->IsActive());
}

TEST_F(WeaponTrailTriShapeTest, EachQuadIsSplitAlongItsShorterDiagonal)
{
    struct Case
    {
        float shift; // of path B ahead of path A
        uint16_t triangles[6];
    };
    // The second quad is vertices 2-5: A at 10, B at 10 + shift, A at 20, B at 20 + shift.
    const Case cases[] = {
        {-3.0f, {2, 3, 5, 4, 2, 5}}, // 2-5 is the shorter diagonal
        {3.0f, {2, 3, 4, 4, 3, 5}},  // 3-4 is
        {0.0f, {2, 3, 5, 4, 2, 5}},  // equal diagonals take 2-5
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shift);
        m_ribbon = new WeaponTrailTriShape;
        m_ribbon->SetDefinition(&m_definition);
        Sweep({10, 20}, c.shift);
        ASSERT_EQ(m_ribbon->GetQuadCount(), 2u);
        const uint16_t* const list = Data().GetTriList();
        for (uint32_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(list[6 + i], c.triangles[i]) << i;
        }
    }
}

TEST_F(WeaponTrailTriShapeTest, TheBaseTextureRunsFromTheNewestPairOverTheVisibleLength)
{
    Sweep({10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    // Newest pair first: u grows with the distance back along each side, over a length of 100.
    // The first pair lies on path A, so side B's last step runs from B at 10 to A at 10.
    const float uA[] = {1.0f, 0.9f, 0.8f, 0.6f, 0.3f, 0.0f};
    const float uB[] = {0.95f, 0.9f, 0.8f, 0.6f, 0.3f, 0.0f};
    for (uint32_t pair = 0; pair < 6; ++pair)
    {
        SCOPED_TRACE(pair);
        EXPECT_NEAR(Coordinate(0, 2 * pair).x, uA[pair], 1e-5f);
        EXPECT_FLOAT_EQ(Coordinate(0, 2 * pair).y, 1.0f);
        EXPECT_NEAR(Coordinate(0, 2 * pair + 1).x, uB[pair], 1e-5f);
        EXPECT_FLOAT_EQ(Coordinate(0, 2 * pair + 1).y, 0.0f);
        // The detail texture with factor 1 and no scroll follows the same fractions.
        EXPECT_NEAR(Coordinate(1, 2 * pair).x, uA[pair], 1e-5f);
        EXPECT_FLOAT_EQ(Coordinate(1, 2 * pair).y, 1.0f);
        EXPECT_FLOAT_EQ(Coordinate(1, 2 * pair + 1).y, 0.0f);
    }
    EXPECT_FLOAT_EQ(m_ribbon->GetVisibleLength(), 100.0f);

    // Over a length of 50 the fractions reach 1 and stay there.
    m_definition.m_fLength = 50.0f;
    ASSERT_TRUE(m_ribbon->Update(10));
    const float shortU[] = {1.0f, 1.0f, 1.0f, 1.0f, 0.6f, 0.0f};
    for (uint32_t pair = 0; pair < 6; ++pair)
    {
        EXPECT_NEAR(Coordinate(0, 2 * pair).x, shortU[pair], 1e-5f) << pair;
    }
}

TEST_F(WeaponTrailTriShapeTest, AFadeShrinksTheVisibleLengthToNothingWithinTheFadeTime)
{
    Sweep({10, 20});
    m_ribbon->SetFading(true);
    const float visible[] = {75.0f, 50.0f, 25.0f};
    for (const float expected : visible)
    {
        ASSERT_TRUE(m_ribbon->Update(50));
        EXPECT_NEAR(m_ribbon->GetVisibleLength(), expected, 1e-3f);
        EXPECT_TRUE(m_ribbon->IsActive());
    }
    EXPECT_TRUE(m_ribbon->Update(50));
    EXPECT_FALSE(m_ribbon->IsActive());
    EXPECT_TRUE(m_ribbon->GetAppCulled());

    // Cleared again before it ends: the full length returns.
    m_ribbon->Start(0.0f, 0);
    m_ribbon->AttachNodes(m_nodeA, m_nodeB);
    m_ribbon->SetFading(true);
    ASSERT_TRUE(m_ribbon->Update(100));
    m_ribbon->SetFading(false);
    ASSERT_TRUE(m_ribbon->Update(100));
    EXPECT_FLOAT_EQ(m_ribbon->GetVisibleLength(), 100.0f);
}

TEST_F(WeaponTrailTriShapeTest, ATrailFadesByItselfAfterFiveSeconds)
{
    struct Case
    {
        float fadeTime;
        bool activeAfter5100;
        float visibleAfter5100;
    };
    // The fade counts from the start, so a short fade has already run out.
    const Case cases[] = {
        {0.2f, false, 0.0f}, {5.0f, false, 0.0f}, {10.2f, true, 50.0f}, {0.0f, true, 100.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fadeTime);
        m_definition.m_fFadeTime = c.fadeTime;
        m_ribbon = new WeaponTrailTriShape;
        m_ribbon->SetDefinition(&m_definition);
        Begin(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(0.0f, 5.0f, 0.0f));
        for (int i = 0; i < 50; ++i)
        {
            ASSERT_TRUE(m_ribbon->Update(100));
        }
        EXPECT_FALSE(m_ribbon->IsFading());
        EXPECT_TRUE(m_ribbon->IsActive());
        ASSERT_TRUE(m_ribbon->Update(100));
        EXPECT_TRUE(m_ribbon->IsFading());
        EXPECT_EQ(m_ribbon->IsActive(), c.activeAfter5100);
        if (c.activeAfter5100)
        {
            EXPECT_NEAR(m_ribbon->GetVisibleLength(), c.visibleAfter5100, 1e-3f);
        }
    }
}

TEST_F(WeaponTrailTriShapeTest, DetailOffsetsScrollAndStayWithinPlusOrMinusOne)
{
    struct Case
    {
        float scrollU;
        float scrollV;
        uint32_t stepMs;
    };
    const Case cases[] = {{0.3f, -0.3f, 1000}, {0.99f, -0.99f, 1000}, {3.5f, -7.0f, 125}, {0.0f, 0.25f, 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scrollU);
        m_definition.m_fFadeTime = 0.0f;
        m_definition.m_kDetail.m_fScrollU = c.scrollU;
        m_definition.m_kDetail.m_fScrollV = c.scrollV;
        m_definition.m_kDetail.m_fFactorV = 2.0f;
        m_ribbon = new WeaponTrailTriShape;
        m_ribbon->SetDefinition(&m_definition);
        Begin(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(0.0f, 5.0f, 0.0f));
        float expectedU = 0.0f;
        for (int i = 0; i < 200; ++i)
        {
            ASSERT_TRUE(m_ribbon->Update(c.stepMs));
            expectedU += c.scrollU * static_cast<float>(c.stepMs) * 0.001f;
            expectedU -= std::trunc(expectedU);
            const float u = m_ribbon->GetDetailOffsetU();
            const float v = m_ribbon->GetDetailOffsetV();
            ASSERT_GT(u, -1.0f);
            ASSERT_LT(u, 1.0f);
            ASSERT_GT(v, -1.0f);
            ASSERT_LT(v, 1.0f);
            ASSERT_NEAR(u, expectedU, 1e-3f) << i;
            // The newest pair shows the offsets themselves, side A one factor further.
            ASSERT_FLOAT_EQ(Coordinate(1, 3).x, u);
            ASSERT_FLOAT_EQ(Coordinate(1, 3).y, v);
            ASSERT_FLOAT_EQ(Coordinate(1, 2).y, v + 2.0f);
        }
    }
}

TEST_F(WeaponTrailTriShapeTest, ACellSheetShowsItsCellsInTurn)
{
    struct Case
    {
        int rows;
        int columns;
        float rate;
        std::vector<uint32_t> cellEachSecond;
    };
    const Case cases[] = {
        // Changing every 4 s: 0, 1, 2, 3 and back to 0.
        {2, 2, 0.25f, {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0, 0}},
        {1, 3, 1.0f, {1, 2, 0, 1}},
        {1, 1, 5.0f, {0, 0, 0}},    // one cell: no sheet
        {2, 0, 1.0f, {0, 0, 0}},    // no columns: no sheet
        {2, 2, -1.0f, {0, 0, 0}},   // no rate: stays
        {3, 1, 1024.0f, {1, 2, 0}}, // 1024 cells a second: 1024 mod 3 = 1 per second
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns << " at " << c.rate);
        m_definition.m_fFadeTime = 0.0f;
        m_definition.m_kBase.m_iRows = c.rows;
        m_definition.m_kBase.m_iColumns = c.columns;
        m_definition.m_kBase.m_fFrameRate = c.rate;
        m_ribbon = new WeaponTrailTriShape;
        m_ribbon->SetDefinition(&m_definition);
        Begin(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(0.0f, 5.0f, 0.0f));
        const bool sheet = c.rows >= 1 && c.columns >= 1 && (c.rows > 1 || c.columns > 1);
        const float cellU = sheet ? 1.0f / static_cast<float>(c.columns) : 1.0f;
        const float cellV = sheet ? 1.0f / static_cast<float>(c.rows) : 1.0f;
        for (size_t second = 0; second < c.cellEachSecond.size(); ++second)
        {
            ASSERT_TRUE(m_ribbon->Update(1000));
            const uint32_t cell = c.cellEachSecond[second];
            ASSERT_EQ(m_ribbon->GetCellIndex(), cell) << second;
            const uint32_t column = sheet ? cell % static_cast<uint32_t>(c.columns) : 0;
            const uint32_t row = sheet ? cell / static_cast<uint32_t>(c.columns) : 0;
            // The newest pair: side B on the cell's top edge, side A on its bottom edge.
            EXPECT_FLOAT_EQ(Coordinate(0, 3).x, static_cast<float>(column) * cellU);
            EXPECT_FLOAT_EQ(Coordinate(0, 3).y, static_cast<float>(row) * cellV);
            EXPECT_FLOAT_EQ(Coordinate(0, 2).y, static_cast<float>(row + 1) * cellV);
        }
    }
}
TEST_F(WeaponTrailTriShapeTest, AnyCellRateFromAFileEndsTheUpdateOnASheetCell)
{
    // However many cells have passed, the update steps over them at once.
    m_definition.m_fFadeTime = 0.0f;
    m_definition.m_kBase.m_iRows = 2;
    m_definition.m_kBase.m_iColumns = 2;
    for (const float rate : {1.0e30f, 3.0e9f, std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(rate);
        m_definition.m_kBase.m_fFrameRate = rate;
        m_ribbon = new WeaponTrailTriShape;
        m_ribbon->SetDefinition(&m_definition);
        Begin(NiPoint3(0.0f, 0.0f, 0.0f), NiPoint3(0.0f, 5.0f, 0.0f));
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_TRUE(m_ribbon->Update(1000));
            EXPECT_LT(m_ribbon->GetCellIndex(), 4u);
        }
    }
}
} // namespace
