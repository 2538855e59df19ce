// Drawing order, hit testing and the popable raise over the window tree.
#include "ui/core/WindowTree.h"

namespace CorvUi
{
namespace
{
void CollectDrawItems(const Window& window, const WindowDrawItem& parent, std::vector<WindowDrawItem>& out)
{
    if (!window.IsShowing())
        return;
    WindowDrawItem item = parent;
    item.window = &window;
    item.alpha = parent.alpha * window.GetAlpha();
    item.fontAlpha = parent.fontAlpha * window.GetFontAlpha();
    const UiColor& tint = window.GetTintColor();
    item.tint = UiColor{parent.tint.r * tint.r, parent.tint.g * tint.g, parent.tint.b * tint.b,
                        parent.tint.a * tint.a};

    WindowDrawItem forChildren = item;
    if (window.ClipsChildren())
    {
        const UiRect own = window.GetChildClipRect();
        forChildren.clip = item.clipped ? item.clip.Intersect(own) : own;
        forChildren.clipped = true;
    }
    const bool childrenFirst = window.DrawsChildrenFirst();
    if (!childrenFirst)
        out.push_back(item);
    for (int32_t layer = 0; layer < Window::kLayerCount; ++layer)
    {
        for (const Window* child : window.GetLayerChildren(layer))
            CollectDrawItems(*child, forChildren, out);
    }
    if (childrenFirst)
        out.push_back(item);
}

bool IsHitCandidate(const Window& window, float x, float y)
{
    return !window.IsRoot() && window.GetHandleInput() && !window.GetSkipInput() &&
           window.GetScreenRect().Contains(x, y);
}

Window* HitTestIn(Window& window, float x, float y, bool clipped, const UiRect& clip, bool passThrough)
{
    if (!window.IsShowing())
        return nullptr;
    // Outside the clip of an ancestor: neither the window nor anything under it.
    if (clipped && !clip.Contains(x, y))
        return nullptr;
    UiRect childClip = clip;
    bool childClipped = clipped;
    if (window.ClipsChildren())
    {
        const UiRect own = window.GetChildClipRect();
        childClip = clipped ? clip.Intersect(own) : own;
        childClipped = true;
    }
    const bool testChildren = passThrough || !window.IsTopLevel() || !window.GetScreenRect().Contains(x, y);
    const auto testChildrenTopmostFirst = [&]() -> Window*
    {
        if (!testChildren)
            return nullptr;
        for (int32_t layer = Window::kLayerCount - 1; layer >= 0; --layer)
        {
            const std::vector<Window*>& children = window.GetLayerChildren(layer);
            for (auto it = children.rbegin(); it != children.rend(); ++it)
            {
                if (Window* hit = HitTestIn(**it, x, y, childClipped, childClip, passThrough))
                    return hit;
            }
        }
        return nullptr;
    };
    // Reverse of drawing order: what is drawn last is tested first.
    if (window.DrawsChildrenFirst())
    {
        if (IsHitCandidate(window, x, y))
            return &window;
        return testChildrenTopmostFirst();
    }
    if (Window* hit = testChildrenTopmostFirst())
        return hit;
    return IsHitCandidate(window, x, y) ? &window : nullptr;
}
} // namespace

void CollectDrawOrder(const Window& root, std::vector<WindowDrawItem>& out)
{
    CollectDrawItems(root, WindowDrawItem{}, out);
}

Window& HitTestWindows(Window& root, float x, float y, bool topLevelPassThrough)
{
    Window* const hit = HitTestIn(root, x, y, false, UiRect{}, topLevelPassThrough);
    return hit ? *hit : root;
}

void RaisePopable(Window& pressed)
{
    if (!pressed.IsPopable() || pressed.IsRoot())
        return;
    Window* topLevel = &pressed;
    while (topLevel->GetParent() && !topLevel->IsTopLevel())
        topLevel = topLevel->GetParent();
    if (topLevel->GetParent())
        topLevel->BringToFrontOfLayer();
}

void SetRootScreenSize(Window& root, float width, float height)
{
    const float scale = root.GetScale();
    root.SetDimensions(width / scale, height / scale);
}
} // namespace CorvUi
