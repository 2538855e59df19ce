// Two windows that hold others: the dockable window, which builds its tab from the template
// that `szTabDef` names as a child called after it with "Tab" appended (the tab keeps its
// template's anchors and is the window's drag handle), and the mask window, which clips every
// descendant to its own rectangle, for drawing and for hit testing alike (ui/README.md rule 4).
#pragma once

#include "ui/core/Window.h"

namespace CorvUi
{
class DockableWindowDef;
class MaskWindowDef;

class DockableWindow : public Window
{
public:
    DockableWindow(const DockableWindowDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kDockableWindow; }

    // Null when `szTabDef` names no window template, or a script took the tab away.
    Window* GetTab() const;

private:
    Window* m_tab = nullptr;
};

class MaskWindow : public Window
{
public:
    MaskWindow(const MaskWindowDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kMaskWindow; }

    bool ClipsChildren() const override { return true; }
};
} // namespace CorvUi
