// Template inheritance over an explicit work list: a window waits on its list until its template
// is complete, is merged, then hands its children to the list.
#include "ui/definitions/TemplateInheritance.h"

#include "ui/definitions/TemplateReader.h"
#include "ui/definitions/TextDefs.h"
#include "ui/definitions/UiLogSink.h"
#include "ui/definitions/WindowDef.h"

#include <vector>

namespace CorvUi
{
namespace
{
// Template inheritance merges every window kind but `HyperLinkWindow` itself, whose link fields
// reach only the three kinds derived from it.
bool IsMergedByInheritance(int32_t tag)
{
    return tag != HyperLinkWindowDef::kTag && IsWindowKindTag(tag);
}

// Whether the definition is reached from the child list, at any depth.
bool ListReaches(const std::shared_ptr<WindowsDef>& windows, const WindowDef* target)
{
    std::vector<const WindowsDef*> pending;
    std::unordered_set<const WindowsDef*> seen;
    if (windows)
        pending.push_back(windows.get());
    while (!pending.empty())
    {
        const WindowsDef* const list = pending.back();
        pending.pop_back();
        if (!seen.insert(list).second)
            continue;
        for (const auto& child : list->windows)
        {
            if (!child)
                continue;
            if (child.get() == target)
                return true;
            if (child->windows)
                pending.push_back(child->windows.get());
        }
    }
    return false;
}

struct InheritanceStep
{
    std::shared_ptr<WindowDef> window;
    // Set while the window waits for its template to be completed.
    std::shared_ptr<WindowDef> pendingTemplate;
};

void MergeFromTemplate(WindowDef& def, const WindowDef& templateDef, IUiLogSink* log)
{
    if (!IsMergedByInheritance(def.GetTag()))
        return;
    const std::shared_ptr<WindowsDef> ownWindows = def.windows;
    MergeWindowDef(def, templateDef);
    // A template that holds the window (its parent, say) would make the window its own
    // descendant: it keeps its own child list instead.
    if (def.windows != ownWindows && ListReaches(def.windows, &def))
    {
        def.windows = ownWindows;
        WriteUiLog(log, kUiLogFilterError,
                   "Error Loading XML Definition %s: Template %s contains the window; its child windows are "
                   "not inherited.",
                   def.name.c_str(), def.inherits.c_str());
    }
}

// The template the window inherits, when it is one it can be merged with (else posted).
std::shared_ptr<WindowDef> FindTemplate(const WindowDef& def, const TemplateLookup& find, IUiLogSink* log)
{
    if (def.inherits.empty())
        return nullptr;
    const std::shared_ptr<BaseDef> found = find ? find(def.inherits) : nullptr;
    auto templateDef = std::dynamic_pointer_cast<WindowDef>(found);
    if (!found)
    {
        WriteUiLog(log, kUiLogFilterError, "Error Loading XML Definition %s: Template %s not found",
                   def.name.c_str(), def.inherits.c_str());
        return nullptr;
    }
    if (found->GetTag() != def.GetTag() || !templateDef)
    {
        WriteUiLog(log, kUiLogFilterError,
                   "Error Loading XML Definition %s: Template %s is not of the same window element type.",
                   def.name.c_str(), def.inherits.c_str());
        return nullptr;
    }
    return templateDef;
}
} // namespace

void ResolveWindowInheritance(const std::shared_ptr<WindowDef>& window, const TemplateLookup& find,
                              std::unordered_set<const WindowDef*>& resolved, IUiLogSink* log)
{
    std::vector<InheritanceStep> work;
    work.push_back({window, nullptr});
    while (!work.empty())
    {
        InheritanceStep& step = work.back();
        if (step.pendingTemplate)
        {
            // The template is complete (or was begun further up, in a cycle): merge, then the children.
            const std::shared_ptr<WindowDef> def = step.window;
            const std::shared_ptr<WindowDef> templateDef = std::move(step.pendingTemplate);
            work.pop_back();
            MergeFromTemplate(*def, *templateDef, log);
            if (def->windows)
            {
                const auto children = def->windows->windows;
                for (auto child = children.rbegin(); child != children.rend(); ++child)
                    work.push_back({*child, nullptr});
            }
            continue;
        }
        const std::shared_ptr<WindowDef> def = step.window;
        // Marked before its template is completed, so that a cycle of templates ends.
        if (!def || !resolved.insert(def.get()).second)
        {
            work.pop_back();
            continue;
        }
        if (std::shared_ptr<WindowDef> templateDef = FindTemplate(*def, find, log))
        {
            step.pendingTemplate = templateDef;
            work.push_back({std::move(templateDef), nullptr});
            continue;
        }
        work.pop_back();
        if (def->windows)
        {
            const auto children = def->windows->windows;
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                work.push_back({*child, nullptr});
        }
    }
}
} // namespace CorvUi
