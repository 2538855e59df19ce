// The window factory: widget trees built from window definitions, windows asked for by name or
// from a template, and template inheritance over the windows of a load.
#include "ui/definitions/ResourceFactory.h"

#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/core/WindowCreationInfo.h"
#include "ui/definitions/ButtonDef.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/ImageDefs.h"
#include "ui/definitions/InterfaceDef.h"
#include "ui/definitions/ListDefs.h"
#include "ui/definitions/MapDisplayDefs.h"
#include "ui/definitions/NifDisplayDefs.h"
#include "ui/definitions/ResizeImageDefs.h"
#include "ui/definitions/ScrollWindowDefs.h"
#include "ui/definitions/ScrollbarDefs.h"
#include "ui/definitions/TemplateInheritance.h"
#include "ui/definitions/TemplateReader.h"
#include "ui/definitions/TextDefs.h"
#include "ui/definitions/UiLogSink.h"
#include "ui/definitions/WindowDef.h"
#include "ui/text/Label.h"
#include "ui/widgets/ActionButtonGroup.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ColorPicker.h"
#include "ui/widgets/ComboBox.h"
#include "ui/widgets/ContainerWindows.h"
#include "ui/widgets/CooldownDisplay.h"
#include "ui/widgets/DynamicImage.h"
#include "ui/widgets/ImageWidgets.h"
#include "ui/widgets/ListBox.h"
#include "ui/widgets/MapDisplay.h"
#include "ui/widgets/NifDisplay.h"
#include "ui/widgets/PageWindow.h"
#include "ui/widgets/ResizeImage.h"
#include "ui/widgets/ScrollWindow.h"
#include "ui/widgets/Scrollbar.h"
#include "ui/widgets/SliderBar.h"
#include "ui/widgets/StatusBar.h"
#include "ui/widgets/TextEditBox.h"
#include "ui/widgets/TextLogDisplay.h"

