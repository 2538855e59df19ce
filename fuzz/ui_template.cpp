// Fuzz target: arbitrary text as a UI template file, read into definitions with their own
// registry, then every window completed from the templates its "inherits" chain names (as the
// window factory does, without recursion), and the window value tables applied to what was read.
#include "core/text/XmlParse.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/InterfaceDef.h"
#include "ui/definitions/TemplateInheritance.h"
#include "ui/definitions/TemplateReadContext.h"
#include "ui/definitions/TemplateReader.h"
#include "ui/definitions/UiLogSink.h"
#include "ui/definitions/WindowDef.h"

#include <tinyxml.h>

#include <string_view>
#include <unordered_set>
#include <vector>

namespace
{
class CountingLog final : public CorvUi::IUiLogSink
{
public:
    void Write(int, const std::string& text) override { bytes += text.size(); }
    size_t bytes = 0;
};

void Visit(const std::shared_ptr<CorvUi::WindowsDef>& list,
           std::unordered_set<const CorvUi::WindowDef*>& seen,
           std::vector<std::shared_ptr<CorvUi::WindowDef>>& visited)
{
    if (!list)
        return;
    for (const auto& window : list->windows)
    {
        if (!window || !seen.insert(window.get()).second)
            continue;
        visited.push_back(window);
        CorvUi::LayerFromName(window->layer);
        CorvUi::SoundScriptsByEvent(window->sounds.get());
        if (window->anchors)
        {
            for (const auto& anchor : window->anchors->anchors)
            {
                CorvUi::AnchorPointFromName(anchor->point);
                CorvUi::AnchorPointFromName(anchor->relativePoint);
            }
        }
        Visit(window->windows, seen, visited);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Deeper than the readers' own bound, so that the bound itself is exercised.
    XmlParseLimits limits;
    limits.maxDepth = 2 * CorvUi::kMaxTemplateDepth;
    TiXmlDocument document;
    if (ParseXmlText(text, document, limits) != XmlParseStatus::kOk || !document.RootElement())
        return 0;
    CorvUi::DefinitionRegistry registry;
    CountingLog log;
    CorvUi::TemplateReadContext context{&registry, &log};
    const auto file = CorvUi::ReadInterfaceDef(*document.RootElement(), context);
    std::unordered_set<const CorvUi::WindowDef*> resolved;
    if (file->windows)
    {
        const CorvUi::TemplateLookup find = [&registry](const std::string& name)
        { return registry.FindDefinition(name); };
        for (const auto& window : file->windows->windows)
            CorvUi::ResolveWindowInheritance(window, find, resolved, &log);
    }
    std::unordered_set<const CorvUi::WindowDef*> seen;
    std::vector<std::shared_ptr<CorvUi::WindowDef>> visited;
    Visit(file->windows, seen, visited);
    // Inherited child lists are shared between windows; cut every list so that nothing a merge
    // linked keeps another alive.
    for (const auto& window : visited)
        window->windows.reset();
    return 0;
}
