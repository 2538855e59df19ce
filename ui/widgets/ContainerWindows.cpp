#include "ui/widgets/ContainerWindows.h"

#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/definitions/ScrollWindowDefs.h"
#include "ui/widgets/WidgetParts.h"

#include <memory>

namespace CorvUi
{
DockableWindow::DockableWindow(const DockableWindowDef& def, const WindowCreationInfo& info)
    : Window(def, info)
{
    if (IsRefused())
        return;
    ResourceFactory* const factory = info.factory;
    if (factory == nullptr || def.szTabDef.empty())
        return;
    if (!std::dynamic_pointer_cast<WindowDef>(FindDefinition(def.szTabDef)))
        return;
    WindowCreationInfo tabInfo = info;
    tabInfo.parent = this;
    std::unique_ptr<Window> tab = factory->CreateWindowFromTemplate(GetName() + "Tab", def.szTabDef, tabInfo);
    if (!tab)
        return;
    // The tab is the handle by which the window is dragged: a press on it moves the window (the
    // tab itself stays where its anchors put it, relative to the window).
    tab->SetMovable(false);
    SetMovable(true);
    m_tab = AttachChild(std::move(tab));
}

Window* DockableWindow::GetTab() const
{
    return IsChildOf(*this, m_tab) ? m_tab : nullptr;
}

MaskWindow::MaskWindow(const MaskWindowDef& def, const WindowCreationInfo& info) : Window(def, info) {}
} // namespace CorvUi
