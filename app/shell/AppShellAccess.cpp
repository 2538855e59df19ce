// World objects read the user's movement and animation options, the war-mode state, the cursor
// and the window size through this; everything answers as absent without an application.
#include "app/shell/AppShellAccess.h"

#include "app/settings/UserSettings.h"
#include "app/shell/MouseCursor.h"
#include "app/shell/QMApplication.h"
#include "world/objects/ObjectServices.h"

#include <algorithm>

namespace
{
class AppShellAccess final : public IShellAccess
{
public:
    bool IsFlyingAnimationEnabled() override { return GetGraphicsSettings().bEnableFlyingAnimation; }
    int32_t GetWarModeState() override
    {
        const QMApplication* app = QMApplication::GetInstance();
        return app != nullptr ? app->GetWarModeState() : 0;
    }
    void SetWarModeState(int32_t value) override
    {
        if (QMApplication* app = QMApplication::GetInstance())
        {
            app->SetWarModeState(value);
        }
    }
    void ReapplyCursor() override
    {
        const QMApplication* app = QMApplication::GetInstance();
        if (app != nullptr && app->GetMouseCursor() != nullptr)
        {
            MouseCursor* cursor = app->GetMouseCursor();
            cursor->SetKind(cursor->GetKind(), true);
        }
    }
    void DebugPrint(const char* text) override { DebugPrintf("%s", text); }

    bool IsAlwaysRunOn() override { return GetUserSettings().gameOptions.alwaysRun; }
    bool IsAutorunEnabled() override { return GetUserSettings().gameOptions.enableAutorun; }
    bool IsPathfindingEnabled() override { return GetUserSettings().gameOptions.enablePathfinding; }
    bool IsCursorHidden() override
    {
        const QMApplication* app = QMApplication::GetInstance();
        return app != nullptr && app->GetMouseCursor() != nullptr &&
               app->GetMouseCursor()->GetShowCount() < 0;
    }
    bool GetCursorPosition(int32_t& x, int32_t& y) override
    {
        const QMApplication* app = QMApplication::GetInstance();
        if (app == nullptr || app->GetMouseCursor() == nullptr)
        {
            return false;
        }
        int cx = 0;
        int cy = 0;
        app->GetMouseCursor()->GetPosition(cx, cy);
        x = cx;
        y = cy;
        return true;
    }
    void GetClientSize(int16_t& width, int16_t& height) override
    {
        const QMApplication* app = QMApplication::GetInstance();
        width = app != nullptr ? static_cast<int16_t>(std::min<int>(app->GetWidth(), 0x7FFF)) : 0;
        height = app != nullptr ? static_cast<int16_t>(std::min<int>(app->GetHeight(), 0x7FFF)) : 0;
    }
};

AppShellAccess s_shellAccess;
} // namespace

void InstallAppShellAccess()
{
    ServiceSlot<IShellAccess>::Install(&s_shellAccess);
}

void RemoveAppShellAccess()
{
    if (ServiceSlot<IShellAccess>::GetInstalled() == &s_shellAccess)
    {
        ServiceSlot<IShellAccess>::Install(nullptr);
    }
}
