#include "tools/assetdb/zones/TerrainMesh.h"

#include "engine/core/NiTriShapeData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <tuple>
#include <vector>

namespace
{
using tessmor::TerrainMesh;

using GridHeightFn = std::function<float(uint32_t x, uint32_t y)>;

std::vector<float> MakeHeightGrid(uint32_t side, const GridHeightFn& height)
{
    std::vector<float> grid;
    grid.reserve(static_cast<size_t>(side) * side * 3);
    for (uint32_t y = 0; y < side; ++y)
    {
        for (uint32_t x = 0; x < side; ++x)
        {
            grid.push_back(static_cast<float>(x));
            grid.push_back(static_cast<float>(y));
            grid.push_back(height(x, y));
        }
    }
    return grid;
}

// Heights strictly below 0, so that no mesh vertex meets its skirt point.
GridHeightFn RoughGridHeights(uint32_t seed)
{
    auto rng = std::make_shared<std::mt19937>(seed);
    auto table = std::make_shared<std::map<std::pair<uint32_t, uint32_t>, float>>();
    return [rng, table](uint32_t x, uint32_t y)
    {
        auto [it, added] = table->try_emplace({x, y}, 0.0f);
        if (added)
            it->second = -1.0f - static_cast<float>((*rng)() % 6000) / 100.0f;
        return it->second;
    };
}

struct TerrainShapeView
{
    explicit TerrainShapeView(const NiTriShapePtr& shape)
    {
        auto* data = static_cast<NiTriShapeData*>(shape->GetModelData());
        vertexCount = data->GetVertexCount();
        vertices = data->GetVertices();
        triangleCount = data->GetTriangleCount();
        triangles = data->GetTriList();
    }

    const NiPoint3& Corner(uint32_t triangle, int corner) const
    {
        return vertices[triangles[triangle * 3 + corner]];
    }

