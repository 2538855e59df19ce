// Walks over a window tree that the UI host runs each frame: the windows in drawing order with
// what reaches the screen of their alpha, tint and clipping; the window under a point; the raise
// of a pressed popable window; and the root's size from the screen.
#pragma once

#include "ui/core/Window.h"

#include <vector>

namespace CorvUi
{
// One window to draw, with its effective values (own times every ancestor's).
struct WindowDrawItem
{
    const Window* window = nullptr;
    float alpha = 1.0f;
    float fontAlpha = 1.0f;
    UiColor tint;
    bool clipped = false; // draw only inside clip
    UiRect clip;
};

// The showing windows of the tree, first drawn first: a parent, then its children layer 0 to 4 in
// attach order within a layer (children first for windows that draw them first). Hidden windows
// and their descendants are left out.
void CollectDrawOrder(const Window& root, std::vector<WindowDrawItem>& out);

// The window that takes the mouse at (x, y) in pixels, topmost first; the root when none does.
// With topLevelPassThrough clear, a top-level window under the point answers for its children.
Window& HitTestWindows(Window& root, float x, float y, bool topLevelPassThrough);

// A press on a popable window moves its top-level ancestor (or itself) above its siblings of
// that layer; a window that is not popable raises nothing.
void RaisePopable(Window& pressed);

// The root covers the screen: its size in pixels, its layout re-run in the next pass.
void SetRootScreenSize(Window& root, float width, float height);
} // namespace CorvUi