namespace CorvUi
{
namespace
{
using WidgetBuilder = std::unique_ptr<Window> (*)(const WindowDef& def, const WindowCreationInfo& info);

std::unique_ptr<Window> BuildPlainWindow(const WindowDef& def, const WindowCreationInfo& info)
{
    return MakeWindow<Window>(def, info);
}

std::unique_ptr<Window> BuildLabel(const WindowDef& def, const WindowCreationInfo& info)
{
    if (const auto* label = dynamic_cast<const LabelDef*>(&def))
        return MakeWindow<Label>(*label, info);
    return BuildPlainWindow(def, info);
}

std::unique_ptr<Window> BuildFixedFontLabel(const WindowDef& def, const WindowCreationInfo& info)
{
    if (const auto* label = dynamic_cast<const FixedFontLabelDef*>(&def))
        return MakeWindow<FixedFontLabel>(*label, info);
    return BuildPlainWindow(def, info);
}

std::unique_ptr<Window> BuildButton(const WindowDef& def, const WindowCreationInfo& info)
{
    if (const auto* button = dynamic_cast<const ButtonDef*>(&def))
        return MakeWindow<Button>(*button, info);
    return BuildPlainWindow(def, info);
}

std::unique_ptr<Window> BuildDynamicImage(const WindowDef& def, const WindowCreationInfo& info)
{
    if (const auto* image = dynamic_cast<const DynamicImageDef*>(&def))
        return MakeWindow<DynamicImage>(*image, info);
    return BuildPlainWindow(def, info);
}

template <class W, class D>
std::unique_ptr<Window> BuildWidget(const WindowDef& def, const WindowCreationInfo& info)
{
    if (const auto* typed = dynamic_cast<const D*>(&def))
        return MakeWindow<W>(*typed, info);
    return BuildPlainWindow(def, info);
}

// The widget class of a definition tag. Every tag without a widget class of its own, `Window`
// (27) and `HyperLinkWindow` (28) included, builds a plain window from the window fields; the
// widget classes join this table as they are written.
WidgetBuilder FindWidgetBuilder(int32_t tag)
{
    switch (tag)
    {
    case LabelDef::kTag:
        return &BuildLabel;
    case FixedFontLabelDef::kTag:
        return &BuildFixedFontLabel;
    case ButtonDef::kTag:
        return &BuildButton;
    case DynamicImageDef::kTag:
        return &BuildDynamicImage;
    case AnimatedImageDef::kTag:
        return &BuildWidget<AnimatedImage, AnimatedImageDef>;
    case CircleImageDef::kTag:
        return &BuildWidget<CircleImage, CircleImageDef>;
    case RenderedImageDef::kTag:
        return &BuildWidget<RenderedImage, RenderedImageDef>;
    case FullResizeImageDef::kTag:
        return &BuildWidget<FullResizeImage, FullResizeImageDef>;
    case VerticalResizeImageDef::kTag:
        return &BuildWidget<VerticalResizeImage, VerticalResizeImageDef>;
    case HorizontalResizeImageDef::kTag:
        return &BuildWidget<HorizontalResizeImage, HorizontalResizeImageDef>;
    case VerticalScrollbarDef::kTag:
        return &BuildWidget<VerticalScrollbar, VerticalScrollbarDef>;
    case HorizontalScrollbarDef::kTag:
        return &BuildWidget<HorizontalScrollbar, HorizontalScrollbarDef>;
    case ScrollWindowDef::kTag:
        return &BuildWidget<ScrollWindow, ScrollWindowDef>;
    case HorizontalScrollWindowDef::kTag:
        return &BuildWidget<HorizontalScrollWindow, HorizontalScrollWindowDef>;
    case SliderBarDef::kTag:
        return &BuildWidget<SliderBar, SliderBarDef>;
    case StatusBarDef::kTag:
        return &BuildWidget<StatusBar, StatusBarDef>;
    case MapDisplayDef::kTag:
        return &BuildWidget<MapDisplay, MapDisplayDef>;
    case ColorPickerDef::kTag:
        return &BuildWidget<ColorPicker, ColorPickerDef>;
    case CooldownDef::kTag:
        return &BuildWidget<CooldownDisplay, CooldownDef>;
    case NifDisplayDef::kTag:
        return &BuildWidget<NifDisplay, NifDisplayDef>;
    case DockableWindowDef::kTag:
        return &BuildWidget<DockableWindow, DockableWindowDef>;
    case MaskWindowDef::kTag:
        return &BuildWidget<MaskWindow, MaskWindowDef>;
    case ListBoxDef::kTag:
        return &BuildWidget<ListBox, ListBoxDef>;
    case ComboBoxDef::kTag:
        return &BuildWidget<ComboBox, ComboBoxDef>;
    case PageWindowDef::kTag:
        return &BuildWidget<PageWindow, PageWindowDef>;
    case ActionButtonGroupDef::kTag:
        return &BuildWidget<ActionButtonGroup, ActionButtonGroupDef>;
    case EditBoxDef::kTag:
        return &BuildWidget<TextEditBox, EditBoxDef>;
    case LogDisplayDef::kTag:
        return &BuildWidget<TextLogDisplay, LogDisplayDef>;
    default:
        return &BuildPlainWindow;
    }
}

} // namespace

WindowCreationInfo ResourceFactory::MakeCreationInfo(Window* parent)
{
    WindowCreationInfo info;
    CorvelInterface* const ui = CorvelInterface::Get();
    info.ownerMod = ui ? ui->GetCurrentMod() : nullptr;
    info.parent = parent;
    info.factory = this;
    info.interfaceHost = ui;
    info.registerWindow = true;
    info.uiScale = ui ? ui->GetUiScale() : 1.0f;
    return info;
}

std::unique_ptr<Window> ResourceFactory::BuildTree(const std::shared_ptr<WindowDef>& def,
                                                   const WindowCreationInfo& info,
                                                   std::vector<const WindowDef*>& path)
{
    if (!def)
        return nullptr;
    for (const WindowDef* open : path)
    {
        if (open == def.get())
        {
            // Only a damaged tree gets here (inheritance refuses such merges): never build for ever.
            Log(kResourceLogError, "Error Loading XML Definition %s: the window contains itself",
                def->name.c_str());
            return nullptr;
        }
    }
    // Inheritance can hang a template's children under a window again and again: the window tree
    // is not built deeper than a template file may nest.
    if (path.size() >= static_cast<size_t>(kMaxTemplateDepth))
    {
        Log(kResourceLogError, "Error Loading XML Definition %s: windows nested deeper than %d are not built",
            def->name.c_str(), kMaxTemplateDepth);
        return nullptr;
    }
    std::unique_ptr<Window> window = FindWidgetBuilder(def->GetTag())(*def, info);
    if (!window)
        return nullptr;
    // The list is held here: a widget constructor may run scripts that change the definitions.
    const std::shared_ptr<WindowsDef> children = def->windows;
    if (children)
    {
        path.push_back(def.get());
        const auto list = children->windows;
        for (const auto& child : list)
        {
            WindowCreationInfo childInfo = info;
            childInfo.parent = window.get();
            if (std::unique_ptr<Window> built = BuildTree(child, childInfo, path))
                window->AttachChild(std::move(built));
        }
        path.pop_back();
    }
    return window;
}

std::unique_ptr<Window> ResourceFactory::CreateWindowFromDef(Window* parent,
                                                             const std::shared_ptr<WindowDef>& def)
{
    std::vector<const WindowDef*> path;
    return BuildTree(def, MakeCreationInfo(parent), path);
}

namespace
{
// The first top-level window definition of that name, files in ascending key order.
std::shared_ptr<WindowDef> FindTopLevel(const ResourceFactory::FileMap& files, std::string_view name)
{
    for (const auto& [key, file] : files)
    {
        if (!file || !file->windows)
            continue;
        for (const auto& def : file->windows->windows)
        {
            if (def && def->name == name)
                return def;
        }
    }
    return nullptr;
}

std::shared_ptr<WindowDef> FindWindowTemplate(std::string_view name)
{
    return std::dynamic_pointer_cast<WindowDef>(FindDefinition(std::string(name)));
}
} // namespace

std::unique_ptr<Window> ResourceFactory::CreateWindow(const char* name, Window* parent)
{
    if (!name)
        return nullptr;
    const std::shared_ptr<WindowDef> def = FindTopLevel(m_loadedFiles, name);
    return def ? CreateWindowFromDef(parent, def) : nullptr;
}

std::unique_ptr<Window> ResourceFactory::CreateWindow(std::string_view name, const WindowCreationInfo& info)
{
    const std::shared_ptr<WindowDef> def = FindTopLevel(m_loadedFiles, name);
    if (!def)
        return nullptr;
    WindowCreationInfo own = info;
    own.factory = this;
    std::vector<const WindowDef*> path;
    return BuildTree(def, own, path);
}

namespace
{
// The template carries the new name while its windows are built; the name it had before is put
// back afterwards, so that a creation from the same template nested inside this one (by a widget
// or a script) leaves this one's name in place.
class TemplateRename
{
public:
    TemplateRename(WindowDef& def, std::string_view newName) : m_def(def), m_previous(def.name)
    {
        m_def.name = std::string(newName);
    }
    ~TemplateRename() { m_def.name = std::move(m_previous); }
    TemplateRename(const TemplateRename&) = delete;
    TemplateRename& operator=(const TemplateRename&) = delete;

private:
    WindowDef& m_def;
    std::string m_previous;
};
} // namespace

std::unique_ptr<Window> ResourceFactory::CreateWindowFromTemplate(const char* newName,
                                                                  const char* templateName, Window* parent)
{
    if (!newName || !templateName)
        return nullptr;
    const std::shared_ptr<WindowDef> def = FindWindowTemplate(templateName);
    if (!def)
        return nullptr;
    TemplateRename rename(*def, newName);
    return CreateWindowFromDef(parent, def);
}

std::unique_ptr<Window> ResourceFactory::CreateWindowFromTemplate(std::string_view newName,
                                                                  std::string_view templateName,
                                                                  const WindowCreationInfo& info)
{
    const std::shared_ptr<WindowDef> def = FindWindowTemplate(templateName);
    if (!def)
        return nullptr;
    WindowCreationInfo own = info;
    own.factory = this;
    TemplateRename rename(*def, newName);
    std::vector<const WindowDef*> path;
    return BuildTree(def, own, path);
}

Window* ResourceFactory::CreateChildFromTemplate(const char* newName, const char* templateName,
                                                 Window& parent)
{
    std::unique_ptr<Window> built = CreateWindowFromTemplate(newName, templateName, &parent);
    if (!built)
        return nullptr;
    Window* const window = parent.AttachChild(std::move(built));
    window->ForceProcessAnchors();
    return window;
}

void ResourceFactory::ResolveTemplates()
{
    if (!m_currentLoads.empty())
        ResolveTemplates(*m_currentLoads.back());
}

void ResourceFactory::ResolveTemplates(const FileMap& files)
{
    m_resolvedWindows.clear();
    for (const auto& [key, file] : files)
    {
        if (!file || !file->windows)
            continue;
        const auto list = file->windows->windows;
        for (const auto& def : list)
            ResolveInheritance(def);
    }
}

void ResourceFactory::ResolveInheritance(const std::shared_ptr<WindowDef>& def)
{
    ResolveWindowInheritance(
        def, [](const std::string& name) { return FindDefinition(name); }, m_resolvedWindows,
        m_log ? m_log : ServiceSlot<IUiLogSink>::GetInstalled());
}
} // namespace CorvUi
