// Building a widget's parts from templates, finding windows near it and placing its parts.
#include "ui/widgets/WidgetParts.h"

#include "ui/core/Window.h"
#include "ui/core/WindowRegistry.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/definitions/WindowDef.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace CorvUi
{
Window* BuildTemplatePart(Window& owner, const std::string& templateName, const std::string& partName,
                          std::initializer_list<int32_t> tags, bool takesInput)
{
    ResourceFactory* const factory = owner.GetCreationInfo().factory;
    if (factory == nullptr || templateName.empty())
        return nullptr;
    const auto def = std::dynamic_pointer_cast<WindowDef>(FindDefinition(templateName));
    if (!def || std::find(tags.begin(), tags.end(), def->GetTag()) == tags.end())
        return nullptr;
    WindowCreationInfo info = owner.GetCreationInfo();
    info.parent = &owner;
    std::unique_ptr<Window> built = factory->CreateWindowFromTemplate(partName, templateName, info);
    if (!built)
        return nullptr;
    built->ClearAnchors();
    if (!takesInput)
        built->SetHandleInput(false);
    return owner.AttachChild(std::move(built));
}

bool IsChildOf(const Window& owner, const Window* window)
{
    if (window == nullptr)
        return false;
    const auto& children = owner.GetChildren();
    return std::any_of(children.begin(), children.end(),
                       [window](const std::unique_ptr<Window>& child) { return child.get() == window; });
}

Window* FindWindowNear(const Window& owner, std::string_view name)
{
    if (name.empty())
        return nullptr;
    std::vector<const Window*> pending{&owner};
    while (!pending.empty())
    {
        const Window* const at = pending.back();
        pending.pop_back();
        for (const auto& child : at->GetChildren())
        {
            if (child->GetName() == name)
                return child.get();
            pending.push_back(child.get());
        }
    }
    if (IWindowHost* host = owner.GetCreationInfo().interfaceHost)
        return host->GetWindowRegistry().FindWindow(name);
    return nullptr;
}

float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

void PlacePart(const Window& owner, Window& part, float x, float y, float width, float height)
{
    const float scale = owner.GetScale();
    const float px = x * scale;
    const float py = y * scale;
    if (!part.GetAnchors().empty())
        part.ClearAnchors();
    if (part.GetOffsetX() != px || part.GetOffsetY() != py)
        part.SetOffsetFromParent(px, py);
    part.SetDimensions(std::max(width, 0.0f), std::max(height, 0.0f));
}
} // namespace CorvUi
