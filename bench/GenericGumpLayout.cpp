// Parsing and building a 500-command gump layout (text labels) beside creating the same windows
// straight from the templates with the same anchors, texts, sizes, colours and layers, in the same
// run. Goal: the gump within 1.5x of the direct work.
// Measured on 18 December 2026 (shared 8-core machine under load, pinned to one core, medians of 10
// repetitions with the two rows interleaved, CPU time, twelve runs of each build alternated): gump
// 1.34 ms (1.32-1.43) against 0.91 ms (0.89-0.95), 1.41x to 1.56x (median 1.47x); the build before
// the last changes 1.50x to 1.71x (median 1.56x) in the same runs. The goal is met at the median,
// with little room: one run in twelve still passed 1.5x. What is left of the gump's extra cost is
// mostly the labels' script tables (about a sixth of the gump's time: Lua's allocation and
// collection of one table per label), then the look-up of each item's name for an old window.
// Measured again later that day (load 6.6 to 7.3, pinned to three cores, rows interleaved, medians
// of ten, wall time, three runs): gump 1.06 to 1.09 ms against 0.68 to 0.70 ms, 1.55x to 1.60x.
// Not met on the busier host.
// Measured again (18 Dec 2026, load 11 to 12, pinned to three cores, rows interleaved, medians of
// ten, three runs): gump 0.99 to 1.07 ms against 0.65 to 0.68 ms, 1.58x, 1.53x and 1.54x. Not met
// on a busy machine. By instruction count (callgrind) the gump runs 1.37x the direct row's
// instructions; the time ratio is higher because its extra work is allocation and collection on
// memory the other builds share. Of the extra, about half is the labels' script tables, some 3,100
// instructions a label: the table made (about 700) and its share of Lua's collection (about 600),
// its three fields and its entry in Labels; the rest is each item's name with the look-up of an
// old window of that name (about 630), reading the command's numbers (about 500) and deleting the
// items (about 520). The windows made, their layout and their destruction cost the same as the
// direct row's.
#include "game_ui/gumps/GenericGump.h"
#include "script/ScriptVarSetters.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/ui/TemplateInterface.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnchor.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/InterfaceResources.h"
#include "ui/text/Label.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kCommands = 500;

constexpr const char* kTemplates = R"(<Interface><Windows>
  <Window name="GenericGumpTemplate" movable="true"><Size><AbsPoint x="0" y="0"/></Size></Window>
  <Label name="GenericGumpLabelResizeTemplate" autoresize="true" autoresizewidth="true" handleinput="false">
    <Size><AbsPoint x="0" y="0"/></Size>
  </Label>
</Windows></Interface>)";

struct GumpBench
{
    GumpBench()
    {
        CorvUi::GetDefinitionRegistry().Clear();
        resources = std::make_unique<CorvUi::InterfaceResources>();
        ui = std::make_unique<CorvUi::CorvelInterface>(working.Folder() / "logs",
                                                       [] { return CorvUi::UiWallTime{}; });
        StartTemplateInterface(*ui, bus, *resources, working.Folder(), kTemplates);
        SetScriptVarHost(ui->GetLuaHost());
        for (int i = 0; i < kCommands; ++i)
        {
            layout += "{text " + std::to_string(i % 40 * 10) + " " + std::to_string(i / 40 * 14) + " 0 " +
                      std::to_string(i) + "}";
            lines.push_back(u"Line " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
        }
    }
    ~GumpBench()
    {
        qm_gumps::CloseAllGenericGumps();
        SetScriptVarHost(nullptr);
        ui.reset();
        resources.reset();
        CorvUi::GetDefinitionRegistry().Clear();
    }

    ScopedWorkingFolder working;
    NullUiEventBus bus;
    std::unique_ptr<CorvUi::InterfaceResources> resources;
    std::unique_ptr<CorvUi::CorvelInterface> ui;
    std::string layout;
    std::vector<std::u16string> lines;
};

GumpBench& Bench()
{
    static GumpBench bench;
    return bench;
}

void BM_ParseGumpLayout(benchmark::State& state)
{
    GumpBench& bench = Bench();
    const std::vector<uint8_t> bytes(bench.layout.begin(), bench.layout.end());
    if (bench.ui->CreateWindowFromTemplate("Probe", "GenericGumpTemplate", "Root", false) == nullptr)
    {
        state.SkipWithError("the gump templates did not load");
        return;
    }
    for (auto _ : state)
    {
        qm_gumps::GenericGump* gump =
            qm_gumps::GenericGump::Open(10, 10, bytes, bench.lines, kCommands, 1, 77);
        benchmark::DoNotOptimize(gump);
        gump->Close();
        bench.ui->Update(0.0f);
    }
}
BENCHMARK(BM_ParseGumpLayout)->Unit(benchmark::kMillisecond);

void BM_CreateTheSameWindowsDirectly(benchmark::State& state)
{
    GumpBench& bench = Bench();
    int round = 0;
    for (auto _ : state)
    {
        const std::string name = "DirectGump" + std::to_string(round++);
        CorvUi::Window* window =
            bench.ui->CreateWindowFromTemplate(name, "GenericGumpTemplate", "Root", false);
        for (int i = 0; i < kCommands; ++i)
        {
            const std::string item = name + "Item" + std::to_string(i);
            auto* label = static_cast<CorvUi::Label*>(
                bench.ui->CreateWindowFromTemplate(item, "GenericGumpLabelResizeTemplate", name, true));
            label->ProcessAnchors();
            label->AddAnchor(CorvUi::WindowAnchor("topleft", "", "topleft", static_cast<float>(i % 40 * 10),
                                                  static_cast<float>(i / 40 * 14)));
            label->ProcessAnchors();
            label->SetText(bench.lines[static_cast<size_t>(i)]);
            label->SetDimensions(label->GetTextWidth() + 2.0f,
                                 static_cast<float>(label->GetLineCount()) * label->GetLineHeight());
            label->SetTextColor(0.0f, 0.0f, 0.0f, 1.0f);
            label->SetLayer(3);
            label->SetHandleInput(false);
        }
        window->ProcessLayout();
        bench.ui->DestroyWindow(window, true);
        bench.ui->Update(0.0f);
    }
}
BENCHMARK(BM_CreateTheSameWindowsDirectly)->Unit(benchmark::kMillisecond);
} // namespace
