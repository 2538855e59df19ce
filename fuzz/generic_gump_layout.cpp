// Fuzz target for the generic gumps' layout parser with its items: the input is a gump's inflated
// layout, parsed into a running UI that holds the eight gump templates (art-less: every picture
// and button is an item without window). The gump must open with its window and close again.
#include "game_ui/gumps/GenericGump.h"
#include "script/ScriptVarSetters.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/ui/TemplateInterface.h"
#include "ui/core/CorvelInterface.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/InterfaceResources.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* kTemplates = R"(<Interface><Windows>
  <Window name="GenericGumpTemplate" movable="true"/>
  <DynamicImage name="GenericGumpImageTemplate"/>
  <Button name="GenericGumpButtonTemplate"/>
  <Label name="GenericGumpLabelResizeTemplate" autoresize="true" autoresizewidth="true" maxchars="1024"/>
  <Label name="GenericGumpLabelTemplate" maxchars="1024"/>
  <Label name="GenericGumpLabelFixedTemplate" wordwrap="true" maxchars="5000"/>
  <Button name="FuzzArrow"/>
  <VerticalResizeImage name="FuzzThumb"/>
  <VerticalScrollbar name="FuzzBar" up="FuzzArrow" down="FuzzArrow" thumb="FuzzThumb" gutter="FuzzThumb"/>
  <ScrollWindow name="GenericGumpScrolledLabelTemplate" childscrollwindow="$parentChild" scrollbar="$parentScrollbar">
    <Windows><Window name="$parentChild"><Windows><Label name="$parentLabel" wordwrap="true" autoresize="true"/></Windows></Window>
      <VerticalScrollbar name="$parentScrollbar" inherits="FuzzBar"/></Windows>
  </ScrollWindow>
  <EditBox name="GenericGumpTextEntryTemplate" maxchars="1024"/>
</Windows></Interface>)";

struct GumpUi
{
    GumpUi()
    {
        // The templates are read from a working folder of their own, which is left again at once
        // so that the inputs' paths keep their meaning.
        ScopedWorkingFolder working;
        CorvUi::GetDefinitionRegistry().Clear();
        resources = std::make_unique<CorvUi::InterfaceResources>();
        ui = std::make_unique<CorvUi::CorvelInterface>(logs.Path() + "/logs",
                                                       [] { return CorvUi::UiWallTime{}; });
        StartTemplateInterface(*ui, bus, *resources, working.Folder(), kTemplates);
        SetScriptVarHost(ui->GetLuaHost());
    }

    ScopedTempFolder logs;
    NullUiEventBus bus;
    std::unique_ptr<CorvUi::InterfaceResources> resources;
    std::unique_ptr<CorvUi::CorvelInterface> ui;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GumpUi gumpUi;
    const std::vector<std::u16string> lines = {u"one", u"<a href=\"x\">two</a>", u"three"};
    qm_gumps::GenericGump* gump = qm_gumps::GenericGump::Open(
        5, 5, std::vector<uint8_t>(data, data + size), lines, static_cast<uint32_t>(lines.size()), 1, 77);
    if (gump == nullptr || gump->GetWindow() == nullptr)
    {
        __builtin_trap();
    }
    gump->SendReply(1);
    gump->SetPage(2);
    qm_gumps::RebuildAllGenericGumps();
    qm_gumps::CloseAllGenericGumps();
    if (!qm_gumps::GetOpenGenericGumps().empty())
    {
        __builtin_trap();
    }
    gumpUi.ui->Update(0.0f);
    return 0;
}
