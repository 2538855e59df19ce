// World objects read the user's movement and animation options, the war-mode state, the cursor
// and the window size through this; everything answers as absent without an application. The
// login manager's feature flags from the character list answer the account flags (0 without one).
#include "app/shell/AppShellAccess.h"

#include "app/settings/UserSettings.h"
#include "app/shell/MouseCursor.h"
#include "app/shell/QMApplication.h"
#include "net/login/LoginManager.h"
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

class AppLoginAccess final : public ILoginAccess
{
public:
    uint32_t GetAccountFlags() override
    {
        const LoginManager* login = GetLoginManager();
        return login != nullptr ? login->GetServerFlags() : 0;
    }
};

AppShellAccess s_shellAccess;
AppLoginAccess s_loginAccess;
} // namespace

void InstallAppShellAccess()
{
    ServiceSlot<IShellAccess>::Install(&s_shellAccess);
    ServiceSlot<ILoginAccess>::Install(&s_loginAccess);
}

void RemoveAppShellAccess()
{
    ServiceSlot<ILoginAccess>::Remove(&s_loginAccess);
    ServiceSlot<IShellAccess>::Remove(&s_shellAccess);
}
