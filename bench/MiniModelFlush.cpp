// The per-frame flush of the mini-models beside the same field writes made directly through the
// script host's setters, in the same run: 10,000 queued, registered pairs of an instanced model
// that writes three numbers each. Goal: the flush within 1.5x of the direct writes.
#include "game_ui/minimodels/CMiniModelType.h"
#include "game_ui/minimodels/MiniModelFields.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr uint32_t kPairs = 10000;
constexpr uint32_t kType = qm_minimodels::kModelWaypoint;

// An instanced model of three numbers per id.
class ThreeFieldModel final : public qm_minimodels::CMiniModelType
{
public:
    bool WriteData(uint32_t id) override
    {
        qm_minimodels::WriteUnsignedField(m_path, "Id", id);
        qm_minimodels::WriteSignedField(m_path, "Frame", frame);
        qm_minimodels::WriteUnsignedField(m_path, "Twice", id * 2);
        return true;
    }
    uint32_t GetEventId() const override { return 0x50017; }
    const char* GetName() const override { return "Waypoint"; }
    uint32_t GetTypeId() const override { return kType; }
    bool IsInstanced() const override { return true; }

    int32_t frame = 0;
};

struct BenchTable
{
    BenchTable()
    {
        host.OpenState();
        SetScriptVarHost(&host);
        qm_minimodels::CreateMiniModels();
        auto owned = std::make_unique<ThreeFieldModel>();
        model = owned.get();
        qm_minimodels::FindMiniModelTable()->ReplaceModel(std::move(owned));
        for (uint32_t id = 1; id <= kPairs; ++id)
            qm_minimodels::Register(*model, id);
    }
    ~BenchTable()
    {
        qm_minimodels::DestroyMiniModels();
        SetScriptVarHost(nullptr);
    }

    LuaScriptHost host;
    ThreeFieldModel* model = nullptr;
};

void BM_FlushQueuedPairs(benchmark::State& state)
{
    BenchTable bench;
    qm_minimodels::MiniModelTable* table = qm_minimodels::FindMiniModelTable();
    for (auto _ : state)
    {
        state.PauseTiming();
        ++bench.model->frame;
        for (uint32_t id = 1; id <= kPairs; ++id)
            qm_minimodels::QueueMiniModelUpdate(table, kType, id);
        state.ResumeTiming();
        qm_minimodels::FlushMiniModelUpdates(table);
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}

void BM_DirectSetterWrites(benchmark::State& state)
{
    BenchTable bench;
    LuaScriptHost& host = bench.host;
    LuaVariablePath base;
    host.MakeVariablePath(0, base, "WindowData.Waypoint");
    const uint32_t keys[3] = {host.GetNamePool().Intern("Id"), host.GetNamePool().Intern("Frame"),
                              host.GetNamePool().Intern("Twice")};
    int32_t frame = 0;
    for (auto _ : state)
    {
        ++frame;
        for (uint32_t id = 1; id <= kPairs; ++id)
        {
            LuaVariablePath path = base;
            path.AppendIndex(static_cast<int32_t>(id));
            const double values[3] = {static_cast<double>(id), static_cast<double>(frame),
                                      static_cast<double>(id * 2)};
            for (int field = 0; field < 3; ++field)
            {
                path.AppendName(keys[field]);
                host.SetNumber(path, values[field]);
                path.RemoveLast();
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}

BENCHMARK(BM_FlushQueuedPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectSetterWrites)->Unit(benchmark::kMillisecond);
} // namespace
