// Fuzz target: arbitrary text as a UI template file, read into definitions with their own
// registry, then every window merged with the template its "inherits" names, and the window
// value tables applied to what was read.
#include "core/text/XmlParse.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/InterfaceDef.h"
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

void Visit(const std::shared_ptr<CorvUi::WindowsDef>& list, CorvUi::DefinitionRegistry& registry,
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
        const auto found =
            std::dynamic_pointer_cast<CorvUi::WindowDef>(registry.FindDefinition(window->inherits));
        if (found)
            CorvUi::MergeWindowDef(*window, *found);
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
        Visit(window->windows, registry, seen, visited);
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
    std::unordered_set<const CorvUi::WindowDef*> seen;
    std::vector<std::shared_ptr<CorvUi::WindowDef>> visited;
    Visit(file->windows, registry, seen, visited);
    // A window that inherits from a window holding it takes that window's child list, itself
    // included: the merge closes an ownership cycle. Only window lists can close one.
    for (const auto& window : visited)
        window->windows.reset();
    return 0;
}
