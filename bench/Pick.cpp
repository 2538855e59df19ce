// One pick through a scene of 1,000 objects (ten groups of a hundred) holding 100,000 triangles,
// against a plain loop over the same triangles, already in world space, with the same
// ray/triangle test. Engine allocations are counted through a counting allocator: after the
// first pick there must be none.
#include "engine/collision/NiPick.h"
#include "engine/core/NiDefaultAllocator.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTriShape.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kGroups = 10;
constexpr int kObjectsPerGroup = 100;
constexpr int kGrid = 5; // 5 x 5 cells of 4 triangles: 100 triangles per object

class CountingAllocator : public NiAllocator
{
public:
    void* Allocate(size_t& size, size_t& alignment, NiMemEventType event, bool accurate, const char* file,
                   int line, const char* function) override
    {
        ++m_count;
        return m_inner.Allocate(size, alignment, event, accurate, file, line, function);
    }
    void Deallocate(void* memory, NiMemEventType event, size_t size) override
    {
        m_inner.Deallocate(memory, event, size);
    }
    void* Reallocate(void* memory, size_t& size, size_t& alignment, NiMemEventType event, bool accurate,
                     size_t oldSize, const char* file, int line, const char* function) override
    {
        ++m_count;
        return m_inner.Reallocate(memory, size, alignment, event, accurate, oldSize, file, line, function);
    }
    bool TrackAllocate(const void* memory, size_t size, NiMemEventType event, const char* file, int line,
                       const char* function) override
    {
        return m_inner.TrackAllocate(memory, size, event, file, line, function);
    }
    bool TrackDeallocate(const void* memory, NiMemEventType event) override
    {
        return m_inner.TrackDeallocate(memory, event);
    }
    void Initialize() override { m_inner.Initialize(); }
    void Shutdown() override { m_inner.Shutdown(); }
    bool VerifyAddress(const void* memory) override { return m_inner.VerifyAddress(memory); }

    uint64_t m_count = 0;

private:
    NiDefaultAllocator m_inner;
};

CountingAllocator g_allocator;

template <class T> T* EngineCopy(const std::vector<T>& values)
{
    T* array = static_cast<T*>(NiMalloc(sizeof(T) * values.size()));
    std::memcpy(static_cast<void*>(array), values.data(), sizeof(T) * values.size());
    return array;
}

// A bumpy 1 x 1 patch of 100 triangles facing up, with texture coordinates.
NiTriShape* MakePatch()
{
    std::vector<NiPoint3> positions;
    std::vector<NiPoint2> uvs;
    for (int y = 0; y <= kGrid; ++y)
    {
        for (int x = 0; x <= kGrid; ++x)
        {
            positions.emplace_back(x / float(kGrid), y / float(kGrid), 0.05f * float((x * 7 + y * 3) % 5));
            uvs.emplace_back(x / float(kGrid), y / float(kGrid));
        }
    }
    // Each cell is split into four triangles around a centre-like fan of its corners.
    std::vector<uint16_t> list;
    for (int y = 0; y < kGrid; ++y)
    {
        for (int x = 0; x < kGrid; ++x)
        {
            const uint16_t a = static_cast<uint16_t>(y * (kGrid + 1) + x);
            const uint16_t b = static_cast<uint16_t>(a + 1);
            const uint16_t c = static_cast<uint16_t>(a + kGrid + 1);
            const uint16_t d = static_cast<uint16_t>(c + 1);
            const uint16_t cell[] = {a, b, d, a, d, c, a, b, c, b, d, c};
            list.insert(list.end(), cell, cell + 12);
        }
    }
    const uint16_t triangles = static_cast<uint16_t>(list.size() / 3);
    return new NiTriShape(static_cast<uint16_t>(positions.size()), EngineCopy(positions), nullptr, nullptr,
                          EngineCopy(uvs), 1, 0, triangles, EngineCopy(list));
}

struct Scene
{
    NiNodePtr m_spRoot;
    std::vector<NiPoint3> m_kWorldTriangles; // three corners per triangle
    uint32_t m_uiTriangles = 0;
};

Scene BuildScene()
{
    Scene scene;
    scene.m_spRoot = new NiNode;
    std::vector<NiTriShape*> shapes;
    for (int g = 0; g < kGroups; ++g)
    {
        NiNode* group = new NiNode;
        group->SetTranslate(NiPoint3(float(g % 5) * 12.0f, float(g / 5) * 25.0f, 0.0f));
        for (int i = 0; i < kObjectsPerGroup; ++i)
        {
            NiTriShape* patch = MakePatch();
            patch->SetTranslate(NiPoint3(float(i % 10) * 1.2f, float(i / 10) * 2.4f, 0.0f));
            group->AttachChild(patch);
            shapes.push_back(patch);
        }
        scene.m_spRoot->AttachChild(group);
    }
    scene.m_spRoot->Update(0.0f);
    for (NiTriShape* shape : shapes)
    {
        NiTriBasedGeomData* data = static_cast<NiTriBasedGeomData*>(shape->GetModelData());
        for (uint16_t t = 0; t < data->GetTriangleCount(); ++t)
        {
            uint16_t i[3];
            data->GetTriangleIndices(t, i[0], i[1], i[2]);
            for (uint16_t k : i)
            {
                scene.m_kWorldTriangles.push_back(shape->GetWorldTransform() * data->GetVertices()[k]);
            }
            ++scene.m_uiTriangles;
        }
    }
    return scene;
}

const NiPoint3 kStart(25.5f, 27.9f, 10.0f); // over an object of the eighth group
const NiPoint3 kDirection(0.02f, 0.01f, -1.0f);

void StartEngine()
{
    static NiInitOptions options(&g_allocator, false);
    static const bool started = (NiInit(&options), true);
    (void)started;
}

void BM_PickThroughScene(benchmark::State& state)
{
    StartEngine();
    Scene scene = BuildScene();
    NiPick pick;
    pick.SetPickRoot(scene.m_spRoot);
    pick.m_bSkipAppCulled = true;
    pick.m_bWantTexCoord = true;
    pick.PickObjects(kStart, kDirection);
    const uint64_t before = g_allocator.m_count;
    uint32_t hits = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pick.PickObjects(kStart, kDirection));
        hits = pick.GetHitArray().GetUsed();
    }
    state.counters["allocations_after_first_pick"] = double(g_allocator.m_count - before);
    state.counters["hits"] = hits;
    state.counters["triangles"] = scene.m_uiTriangles;
}
BENCHMARK(BM_PickThroughScene);

void BM_PlainTriangleLoop(benchmark::State& state)
{
    StartEngine();
    Scene scene = BuildScene();
    uint32_t hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        const NiPoint3* corners = scene.m_kWorldTriangles.data();
        for (uint32_t t = 0; t < scene.m_uiTriangles; ++t, corners += 3)
        {
            NiPoint3 point;
            float distance = 0.0f;
            float u = 0.0f;
            float v = 0.0f;
            if (NiPick::IntersectTriangle(corners[0], corners[1], corners[2], kStart, kDirection, true, point,
                                          distance, u, v))
            {
                ++hits;
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.counters["triangles"] = scene.m_uiTriangles;
}
BENCHMARK(BM_PlainTriangleLoop);
} // namespace
