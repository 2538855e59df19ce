// The dockable window with its tab, and the mask window that clips its descendants.
#include "ui/widgets/ContainerWindows.h"

#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/definitions/ScrollWindowDefs.h"
#include "ui/widgets/WidgetParts.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace CorvUi
{
namespace
{
// The tab templates being built, innermost last. A tab that holds (at any depth) a dockable
// window with the same tab template would build tabs for ever; that inner window goes without.
std::vector<const WindowDef*>& TabTemplatesInProgress()
{
    static std::vector<const WindowDef*> inProgress;
    return inProgress;
}

class TabTemplateScope
{
public:
    explicit TabTemplateScope(const WindowDef* def) { TabTemplatesInProgress().push_back(def); }
    ~TabTemplateScope() { TabTemplatesInProgress().pop_back(); }
    TabTemplateScope(const TabTemplateScope&) = delete;
    TabTemplateScope& operator=(const TabTemplateScope&) = delete;
};
} // namespace

DockableWindow::DockableWindow(const DockableWindowDef& def, const WindowCreationInfo& info)
    : Window(def, info)
{
    if (IsRefused())
        return;
    ResourceFactory* const factory = info.factory;
    if (factory == nullptr || def.szTabDef.empty())
        return;
    const auto tabDef = std::dynamic_pointer_cast<WindowDef>(FindDefinition(def.szTabDef));
    if (!tabDef)
        return;
    const std::vector<const WindowDef*>& inProgress = TabTemplatesInProgress();
    if (std::find(inProgress.begin(), inProgress.end(), tabDef.get()) != inProgress.end())
        return;
    WindowCreationInfo tabInfo = info;
    tabInfo.parent = this;
    std::unique_ptr<Window> tab;
    {
        const TabTemplateScope scope(tabDef.get());
        tab = factory->CreateWindowFromTemplate(GetName() + "Tab", def.szTabDef, tabInfo);
    }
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
