// The asset database's back-index priority queue against std::priority_queue: 1,000,000 pushes
// and pops with the same priorities on both, plus 1,000,000 priority updates on the back-index
// queue alone, in the same run. The goal is within 1.5x of the standard queue.
#include "tools/assetdb/zones/PriorityQueue.h"

#include <benchmark/benchmark.h>

#include <queue>
#include <random>
#include <vector>

namespace
{
constexpr int kElements = 1000000;

struct Element
{
    float priority = 0.0f;
    int32_t position = -1;
};

struct Run
{
    Run()
    {
        std::mt19937 rng(1215);
        std::uniform_real_distribution<float> priority(0.0f, 1000.0f);
        std::uniform_int_distribution<int> pick(0, kElements - 1);
        for (int i = 0; i < kElements; ++i)
        {
            pushed.push_back(priority(rng));
            updated.push_back(priority(rng));
            updateOrder.push_back(pick(rng));
        }
    }

    void Reset(std::vector<Element>& elements) const
    {
        elements.resize(kElements);
        for (int i = 0; i < kElements; ++i)
            elements[i] = Element{pushed[i], -1};
    }

    std::vector<float> pushed;
    std::vector<float> updated;
    std::vector<int> updateOrder;
};

const Run& Shared()
{
    static const Run run;
    return run;
}

struct ByPriority
{
    bool operator()(const Element* a, const Element* b) const { return b->priority > a->priority; }
};

// Pushes every element, re-sorts each once after a priority change when `withUpdates`, then pops.
void BackIndexQueueRun(benchmark::State& state, bool withUpdates)
{
    const Run& run = Shared();
    std::vector<Element> elements;
    for (auto _ : state)
    {
        state.PauseTiming();
        run.Reset(elements);
        state.ResumeTiming();
        tessmor::PriorityQueue<Element> queue;
        for (Element& e : elements)
            queue.Push(&e);
        for (int i = 0; withUpdates && i < kElements; ++i)
        {
            Element& e = elements[run.updateOrder[i]];
            e.priority = run.updated[i];
            queue.Update(e.position);
        }
        float sum = 0.0f;
        while (!queue.Empty())
        {
            Element* top = queue.Top();
            sum += top->priority;
            queue.Remove(top);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kElements * (withUpdates ? 3 : 2));
}

void BM_BackIndexQueuePushPop(benchmark::State& state)
{
    BackIndexQueueRun(state, false);
}
BENCHMARK(BM_BackIndexQueuePushPop)->Unit(benchmark::kMillisecond);

void BM_BackIndexQueuePushUpdatePop(benchmark::State& state)
{
    BackIndexQueueRun(state, true);
}
BENCHMARK(BM_BackIndexQueuePushUpdatePop)->Unit(benchmark::kMillisecond);

void BM_StdPriorityQueuePushPop(benchmark::State& state)
{
    const Run& run = Shared();
    std::vector<Element> elements;
    for (auto _ : state)
    {
        state.PauseTiming();
        run.Reset(elements);
        state.ResumeTiming();
        std::priority_queue<Element*, std::vector<Element*>, ByPriority> queue;
        for (Element& e : elements)
            queue.push(&e);
        float sum = 0.0f;
        while (!queue.empty())
        {
            sum += queue.top()->priority;
            queue.pop();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kElements * 2);
}
BENCHMARK(BM_StdPriorityQueuePushPop)->Unit(benchmark::kMillisecond);
} // namespace
