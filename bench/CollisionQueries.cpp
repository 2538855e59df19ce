// Collision queries: swept box-box test throughput beside a plain overlap test of two boxes at
// rest, and a box-tree contact query over 50,000 triangles against the brute-force loop over the
// same triangles (goal: the tree at least 20x faster; the tree row reports the ratio as
// "speedup", against the median of five brute-force runs made just before it). Queries allocate
// nothing: "allocs_per_query" counts the timing thread's operator new calls in the timed loop.
//
// Measured (Dec 2026): the tree 20.3x faster than brute force before (13.9 to 26.2 by round),
// 26.4x after (23.6 to 28.2); the tree query 583 to 352 us, the brute force 12.3 to 9.4 ms
// (it runs the same box test), the swept box test 181 to 88 ns. The box test now makes the
// rotation between the two frames and its absolute values once per pair, as separating-axis tests
// do, instead of projecting both boxes on each cross-product axis; callgrind gives 4.70 million
// instructions per tree query before, 3.11 million with the 15 axes alone changed.
// How measured: each row pinned to one core (taskset), the old and the new binary alternated in
// one run, several rounds of three repetitions, medians of CPU time, the ratio taken within each
// round; seven other builds ran on the 8-core machine (load 13 to 21), so single rounds move by
// a fifth or more and only the medians are quoted.
//
// Box checks per query (Dec 2026): the tree query makes 2,399; 1,140 find the boxes apart and
// 1,259 find them meeting, 1,102 of those an inner floor node against the patch's top box. The
// build splits each range on the first axis the eigen-solver gives, which on this floor is
// mostly the shorter horizontal one, so inner nodes become strips one cell wide and up to about
// 38 long, and many strips cross the patch; their boxes are as tight as the build makes them.
// The descents now check world axes first (1,072 of the 1,140 apart pairs end there) and take a
// pair as meeting when one box's centre path runs through the other (461 of the 1,259), so the
// full moving box test runs 866 times instead of 2,399, with the same answers. Pinned to one
// core, old and new binaries alternated over four rounds of three repetitions at load 16 to 18:
// the tree query 156 to 147 us (median), the ratio to brute force 20.4x to 22.1x.
#include "engine/collision/NiMovingPrimitives.h"
#include "engine/collision/NiOBBTree.h"
#include "engine/core/NiInit.h"

#include "bench/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
struct Mesh
{
    std::vector<NiPoint3> model;
    std::vector<NiPoint3> world;
    std::vector<uint16_t> triangles;

    Mesh(int n, float size, const NiPoint3& offset)
    {
        for (int y = 0; y <= n; ++y)
        {
            for (int x = 0; x <= n; ++x)
            {
                model.emplace_back(offset.x + x * size, offset.y + y * size,
                                   offset.z + 0.05f * static_cast<float>((x * 7 + y * 13) % 11));
            }
        }
        world = model;
        for (int y = 0; y < n; ++y)
        {
            for (int x = 0; x < n; ++x)
            {
                const auto a = static_cast<uint16_t>(y * (n + 1) + x);
                const auto b = static_cast<uint16_t>(a + 1);
                const auto c = static_cast<uint16_t>(a + n + 1);
                const auto d = static_cast<uint16_t>(c + 1);
                triangles.insert(triangles.end(), {a, b, c, c, b, d});
            }
        }
    }
    uint32_t Count() const { return static_cast<uint32_t>(triangles.size() / 3); }
};

NiBox AxisBox(const NiPoint3& center)
{
    NiBox box;
    box.m_kCenter = center;
    return box;
}

// The swept rows' second box, turned about z, beside the first at the origin.
NiBox TurnedBox()
{
    NiBox b = AxisBox(NiPoint3(5, 0.5f, 0.25f));
    b.m_akAxis[0] = NiPoint3(0.8f, 0.6f, 0.0f);
    b.m_akAxis[1] = NiPoint3(-0.6f, 0.8f, 0.0f);
    return b;
}

void BM_BoxBoxSweptTest(benchmark::State& state)
{
    const NiBox a = AxisBox(NiPoint3(0, 0, 0));
    const NiBox b = TurnedBox();
    const NiPoint3 vb(-1.0f, 0.1f, 0.0f);
    float time = 1.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(NiMovingPrimitives::TestMovingBoxes(a, NiPoint3::ZERO, b, vb, time));
        time = time < 4.0f ? time + 0.5f : 1.0f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoxBoxSweptTest);

