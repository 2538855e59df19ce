// The application's mouse cursor as the game interface reads it, points it and turns it.
#include "app/shell/AppInterfaceCursor.h"

#include "app/shell/MouseCursor.h"
#include "app/shell/QMApplication.h"
#include "game_ui/interface/InterfaceShell.h"
#include "render/world/QMWorldViewer.h"
#include "world/movement/QMMove.h"

#include <cmath>

namespace
{
MouseCursor* GetAppMouseCursor()
{
    const QMApplication* app = QMApplication::GetInstance();
    return app != nullptr ? app->GetMouseCursor() : nullptr;
}

// The cursor kind of the target cursor.
constexpr int32_t kTargetCursorKind = 4;
// The request value that marks the target cursor: the input reads it so that a click which
// answers a target request does not also ask for the object's context menu.
constexpr int32_t kTargetCursorRequest = 4;

// The state carries the mouse cursor's kind, which targeting reads to know whether the target
// cursor is up, and marks the target cursor in the request field. It never asks for a cursor to
// be loaded: the application's mouse cursor loads and installs its own image whenever its kind or
// direction changes, so the interface has none to serve.
class AppInterfaceCursor final : public qm_interface::IInterfaceCursor
{
public:
    qm_interface::InterfaceCursorState GetCursorState() override
    {
        qm_interface::InterfaceCursorState state;
        if (const MouseCursor* cursor = GetAppMouseCursor())
        {
            state.kind = cursor->GetKind();
            if (state.kind == kTargetCursorKind)
                state.request = kTargetCursorRequest;
        }
        return state;
    }
    bool HasMouseCursor() override { return GetAppMouseCursor() != nullptr; }
    bool GetMousePosition(int32_t& x, int32_t& y) override
    {
        const MouseCursor* cursor = GetAppMouseCursor();
        if (cursor == nullptr)
            return false;
        int cx = 0;
        int cy = 0;
        cursor->GetPosition(cx, cy);
        x = cx;
        y = cy;
        return true;
    }
    void SetCursorKind(int32_t kind) override
    {
        if (MouseCursor* cursor = GetAppMouseCursor())
            cursor->SetKind(kind, false);
    }
    void SetCursorDirectionKind(int32_t x, int32_t y) override
    {
        MouseCursor* cursor = GetAppMouseCursor();
        const QMApplication* app = QMApplication::GetInstance();
        if (cursor == nullptr || app == nullptr)
            return;
        // The sector of the point around the centre of the world viewport, as the steering
        // mouse turns the player.
        float left = 0.0f;
        float right = 1.0f;
        float top = 1.0f;
        float bottom = 0.0f;
        if (const QMWorldViewer* viewer = QMWorldViewer::GetInstance())
            viewer->GetViewportRect(left, right, top, bottom);
        const float cx = ((right - left) * 0.5f + left) * static_cast<float>(app->GetWidth());
        const float cy = ((top - bottom) * 0.5f + (1.0f - top)) * static_cast<float>(app->GetHeight());
        float radians = std::atan2(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
        if (radians < 0.0f)
            radians += 6.2831855f;
        cursor->SetKind(0, false);
        cursor->SetDirection(DirectionFromAngle(radians * 57.2957763671875f + 45.0f));
    }
};

AppInterfaceCursor s_interfaceCursor;
} // namespace

void InstallAppInterfaceCursor()
{
    ServiceSlot<qm_interface::IInterfaceCursor>::Install(&s_interfaceCursor);
}

void RemoveAppInterfaceCursor()
{
    ServiceSlot<qm_interface::IInterfaceCursor>::Remove(&s_interfaceCursor);
}
