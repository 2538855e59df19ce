// A list box refreshing 50 visible rows of 4 columns from a 10,000-entry Lua table, against
// writing the same texts into the same labels directly: by a script (LabelSetText with texts it
// made beforehand, the way a script fills rows without a list box) and, for scale, from C++
// (Label::SetText with ready texts, no table read at all). Goal: the refresh within 1.5x of the
// script's direct writes, same run.
#include "script/LuaData.h"
#include "script/LuaScriptHost.h"
#include "tests/support/AssetTestData.h"
#include "ui/core/CorvelInterface.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/InterfaceResources.h"
#include "ui/text/Label.h"
#include "ui/widgets/ListBox.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace
{
constexpr int kRows = 50;
constexpr int kEntries = 10000;
constexpr std::array<const char*, 4> kColumns = {"Name", "Value", "Count", "Note"};

std::string SizeText(int width, int height)
{
    return "<Size><AbsPoint x=\"" + std::to_string(width) + "\" y=\"" + std::to_string(height) +
           "\"/></Size>";
}

// A running interface with the list "Big" built and its table filled.
class ListBench
{
public:
    ListBench()
    {
        CorvUi::GetDefinitionRegistry().Clear();
        m_resources = std::make_unique<CorvUi::InterfaceResources>();
        m_ui = std::make_unique<CorvUi::CorvelInterface>(m_working.Folder().Path() + "/logs",
                                                         [] { return CorvUi::UiWallTime{}; });
        CorvUi::InterfaceServices services;
        m_resources->Install(services);
        services.readFile = [](const std::string&, std::string&) { return false; };
        if (!m_ui->Initialize(services))
            return;
        m_ui->SetScreenSize(1024.0f, 768.0f);
        std::string row = "<Window name=\"RowT\">" + SizeText(400, 12) + "<Windows>";
        for (const char* column : kColumns)
            row += std::string("<Label name=\"$parent") + column + "\">" + SizeText(100, 12) + "</Label>";
        row += "</Windows></Window>";
        const std::string list = "<ListBox name=\"Big\" rowdef=\"RowT\" visiblerows=\"" +
                                 std::to_string(kRows) + "\">" + SizeText(400, 600) +
                                 R"(<ListData table="BigData"><ListColumns>
                 <ListColumn windowname="Name" variable="name" format="wstring"/>
                 <ListColumn windowname="Value" variable="value" format="number" style="comma"/>
                 <ListColumn windowname="Count" variable="count" format="number"/>
                 <ListColumn windowname="Note" variable="note" format="wstring"/>
               </ListColumns></ListData></ListBox>)";
        if (!m_working.Folder().WriteFile("ui/bench.xml", "<I><Windows>" + row + list + "</Windows></I>") ||
            !m_resources->LoadResources("ui", "ui", "bench.xml"))
            return;
        const std::string fill = "BigData = {} for i = 1, " + std::to_string(kEntries) +
                                 " do BigData[i] = { name = towstring('Entry ' .. i), value = i * 137, "
                                 "count = i % 50, note = towstring('Note ' .. (i % 97)) } end";
        if (!m_ui->GetLuaHost()->RunString(fill.c_str(), fill.size(), "bench"))
            return;
        m_list = dynamic_cast<CorvUi::ListBox*>(m_ui->CreateWindow("Big", true));
        if (m_list == nullptr)
            return;
        m_list->Refresh();
        for (int row = 1; row <= kRows; ++row)
        {
            std::array<CorvUi::Label*, 4> labels{};
            for (size_t c = 0; c < kColumns.size(); ++c)
                labels[c] = dynamic_cast<CorvUi::Label*>(
                    m_ui->FindWindow("BigRow" + std::to_string(row) + kColumns[c]));
            m_labels.push_back(labels);
        }
        // The texts a refresh shows, per entry, as the list formats them.
        for (int i = 1; i <= kEntries; ++i)
        {
            const std::string name = "Entry " + std::to_string(i);
            const std::string note = "Note " + std::to_string(i % 97);
            m_texts.push_back(
                {std::u16string(name.begin(), name.end()), CorvUi::FormatListNumber(i * 137.0, true),
                 CorvUi::FormatListNumber(i % 50, false), std::u16string(note.begin(), note.end())});
        }
    }
    ~ListBench()
    {
        m_ui.reset();
        m_resources.reset();
        CorvUi::GetDefinitionRegistry().Clear();
    }

    bool Ready() const
    {
        if (m_list == nullptr || m_labels.size() != static_cast<size_t>(kRows))
            return false;
        for (const auto& row : m_labels)
            for (CorvUi::Label* label : row)
                if (label == nullptr)
                    return false;
        return true;
    }
    CorvUi::ListBox& List() { return *m_list; }
    // The script's rows: label names and texts made once, as it would keep them.
    bool PrepareScript()
    {
        const std::string prepare = R"(
            BenchNames = {}
            for r = 1, )" + std::to_string(kRows) +
                                    R"( do
              BenchNames[r] = { 'BigRow' .. r .. 'Name', 'BigRow' .. r .. 'Value', 'BigRow' .. r .. 'Count',
                                'BigRow' .. r .. 'Note' }
            end
            BenchTexts = {}
            for i = 1, )" + std::to_string(kEntries) +
                                    R"( do
              local e = BigData[i]
              BenchTexts[i] = { e.name, towstring(e.value), towstring(e.count), e.note }
            end
            function BenchWrite(first)
              for r = 1, )" + std::to_string(kRows) +
                                    R"( do
                local names, texts = BenchNames[r], BenchTexts[first + r]
                LabelSetText(names[1], texts[1]) LabelSetText(names[2], texts[2])
                LabelSetText(names[3], texts[3]) LabelSetText(names[4], texts[4])
              end
            end)";
        return m_ui->GetLuaHost()->RunString(prepare.c_str(), prepare.size(), "bench");
    }
    bool WriteByScript(int first)
    {
        LuaData argument;
        argument.SetNumber(first);
        return m_ui->GetLuaHost()->CallFunction("BenchWrite", std::span<const LuaData>(&argument, 1),
                                                nullptr);
    }
    void WriteDirectly(int first)
    {
        for (int row = 0; row < kRows; ++row)
        {
            const auto& texts = m_texts[static_cast<size_t>(first + row)];
            for (size_t c = 0; c < kColumns.size(); ++c)
                m_labels[static_cast<size_t>(row)][c]->SetText(texts[c]);
        }
    }

