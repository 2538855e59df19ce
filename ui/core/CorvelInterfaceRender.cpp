// The interface's render operation: the showing windows, in drawing order, into one draw list
// that the UI renderer draws into the current render target.
#include "engine/core/NiRenderer.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/core/WindowTree.h"
#include "ui/render/UiDrawList.h"
#include "ui/render/UiRenderer.h"

#include <vector>

namespace CorvUi
{
struct InterfaceDrawing
{
    DrawList list;
    Renderer renderer;
    std::vector<WindowDrawItem> items;
};

namespace
{
InterfaceDrawing& Drawing(std::shared_ptr<InterfaceDrawing>& drawing)
{
    if (!drawing)
        drawing = std::make_shared<InterfaceDrawing>();
    return *drawing;
}
} // namespace

DrawList& CorvelInterface::GetDrawList()
{
    return Drawing(m_drawing).list;
}

Renderer& CorvelInterface::GetUiRenderer()
{
    return Drawing(m_drawing).renderer;
}

void CorvelInterface::BuildDrawList(DrawList& list)
{
    list.Clear();
    if (!m_root || m_hidden)
        return;
    std::vector<WindowDrawItem>& items = Drawing(m_drawing).items;
    items.clear();
    CollectDrawOrder(*m_root, items);
    for (const WindowDrawItem& item : items)
    {
        DrawState state;
        state.alpha = item.alpha;
        state.tint = item.tint;
        state.clipped = item.clipped;
        state.clip = item.clip;
        const std::string& shader = item.window->GetShaderName();
        // Only the shaders of the interface's table draw windows; any other name draws plainly.
        if (!shader.empty() && m_windowShaders.count(shader) != 0)
        {
            state.shader = list.ShaderIndex(shader);
            state.constants = item.window->GetShaderConstants();
        }
        list.SetState(state);
        // The tree walk hands out the windows this host owns.
        const_cast<Window*>(item.window)->Draw(list);
    }
    list.SetState(DrawState());
}

bool CorvelInterface::RenderInto(NiDX9Renderer& renderer)
{
    InterfaceDrawing& drawing = Drawing(m_drawing);
    BuildDrawList(drawing.list);
    return drawing.renderer.Render(renderer, drawing.list);
}

void CorvelInterface::Render()
{
    if (auto* renderer = dynamic_cast<NiDX9Renderer*>(NiRenderer::GetRenderer()))
        RenderInto(*renderer);
}
} // namespace CorvUi