// The swept test's peer: a plain separating-axis overlap test of the same two boxes at rest (the
// 15 axes from the rotation between the frames), written as textbooks give it; the swept test
// adds a second projection per axis and the six axes across the motion.
bool PlainBoxesOverlap(const NiBox& a, const NiBox& b)
{
    const NiPoint3 d = b.m_kCenter - a.m_kCenter;
    float r[3][3];
    float abs[3][3];
    float t[3];
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            r[i][j] = a.m_akAxis[i] * b.m_akAxis[j];
            abs[i][j] = std::fabs(r[i][j]);
        }
        t[i] = a.m_akAxis[i] * d;
    }
    const float* ea = a.m_afExtent;
    const float* eb = b.m_afExtent;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(t[i]) > ea[i] + eb[0] * abs[i][0] + eb[1] * abs[i][1] + eb[2] * abs[i][2])
            return false;
    }
    for (int j = 0; j < 3; ++j)
    {
        const float s = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(s) > eb[j] + ea[0] * abs[0][j] + ea[1] * abs[1][j] + ea[2] * abs[2][j])
            return false;
    }
    for (int i = 0; i < 3; ++i)
    {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j)
        {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float s = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(s) >
                ea[i1] * abs[i2][j] + ea[i2] * abs[i1][j] + eb[j1] * abs[i][j2] + eb[j2] * abs[i][j1])
                return false;
        }
    }
    return true;
}

void BM_PlainBoxOverlapAtRest(benchmark::State& state)
{
    const NiBox a = AxisBox(NiPoint3(0, 0, 0));
    NiBox b = TurnedBox();
    // The swept row's boxes where its motion has brought them over the same times.
    float time = 1.0f;
    for (auto _ : state)
    {
        b.m_kCenter = NiPoint3(5.0f - time, 0.5f + 0.1f * time, 0.25f);
        benchmark::DoNotOptimize(PlainBoxesOverlap(a, b));
        time = time < 4.0f ? time + 0.5f : 1.0f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainBoxOverlapAtRest);

struct Scene
{
    Mesh floor{158, 1.0f, NiPoint3(0, 0, 0)};
    Mesh patch{2, 0.8f, NiPoint3(70.3f, 60.7f, 0.4f)};
    NiOBBTreeRoot floorTree{floor.Count(), floor.triangles.data(), floor.model.data(), floor.world.data(), 1};
    NiOBBTreeRoot patchTree{patch.Count(), patch.triangles.data(), patch.model.data(), patch.world.data(), 1};
    std::vector<std::unique_ptr<NiOBBTreeLeaf>> floorLeaves;
    std::vector<std::unique_ptr<NiOBBTreeLeaf>> patchLeaves;

    Scene()
    {
        floorTree.SetTime(1.0f);
        patchTree.SetTime(1.0f);
        patchTree.SetVelocity(NiPoint3(0.2f, 0.1f, -1.0f));
        for (uint32_t i = 0; i < floor.Count(); ++i)
        {
            floorLeaves.emplace_back(new NiOBBTreeLeaf(i, &floorTree, floor.triangles.data(),
                                                       floor.model.data(), floor.world.data()));
        }
        for (uint32_t j = 0; j < patch.Count(); ++j)
        {
            patchLeaves.emplace_back(new NiOBBTreeLeaf(j, &patchTree, patch.triangles.data(),
                                                       patch.model.data(), patch.world.data()));
        }
    }

    int TreeQuery()
    {
        bool found = false;
        floorTree.FindCollisions(&patchTree, nullptr, nullptr, nullptr, nullptr, -1, -1, found);
        return found ? 1 : 0;
    }

    int BruteForce()
    {
        int contacts = 0;
        for (const auto& a : floorLeaves)
        {
            for (const auto& b : patchLeaves)
            {
                float time = 0.0f;
                NiPoint3 point;
                if (NiMovingPrimitives::TestMovingBoxes(a->GetWorldBox(), floorTree.GetVelocity(),
                                                        b->GetWorldBox(), patchTree.GetVelocity(), 1.0f) &&
                    FindSweptEdgeContact(*b, *a, time, point))
                {
                    ++contacts;
                }
            }
        }
        return contacts;
    }
};

Scene& SharedScene()
{
    static const bool started = (NiInit(nullptr), true);
    (void)started;
    static Scene scene;
    return scene;
}

void BM_TreeQuery50k(benchmark::State& state)
{
    Scene& scene = SharedScene();
    // The brute-force loop timed in the same run, for the ratio: the median of five runs, as one
    // run alone moves with the machine's load.
    std::vector<double> bruteRuns;
    for (int run = 0; run < 5; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scene.BruteForce());
        bruteRuns.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(bruteRuns.begin(), bruteRuns.begin() + 2, bruteRuns.end());
    const double brute = bruteRuns[2];
    double tree = 0.0;
    const uint64_t allocationsBefore = benchalloc::ThreadAllocations();
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scene.TreeQuery());
        tree += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    const uint64_t allocations = benchalloc::ThreadAllocations() - allocationsBefore;
    state.counters["triangles"] = scene.floor.Count();
    state.counters["speedup"] = brute / (tree / static_cast<double>(state.iterations()));
    state.counters["allocs_per_query"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TreeQuery50k)->Unit(benchmark::kMicrosecond);

void BM_BruteForceQuery50k(benchmark::State& state)
{
    Scene& scene = SharedScene();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scene.BruteForce());
    }
}
BENCHMARK(BM_BruteForceQuery50k)->Unit(benchmark::kMillisecond);
} // namespace
