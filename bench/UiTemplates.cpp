// UI template reading: a generated template of 2,000 windows read into definitions, against
// TinyXML parsing the same text alone (the reader's own share should stay within the parse's).
#include "core/text/XmlParse.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/InterfaceDef.h"
#include "ui/definitions/TemplateReadContext.h"
#include "ui/definitions/TemplateReader.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>

namespace
{
// 200 frames, each with nine child widgets: 2,000 windows with the usual attributes and children.
std::string GeneratedTemplate()
{
    static const char* const kKinds[] = {"Label", "Button", "DynamicImage", "StatusBar", "EditBox"};
    std::string text = "<Interface>\n<Assets>\n";
    for (int i = 0; i < 50; ++i)
        text += "  <Texture name=\"Tex" + std::to_string(i) + "\" file=\"tex" + std::to_string(i) +
                ".dds\"><Slice id=\"Corner\" left=\"0\" top=\"0\" width=\"8\" height=\"8\"/></Texture>\n";
    text += "</Assets>\n<Windows>\n";
    for (int frame = 0; frame < 200; ++frame)
    {
        const std::string name = "Frame" + std::to_string(frame);
        text += "  <Window name=\"" + name +
                "\" movable=\"true\" layer=\"secondary\" savesettings=\"auto\">\n"
                "    <Size><AbsPoint x=\"320\" y=\"240\"/></Size>\n"
                "    <Anchors><Anchor point=\"center\" relativeTo=\"Root\" relativePoint=\"center\">"
                "<AbsPoint x=\"0\" y=\"0\"/></Anchor></Anchors>\n"
                "    <EventHandlers><EventHandler event=\"OnInitialize\" function=\"" +
                name + ".Initialize\"/><EventHandler event=\"OnShown\" function=\"" + name +
                ".Shown\"/></EventHandlers>\n    <Windows>\n";
        for (int child = 0; child < 9; ++child)
        {
            text +=
                std::string("      <") + kKinds[child % 5] + " name=\"$parentChild" + std::to_string(child) +
                "\" inherits=\"Template" + std::to_string(child) + "\" taborder=\"" + std::to_string(child) +
                "\" alpha=\"0.75\">\n"
                "        <Size><AbsPoint x=\"100\" y=\"24\"/></Size>\n"
                "        <Anchors><Anchor point=\"topleft\" relativeTo=\"$parent\" relativePoint=\"topleft\">"
                "<AbsPoint x=\"10\" y=\"" +
                std::to_string(child * 26) +
                "\"/></Anchor></Anchors>\n"
                "        <Sounds><Sound event=\"OnLButtonDown\" script=\"Click\"/></Sounds>\n"
                "        <TintColor r=\"255\" g=\"200\" b=\"100\"/>\n      </" +
                kKinds[child % 5] + ">\n";
        }
        text += "    </Windows>\n  </Window>\n";
    }
    text += "</Windows>\n</Interface>\n";
    return text;
}

void BM_TinyXmlParseAlone(benchmark::State& state)
{
    const std::string text = GeneratedTemplate();
    for (auto _ : state)
    {
        TiXmlDocument document;
        benchmark::DoNotOptimize(ParseXmlText(text, document));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TinyXmlParseAlone)->Unit(benchmark::kMillisecond);

// The same parse followed by reading the document into definitions and registering them.
void BM_ReadTemplateIntoDefinitions(benchmark::State& state)
{
    const std::string text = GeneratedTemplate();
    for (auto _ : state)
    {
        CorvUi::DefinitionRegistry registry;
        CorvUi::TemplateReadContext context{&registry, nullptr};
        const auto file = CorvUi::ReadInterfaceText(text, context);
        benchmark::DoNotOptimize(file.get());
        // 200 frames, 50 textures, and the nine child names that every frame's children share.
        if (registry.Size() != 200 + 50 + 9)
            state.SkipWithError("unexpected definition count");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadTemplateIntoDefinitions)->Unit(benchmark::kMillisecond);
} // namespace
