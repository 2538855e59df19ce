// Fuzz target: arbitrary text as a UI template file, its windows built into a window tree the way
// the window factory builds them (names with "$parent", anchors to any name, layers), then laid
// out, walked in drawing order, hit tested, resized and torn down.
#include "core/text/XmlParse.h"
#include "ui/core/Window.h"
#include "ui/core/WindowRegistry.h"
#include "ui/core/WindowTree.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/InterfaceDef.h"
#include "ui/definitions/TemplateReadContext.h"
#include "ui/definitions/TemplateReader.h"
#include "ui/definitions/UiLogSink.h"
#include "ui/definitions/WindowDef.h"

#include <tinyxml.h>

#include <memory>
#include <string_view>
#include <vector>

namespace
{
class CountingLog final : public CorvUi::IUiLogSink
{
public:
    void Write(int, const std::string& text) override { bytes += text.size(); }
    size_t bytes = 0;
};

class FuzzHost final : public CorvUi::IWindowHost
{
public:
    CorvUi::WindowRegistry& GetWindowRegistry() override { return registry; }
    int32_t GetDefaultSticky() const override { return 1; }
    CorvUi::IUiLogSink* GetUiLogSink() override { return &log; }
    CorvUi::WindowRegistry registry;
    CountingLog log;
};

constexpr size_t kMaxWindows = 4096;

void Build(CorvUi::Window& parent, const CorvUi::WindowDef& def, FuzzHost& host, size_t& count)
{
    if (++count > kMaxWindows)
        return;
    CorvUi::WindowCreationInfo info;
    info.parent = &parent;
    info.interfaceHost = &host;
    info.registerWindow = true;
    info.uiScale = (count % 3 == 0) ? 1.5f : 1.0f;
    auto window = CorvUi::MakeWindow<CorvUi::Window>(def, info);
    if (!window)
        return;
    if (def.windows)
    {
        for (const auto& child : def.windows->windows)
        {
            if (child)
                Build(*window, *child, host, count);
        }
    }
    parent.AttachChild(std::move(window));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    if (ParseXmlText(text, document) != XmlParseStatus::kOk || !document.RootElement())
        return 0;
    CorvUi::DefinitionRegistry definitions;
    CountingLog readLog;
    CorvUi::TemplateReadContext context{&definitions, &readLog};
    const auto file = CorvUi::ReadInterfaceDef(*document.RootElement(), context);
    if (!file->windows)
        return 0;

    FuzzHost host;
    auto rootDef = std::make_shared<CorvUi::WindowDef>();
    rootDef->name = "Root";
    CorvUi::WindowCreationInfo rootInfo;
    rootInfo.interfaceHost = &host;
    rootInfo.registerWindow = true;
    auto root = std::make_unique<CorvUi::Window>(*rootDef, rootInfo);
    root->SetRoot(true);
    CorvUi::SetRootScreenSize(*root, 800.0f, 600.0f);
    size_t count = 0;
    for (const auto& def : file->windows->windows)
    {
        if (def)
            Build(*root, *def, host, count);
    }
    root->ProcessLayout();
    std::vector<CorvUi::WindowDrawItem> items;
    CorvUi::CollectDrawOrder(*root, items);
    for (const float at : {0.0f, 17.0f, 250.0f, 799.0f})
    {
        CorvUi::Window& hit = CorvUi::HitTestWindows(*root, at, at * 0.75f, true);
        CorvUi::RaisePopable(hit);
        CorvUi::HitTestWindows(*root, at, at * 0.75f, false);
    }
    CorvUi::SetRootScreenSize(*root, 1024.0f, 768.0f);
    root->ForceProcessAnchors();
    // Tear the first top-level window down while the others still anchor to its windows.
    if (!root->GetChildren().empty())
        root->DestroyChild(*root->GetChildren().front());
    root->ProcessLayout();
    root.reset();
    return 0;
}