private:
    ScopedWorkingFolder m_working;
    std::unique_ptr<CorvUi::InterfaceResources> m_resources;
    std::unique_ptr<CorvUi::CorvelInterface> m_ui;
    CorvUi::ListBox* m_list = nullptr;
    std::vector<std::array<CorvUi::Label*, 4>> m_labels;
    std::vector<std::array<std::u16string, 4>> m_texts;
};

void BM_ListBoxRefreshFromTable(benchmark::State& state)
{
    ListBench bench;
    if (!bench.Ready())
    {
        state.SkipWithError("list not built");
        return;
    }
    int first = 0;
    for (auto _ : state)
    {
        // A new first entry each time, so every label gets another text.
        first = (first + 37) % (kEntries - kRows);
        bench.List().SetFirstShown(first);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows * 4);
}
BENCHMARK(BM_ListBoxRefreshFromTable)->Unit(benchmark::kMicrosecond);

void BM_WriteSameTextsIntoLabels(benchmark::State& state)
{
    ListBench bench;
    if (!bench.Ready())
    {
        state.SkipWithError("list not built");
        return;
    }
    int first = 0;
    for (auto _ : state)
    {
        first = (first + 37) % (kEntries - kRows);
        bench.WriteDirectly(first);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows * 4);
}
BENCHMARK(BM_WriteSameTextsIntoLabels)->Unit(benchmark::kMicrosecond);

void BM_ScriptWritesSameTextsIntoLabels(benchmark::State& state)
{
    ListBench bench;
    if (!bench.Ready() || !bench.PrepareScript())
    {
        state.SkipWithError("list or script not ready");
        return;
    }
    int first = 0;
    for (auto _ : state)
    {
        first = (first + 37) % (kEntries - kRows);
        if (!bench.WriteByScript(first))
        {
            state.SkipWithError("script failed");
            return;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRows * 4);
}
BENCHMARK(BM_ScriptWritesSameTextsIntoLabels)->Unit(benchmark::kMicrosecond);
} // namespace
