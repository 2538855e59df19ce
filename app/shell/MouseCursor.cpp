// Cursor kinds, directions and position over the platform cursor.
#include "app/shell/MouseCursor.h"

#include "app/shell/MainWindow.h"
#include "platform/window/Cursor.h"

namespace
{

// Directional cursors for directions 0-8; direction 8 has none.
constexpr int kDirectionResources[9] = {136, 137, 134, 143, 142, 145, 147, 138, 0};

} // namespace

MouseCursor::~MouseCursor() = default;

int MouseCursor::Show(bool show)
{
    m_showCount += show ? 1 : -1;
    return plat::ShowCursor(show);
}

void MouseCursor::SetPosition(int x, int y)
{
    if (m_clientRelative)
    {
        plat::ClientToScreen(GetMainWindow(), x, y);
    }
    plat::SetCursorPos(x, y);
}

void MouseCursor::GetPosition(int& x, int& y) const
{
    plat::GetCursorPos(x, y);
    if (m_clientRelative)
    {
        plat::ScreenToClient(GetMainWindow(), x, y);
    }
}

int MouseCursor::ResourceFor(int kind, int direction)
{
    switch (kind)
    {
    case 0:
        return direction >= 0 && direction <= 8 ? kDirectionResources[direction] : 0;
    case 1:
    case 2:
        return 230;
    case 4:
        return 114;
    case 5:
        return 232;
    case 6:
        return 236;
    case 7:
        return 238;
    case 8:
        return 234;
    case 9:
        return 235;
    case 10:
        return 231;
    default:
        return 0;
    }
}

void MouseCursor::SetKind(int kind, bool force)
{
    if (kind == m_kind && !force)
    {
        return;
    }
    m_kind = kind;
    Apply();
}

void MouseCursor::SetDirection(int direction)
{
    if (direction == m_direction)
    {
        return;
    }
    m_direction = direction;
    if (m_kind == 0)
    {
        Apply();
    }
}

void MouseCursor::Apply()
{
    const int resource = ResourceFor(m_kind, m_direction);
    plat::CursorHandle cursor = resource != 0 ? plat::LoadCursorResource(resource) : nullptr;
    const WindowHandle window = GetMainWindow();
    plat::CursorHandle previous = plat::SetClassCursor(window, cursor);
    plat::SetCursor(cursor);
    plat::DestroyCursor(previous);
    m_appliedResource = resource;
}
