// Loading a generated scene of 10,000 nodes from memory, against a plain copy of the same bytes;
// reports bytes and objects per second.
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kNodeCount = 10000;

struct Scene
{
    Scene()
    {
        NiInit(nullptr);
        // A tree of fan-out 10, each node named.
        std::vector<NiNode*> nodes;
        NiNodePtr root = new NiNode;
        root->SetName("Root");
        nodes.push_back(root);
        for (uint32_t i = 1; i < kNodeCount; ++i)
        {
            NiNode* node = new NiNode;
            node->SetName(("Node" + std::to_string(i)).c_str());
            node->SetTranslate(NiPoint3(static_cast<float>(i), 0.0f, 1.0f));
            nodes[(i - 1) / 10]->AttachChild(node);
            nodes.push_back(node);
        }
        NiStream writer;
        writer.InsertObject(root);
        char* buffer = nullptr;
        uint32_t size = 0;
        if (writer.Save(buffer, size))
        {
            bytes.assign(buffer, buffer + size);
        }
        NiFree(buffer);
    }
    std::vector<char> bytes;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_NifLoadFromMemory(benchmark::State& state)
{
    const std::vector<char>& bytes = GetScene().bytes;
    for (auto _ : state)
    {
        NiStream stream;
        const bool loaded = stream.Load(bytes.data(), static_cast<uint32_t>(bytes.size()));
        benchmark::DoNotOptimize(loaded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["objects/s"] =
        benchmark::Counter(static_cast<double>(kNodeCount), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NifLoadFromMemory)->Unit(benchmark::kMillisecond);

void BM_PlainCopyOfTheSameBytes(benchmark::State& state)
{
    const std::vector<char>& bytes = GetScene().bytes;
    std::vector<char> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PlainCopyOfTheSameBytes)->Unit(benchmark::kMillisecond);
} // namespace