    uint32_t vertexCount = 0;
    const NiPoint3* vertices = nullptr;
    uint32_t triangleCount = 0;
    const uint16_t* triangles = nullptr;
};

using ShapePoint = std::tuple<float, float, float>;

ShapePoint ShapePointKey(const NiPoint3& p)
{
    return {p.x, p.y, p.z};
}

// The shape has the counts the mesh reports, each active vertex counted once and every position
// used; its first triangles are mesh triangles on grid
// points, all turning the same way and covering the square once; every edge of mesh and skirt
// is met once in each direction (a crack or an overlap leaves an edge without its reverse), except
// the skirt's bottom edges at z = 0.
void ExpectWatertight(const TerrainMesh& mesh, const std::vector<float>& grid)
{
    const NiTriShapePtr shape = mesh.BuildShape();
    ASSERT_TRUE(shape != nullptr);
    const TerrainShapeView view(shape);
    ASSERT_EQ(view.vertexCount, mesh.ShapePositionCount());
    ASSERT_EQ(view.triangleCount, mesh.ShapeTriangleCount());
    const uint32_t n = mesh.Side();
    uint32_t active = 0;
    for (uint32_t y = 0; y < n; ++y)
    {
        for (uint32_t x = 0; x < n; ++x)
            active += mesh.VertexAt(x, y).state == 2;
    }
    ASSERT_EQ(mesh.ActiveVertices(), active);
    // Every position is a corner of some triangle: none is left over or unfilled.
    std::vector<bool> used(view.vertexCount, false);
    for (uint32_t i = 0; i < view.triangleCount * 3; ++i)
    {
        ASSERT_LT(view.triangles[i], view.vertexCount);
        used[view.triangles[i]] = true;
    }
    for (uint32_t i = 0; i < view.vertexCount; ++i)
        ASSERT_TRUE(used[i]) << "position " << i << " of " << view.vertexCount << " is unused";

    double area = 0.0;
    for (uint32_t t = 0; t < mesh.ActiveTriangles(); ++t)
    {
        for (int c = 0; c < 3; ++c)
        {
            const NiPoint3& p = view.Corner(t, c);
            ASSERT_EQ(p.x, std::floor(p.x));
            ASSERT_EQ(p.y, std::floor(p.y));
            const size_t index = static_cast<size_t>(p.x) + static_cast<size_t>(p.y) * n;
            ASSERT_EQ(p.z, grid[index * 3 + 2]) << "triangle " << t;
        }
        const NiPoint3& a = view.Corner(t, 0);
        const NiPoint3& b = view.Corner(t, 1);
        const NiPoint3& c = view.Corner(t, 2);
        const double cross =
            (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
        ASSERT_LT(cross, 0.0) << "triangle " << t << " turns the other way or is degenerate";
        area += -cross / 2.0;
    }
    EXPECT_EQ(area, double(n - 1) * double(n - 1));

    std::map<std::pair<ShapePoint, ShapePoint>, int> edges;
    for (uint32_t t = 0; t < view.triangleCount; ++t)
    {
        for (int c = 0; c < 3; ++c)
            ++edges[{ShapePointKey(view.Corner(t, c)), ShapePointKey(view.Corner(t, (c + 1) % 3))}];
    }
    for (const auto& [edge, count] : edges)
    {
        ASSERT_EQ(count, 1) << "an edge is used twice in one direction";
        const bool bottom = std::get<2>(edge.first) == 0.0f && std::get<2>(edge.second) == 0.0f;
        if (!bottom)
        {
            ASSERT_EQ(edges.count({edge.second, edge.first}), 1u)
                << "open edge (" << std::get<0>(edge.first) << "," << std::get<1>(edge.first) << ") -> ("
                << std::get<0>(edge.second) << "," << std::get<1>(edge.second) << ")";
        }
    }
}

class TerrainMeshTest : public ::testing::Test
{
};

TEST_F(TerrainMeshTest, TheDepthComesFromTheSide)
{
    const std::vector<std::pair<uint32_t, int>> cases{
        {0, 0},  {1, 0},    {2, 1},    {3, 3},     {4, 0},    {5, 5},    {16, 0},         {17, 9},
        {18, 0}, {257, 17}, {1024, 0}, {1025, 21}, {1026, 0}, {2049, 0}, {0x80000001u, 0}};
    for (const auto& [side, levels] : cases)
        EXPECT_EQ(TerrainMesh::LevelsForSide(side), levels) << "side " << side;
}

TEST_F(TerrainMeshTest, ARefusedSideRefinesAndBuildsNothing)
{
    for (const uint32_t side : {0u, 4u, 16u})
    {
        const std::vector<float> grid = MakeHeightGrid(side, [](uint32_t, uint32_t) { return -1.0f; });
        TerrainMesh mesh(grid.data(), side);
        EXPECT_FALSE(mesh.IsValid());
        mesh.Refine(100);
        EXPECT_EQ(mesh.ActiveTriangles(), 0u);
        EXPECT_TRUE(mesh.BuildShape() == nullptr);
    }
}

TEST_F(TerrainMeshTest, ANewMeshIsTwoTrianglesWithTheirSkirt)
{
    const uint32_t n = 17;
    const std::vector<float> grid =
        MakeHeightGrid(n, [](uint32_t x, uint32_t y) { return -1.0f - x - 2.0f * y; });
    const TerrainMesh mesh(grid.data(), n);
    ASSERT_TRUE(mesh.IsValid());
    EXPECT_EQ(mesh.ActiveVertices(), 4u);
    EXPECT_EQ(mesh.ActiveTriangles(), 2u);

    const NiTriShapePtr shape = mesh.BuildShape();
    ASSERT_TRUE(shape != nullptr);
    const TerrainShapeView view(shape);
    // The corners in grid order, then two skirt points per corner, side by side round the square.
    const std::vector<ShapePoint> positions{{0, 0, -1},  {16, 0, -17}, {0, 16, -33}, {16, 16, -49},
                                            {0, 0, 0},   {16, 0, 0},   {16, 0, 0},   {16, 16, 0},
                                            {16, 16, 0}, {0, 16, 0},   {0, 16, 0},   {0, 0, 0}};
    ASSERT_EQ(view.vertexCount, 12u);
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(ShapePointKey(view.vertices[i]), positions[i]) << "position " << i;
    const std::vector<uint16_t> triangles{0, 2, 1, 3, 1, 2, 5, 4, 0, 5,  0,  1, 7,  6, 1,
                                          7, 1, 3, 9, 8, 3, 9, 3, 2, 11, 10, 2, 11, 2, 0};
    ASSERT_EQ(view.triangleCount, 10u);
    EXPECT_EQ(std::vector<uint16_t>(view.triangles, view.triangles + 30), triangles);

    // The bound is the sphere round the box of the positions.
    const NiBound& bound = shape->GetModelData()->GetBound();
    EXPECT_FLOAT_EQ(bound.GetCenter().x, 8.0f);
    EXPECT_FLOAT_EQ(bound.GetCenter().y, 8.0f);
    EXPECT_FLOAT_EQ(bound.GetCenter().z, -24.5f);
    EXPECT_FLOAT_EQ(bound.GetRadius(), std::sqrt(8.0f * 8.0f + 8.0f * 8.0f + 24.5f * 24.5f));
}

TEST_F(TerrainMeshTest, TheSmallestSideHasNothingToRefine)
{
    const std::vector<float> grid = MakeHeightGrid(2, [](uint32_t, uint32_t) { return -3.0f; });
    TerrainMesh mesh(grid.data(), 2);
    mesh.Refine(1000);
    EXPECT_EQ(mesh.ActiveTriangles(), 2u);
    EXPECT_EQ(mesh.QueuedVertices(), 0);
    ExpectWatertight(mesh, grid);
}

struct SplitWeightCase
{
    float heightAt01;
    float heightAt21;
    uint32_t firstX; // the x of the vertex refined first
};

class TerrainMeshWeight : public ::testing::TestWithParam<SplitWeightCase>
{
};

// On a 3-side grid the border midpoints (0, 1) and (2, 1) each split one triangle whose children
// have no midpoints, so their errors are their own weights alone.
TEST_P(TerrainMeshWeight, AMidpointAboveItsHypotenuseIsRefinedFirst)
{
    const SplitWeightCase& c = GetParam();
    const std::vector<float> grid = MakeHeightGrid(3,
                                                   [&c](uint32_t x, uint32_t y)
                                                   {
                                                       if (x == 0 && y == 1)
                                                           return c.heightAt01;
                                                       if (x == 2 && y == 1)
                                                           return c.heightAt21;
                                                       return -10.0f;
                                                   });
    TerrainMesh mesh(grid.data(), 3);
    // 2 above the mean of its hypotenuse's ends weighs 3, 2 below it weighs 2.
    const float up = c.firstX == 0 ? mesh.VertexAt(0, 1).error : mesh.VertexAt(2, 1).error;
    const float down = c.firstX == 0 ? mesh.VertexAt(2, 1).error : mesh.VertexAt(0, 1).error;
    EXPECT_EQ(up, 9.0f);
    EXPECT_EQ(down, 4.0f);

    mesh.Refine(4); // the centre
    ASSERT_EQ(mesh.VertexAt(1, 1).state, 2);
    ASSERT_EQ(mesh.ActiveTriangles(), 4u);
    mesh.Refine(5);
    EXPECT_EQ(mesh.VertexAt(c.firstX, 1).state, 2);
    EXPECT_EQ(mesh.VertexAt(2 - c.firstX, 1).state, 1);
    mesh.Refine(6);
    EXPECT_EQ(mesh.VertexAt(2 - c.firstX, 1).state, 2);
    EXPECT_EQ(mesh.VertexAt(1, 0).state, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerrainMeshWeight,
                         ::testing::Values(SplitWeightCase{-8.0f, -12.0f, 0},
                                           SplitWeightCase{-12.0f, -8.0f, 2}));

// A root's link is the other root across the diagonal; any other triangle's link is a triangle of
// a coarser level, or none when its hypotenuse lies on the square's border. Down to the roots'
// grandchildren the link lies across the hypotenuse: the hypotenuse runs along one of its edges
// and the two lie on opposite sides of it. (Deeper links are handed down from a coarser level and
// need not touch the hypotenuse; nothing reads them.)
TEST_F(TerrainMeshTest, LinksReachAcrossTheHypotenuse)
{
    for (const uint32_t n : {3u, 5u, 17u})
    {
        const std::vector<float> grid = MakeHeightGrid(n, [](uint32_t, uint32_t) { return -1.0f; });
        const TerrainMesh mesh(grid.data(), n);
        const uint32_t perTree = mesh.NodeCount() / 2;
        const auto depth = [perTree](uint32_t k)
        {
            uint32_t local = (k >= perTree ? k - perTree : k) + 1;
            int d = 0;
            while (local > 1)
            {
                local /= 2;
                ++d;
            }
            return d;
        };
        const auto xy = [n](uint32_t v) { return std::pair<int64_t, int64_t>(v % n, v / n); };
        const auto cross = [&xy](uint32_t o, uint32_t a, uint32_t b)
        {
            const auto [ox, oy] = xy(o);
            const auto [ax, ay] = xy(a);
            const auto [bx, by] = xy(b);
            return (ax - ox) * (by - oy) - (ay - oy) * (bx - ox);
        };
        // Whether point v lies on the segment from p to q.
        const auto onSegment = [&xy, &cross](uint32_t p, uint32_t q, uint32_t v)
        {
            const auto [px, py] = xy(p);
            const auto [qx, qy] = xy(q);
            const auto [vx, vy] = xy(v);
            return cross(p, q, v) == 0 && std::min(px, qx) <= vx && vx <= std::max(px, qx) &&
                   std::min(py, qy) <= vy && vy <= std::max(py, qy);
        };
        const auto onBorder = [n](uint32_t a, uint32_t b)
        {
            const uint32_t ax = a % n, ay = a / n, bx = b % n, by = b / n;
            return (ax == bx && (ax == 0 || ax == n - 1)) || (ay == by && (ay == 0 || ay == n - 1));
        };
        EXPECT_EQ(mesh.NodeAt(0).link, perTree);
        EXPECT_EQ(mesh.NodeAt(perTree).link, 0u);
        for (uint32_t k = 0; k < mesh.NodeCount(); ++k)
        {
            if (k == 0 || k == perTree)
                continue;
            const TerrainMesh::Node& node = mesh.NodeAt(k);
            ASSERT_EQ(node.link == TerrainMesh::kNone, onBorder(node.corner1, node.corner2))
                << "side " << n << " node " << k;
            if (node.link == TerrainMesh::kNone)
                continue;
            const TerrainMesh::Node& other = mesh.NodeAt(node.link);
            ASSERT_LT(depth(node.link), depth(k)) << "side " << n << " node " << k;
            const uint32_t corners[3] = {other.apex, other.corner1, other.corner2};
            int edges = 0;
            uint32_t opposite = 0;
            for (int e = 0; e < 3; ++e)
            {
                const uint32_t p = corners[e];
                const uint32_t q = corners[(e + 1) % 3];
                if (onSegment(p, q, node.corner1) && onSegment(p, q, node.corner2))
                {
                    ++edges;
                    opposite = corners[(e + 2) % 3];
                }
            }
            if (depth(k) > 2)
                continue;
            ASSERT_EQ(edges, 1) << "side " << n << " node " << k;
            // The two triangles lie on opposite sides of the shared line.
            const int64_t mine = cross(node.corner1, node.corner2, node.apex);
            const int64_t theirs = cross(node.corner1, node.corner2, opposite);
            ASSERT_LT(mine * theirs, 0) << "side " << n << " node " << k;
        }
    }
}

struct HeightFieldCase
{
    const char* name;
    GridHeightFn height;
};

void PrintTo(const HeightFieldCase& c, std::ostream* os)
{
    *os << c.name;
}

class TerrainMeshCracks : public ::testing::TestWithParam<HeightFieldCase>
{
};

TEST_P(TerrainMeshCracks, NoCrackAfterEachRefinement)
{
    const uint32_t n = 17;
    const std::vector<float> grid = MakeHeightGrid(n, GetParam().height);
    TerrainMesh mesh(grid.data(), n);
    ExpectWatertight(mesh, grid);
    uint32_t steps = 0;
    while (mesh.QueuedVertices() > 0)
    {
        const uint32_t before = mesh.ActiveTriangles();
        mesh.Refine(before + 1);
        ASSERT_GT(mesh.ActiveTriangles(), before);
        ExpectWatertight(mesh, grid);
        if (HasFatalFailure())
        {
            ADD_FAILURE() << "after refinement " << steps;
            return;
        }
        ++steps;
    }
    // Refined to the end, the mesh uses every grid vertex: 2 (n - 1)^2 triangles.
    EXPECT_EQ(mesh.ActiveVertices(), n * n);
    EXPECT_EQ(mesh.ActiveTriangles(), 2 * (n - 1) * (n - 1));
    EXPECT_EQ(mesh.ShapePositionCount(), n * n + 4 * n);
    EXPECT_GT(steps, 100u);
}

INSTANTIATE_TEST_SUITE_P(
    Heights, TerrainMeshCracks,
    ::testing::Values(HeightFieldCase{"Rough", RoughGridHeights(7)},
                      HeightFieldCase{"Flat", [](uint32_t, uint32_t) { return -5.0f; }},
                      HeightFieldCase{"Spike", [](uint32_t x, uint32_t y)
                                      { return x == 11 && y == 3 ? -90.0f : -2.0f; }},
                      HeightFieldCase{"Ridge", [](uint32_t x, uint32_t y)
                                      { return -1.0f - std::fabs(float(x) - float(y)) * 3.0f; }}),
    [](const ::testing::TestParamInfo<HeightFieldCase>& info) { return info.param.name; });

TEST_F(TerrainMeshTest, RefinementStopsAtTheBudget)
{
    const uint32_t n = 33;
    const std::vector<float> grid = MakeHeightGrid(n, RoughGridHeights(11));
    TerrainMesh mesh(grid.data(), n);
    uint32_t previous = mesh.ActiveTriangles();
    for (const uint32_t budget : {10u, 50u, 51u, 300u})
    {
        mesh.Refine(budget);
        EXPECT_GE(mesh.ActiveTriangles(), budget);
        EXPECT_GT(mesh.ActiveTriangles(), previous);
        // One activation with its forced splits adds only a few triangles.
        EXPECT_LT(mesh.ActiveTriangles(), budget + 4 * mesh.Levels());
        previous = mesh.ActiveTriangles();
    }
    mesh.Refine(20);
    EXPECT_EQ(mesh.ActiveTriangles(), previous);
}

// Shape vertex numbers and triangle counts are 16 bits: refinement stops before either would
// pass 65535 (the triangles come first), and the shape stays whole.
TEST_F(TerrainMeshTest, RefinementStopsBeforeTheShapeOutgrowsSixteenBits)
{
    const uint32_t n = 257;
    const std::vector<float> grid = MakeHeightGrid(n, RoughGridHeights(3));
    TerrainMesh mesh(grid.data(), n);
    mesh.Refine(0xFFFFFFFFu);
    EXPECT_GT(mesh.QueuedVertices(), 0);
    EXPECT_LE(mesh.ShapeTriangleCount(), 65535u);
    EXPECT_GT(mesh.ShapeTriangleCount(), 65535u - 4 * mesh.Levels());
    EXPECT_LE(mesh.ShapePositionCount(), 65535u);
    const uint32_t triangles = mesh.ActiveTriangles();
    mesh.Refine(0xFFFFFFFFu);
    EXPECT_EQ(mesh.ActiveTriangles(), triangles);
    ExpectWatertight(mesh, grid);
}
} // namespace
