// The per-frame placement of 100 windows attached to world objects beside the same projections,
// window look-ups by name (the windows are found by name each frame) and moves made directly, in
// the same run. Goal: the placement within 1.3x of the direct work.
#include "game_ui/interface/AttachedWindows.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/InterfaceServices.h"
#include "ui/core/Window.h"
#include "ui/definitions/WindowDef.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWindows = 100;

class PlainWindowFactory final : public CorvUi::IUiWindowFactory
{
public:
    std::unique_ptr<CorvUi::Window> CreateTopLevelWindow(std::string_view name,
                                                         const CorvUi::WindowCreationInfo& info) override
    {
        auto def = std::make_shared<CorvUi::WindowDef>();
        def->name = std::string(name);
        def->size = std::make_shared<CorvUi::SizeDef>();
        def->size->absPoint = std::make_shared<CorvUi::AbsPointDef>();
        def->size->absPoint->x.Set(40);
        def->size->absPoint->y.Set(20);
        defs.push_back(def);
        return CorvUi::MakeWindow<CorvUi::Window>(*def, info);
    }
    std::unique_ptr<CorvUi::Window> CreateWindowFromTemplate(std::string_view, std::string_view,
                                                             const CorvUi::WindowCreationInfo&) override
    {
        return nullptr;
    }
    bool LoadResources(std::string_view, std::string_view, std::string_view) override { return true; }
    bool LoadStringTable(std::string_view, std::string_view, std::string_view, std::string_view,
                         std::string_view) override
    {
        return true;
    }
    void ReloadStringTables() override {}
    void Clear() override {}
    std::vector<std::shared_ptr<CorvUi::WindowDef>> defs;
};

// Objects 1 to 100 on a line; the projection scales by 10 and everything is inside.
class LineWorld final : public qm_interface::IAttachedWindowWorld
{
public:
    bool FindAnchorPoint(uint64_t id, NiPoint3& point, bool& mobile) override
    {
        point = NiPoint3(static_cast<float>(id) + shift, 20.0f, 0.0f);
        mobile = false;
        return true;
    }
    bool WorldToScreen(const NiPoint3& point, int32_t& x, int32_t& y) override
    {
        x = static_cast<int32_t>(point.x * 10.0f);
        y = static_cast<int32_t>(point.y * 10.0f);
        return true;
    }
    void ClearOverheadPoint(uint64_t) override {}
    float shift = 0.0f;
};

struct AttachedBench
{
    AttachedBench()
    {
        CorvUi::InterfaceServices services;
        services.windowFactory = &factory;
        ui.Initialize(services);
        ui.SetScreenSize(1920.0f, 1080.0f);
        ServiceSlot<qm_interface::IAttachedWindowWorld>::Install(&world);
        for (int i = 1; i <= kWindows; ++i)
        {
            const std::string name = "Attached" + std::to_string(i);
            windows.push_back(ui.CreateWindow(name.c_str(), true));
            names.push_back(name);
            qm_interface::AttachWorldObjectWindow(static_cast<uint64_t>(i), name);
        }
    }
    ~AttachedBench()
    {
        qm_interface::ClearAttachedWindows();
        ServiceSlot<qm_interface::IAttachedWindowWorld>::Install(nullptr);
    }
    PlainWindowFactory factory;
    CorvUi::CorvelInterface ui;
    LineWorld world;
    std::vector<CorvUi::Window*> windows;
    std::vector<std::string> names;
};

void BM_AttachedWindowPlacement(benchmark::State& state)
{
    AttachedBench bench;
    for (auto _ : state)
    {
        bench.world.shift = bench.world.shift > 50.0f ? 0.0f : bench.world.shift + 0.5f;
        qm_interface::UpdateAttachedWindows();
    }
    state.SetItemsProcessed(state.iterations() * kWindows);
}

void BM_DirectProjectionAndMove(benchmark::State& state)
{
    AttachedBench bench;
    for (auto _ : state)
    {
        bench.world.shift = bench.world.shift > 50.0f ? 0.0f : bench.world.shift + 0.5f;
        for (int i = 1; i <= kWindows; ++i)
        {
            NiPoint3 point;
            bool mobile = false;
            bench.world.FindAnchorPoint(static_cast<uint64_t>(i), point, mobile);
            int32_t x = 0;
            int32_t y = 0;
            const bool inside = bench.world.WorldToScreen(point, x, y);
            CorvUi::Window* window = bench.ui.FindWindow(bench.names[static_cast<size_t>(i - 1)]);
            window->SetShowing(inside);
            window->SetOffsetFromParent(
                std::trunc(static_cast<float>(x) - window->GetScaledWidth() * 0.5f),
                std::trunc(static_cast<float>(y) - window->GetScaledHeight() - window->GetScale() * 10.0f));
        }
        benchmark::DoNotOptimize(bench.windows.data());
    }
    state.SetItemsProcessed(state.iterations() * kWindows);
}

BENCHMARK(BM_AttachedWindowPlacement);
BENCHMARK(BM_DirectProjectionAndMove);
} // namespace
