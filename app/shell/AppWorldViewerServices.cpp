// The world viewer's shell services over the application, and the settings' world-viewer
// service over the viewer while one exists and over the key actions' registration.
#include "app/shell/AppWorldViewerServices.h"

#include "app/settings/SettingsMirror.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/UserSettings.h"
#include "app/shell/AppKeyActions.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/MouseCursor.h"
#include "app/shell/QMApplication.h"
#include "game_ui/waypoints/WaypointSystem.h"
#include "render/world/QMWorldPostProcess.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/WorldViewerServices.h"
#include "ui/UiRenderHost.h"
#include "ui/core/CorvelInterface.h"
#include "world/objects/WorldStateServices.h"

namespace
{
EventProcessor* Processor()
{
    QMApplication* const app = QMApplication::GetInstance();
    return app != nullptr ? app->GetEventProcessor() : nullptr;
}

class AppWorldViewerShell final : public IWorldViewerShell
{
public:
    void AddEventHandler(uint32_t eventId, BaseProcessorObj* handler) override
    {
        if (EventProcessor* const processor = Processor())
        {
            processor->AddHandler(handler, eventId, handler);
        }
    }
    void RemoveEventHandler(uint32_t eventId, BaseProcessorObj* handler) override
    {
        if (EventProcessor* const processor = Processor())
        {
            processor->RemoveHandler(eventId, handler);
        }
    }
    void DispatchEvent(Event& event) override { DispatchApplicationEvent(event); }
    void DebugPrint(const char* text) override { DebugPrintf("%s", text); }
    bool GetCircleOfTransparency() override { return GetUserSettings().gameOptions.circleOfTransEnabled; }
    bool GetDisplayFoliage() override { return GetGraphicsSettings().displayFoliage; }
    bool GetShowShadows() override { return GetGraphicsSettings().showShadows; }
    std::string GetUserFolder(int32_t index) override
    {
        QMApplication* const app = QMApplication::GetInstance();
        return app != nullptr ? app->GetDirectory(index) : std::string();
    }
    void ResetWaypoints() override { qm_waypoints::ResetWaypointSystem(); }
    bool RenderInterface() override
    {
        IUiRenderHost* const ui = ServiceSlot<IUiRenderHost>::GetInstalled();
        if (ui == nullptr)
        {
            return false;
        }
        ui->Render();
        return true;
    }
    WorldViewportSettings GetViewportSettings() override
    {
        const GraphicsSettings& graphics = GetGraphicsSettings();
        return {graphics.viewportSize.x, graphics.viewportSize.y, graphics.viewportPos.x,
                graphics.viewportPos.y};
    }
    void SetViewportSettings(const WorldViewportSettings& settings) override
    {
        GraphicsSettings& graphics = GetGraphicsSettings();
        graphics.viewportSize = {settings.width, settings.height};
        graphics.viewportPos = {settings.left, settings.top};
    }
    void GetResolution(uint32_t& width, uint32_t& height) override
    {
        const GraphicsSettings& graphics = GetGraphicsSettings();
        const DisplayModeSetting& mode = graphics.useFullScreen ? graphics.fullScreen : graphics.windowed;
        width = mode.width;
        height = mode.height;
    }
    float GetCameraZoomSetting() override { return GetUserSettings().interface.cameraZoom; }
    float GetLastFrameSeconds() override
    {
        const QMApplication* const app = QMApplication::GetInstance();
        return app != nullptr ? app->GetFrameSeconds() : 0.0f;
    }
    bool GetMousePosition(int32_t& x, int32_t& y) override
    {
        QMApplication* const app = QMApplication::GetInstance();
        const MouseCursor* const cursor = app != nullptr ? app->GetMouseCursor() : nullptr;
        if (cursor == nullptr)
        {
            return false;
        }
        int cx = 0;
        int cy = 0;
        cursor->GetPosition(cx, cy);
        x = cx;
        y = cy;
        return true;
    }
    bool IsCursorShown() override
    {
        QMApplication* const app = QMApplication::GetInstance();
        const MouseCursor* const cursor = app != nullptr ? app->GetMouseCursor() : nullptr;
        return cursor != nullptr && cursor->GetShowCount() >= 0;
    }
    bool GetIgnoreMouseActionsOnSelf() override
    {
        return GetUserSettings().gameOptions.ignoreMouseActionsOnSelf;
    }
    void GetUiScreenSize(float& width, float& height) override
    {
        if (const CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get())
        {
            width = ui->GetScreenWidth();
            height = ui->GetScreenHeight();
            return;
        }
        IWorldViewerShell::GetUiScreenSize(width, height);
    }
    // The graphics part of the settings mirror (its resolution table), without the update event.
    void PushGraphicsSettingsToScript() override { PushResolutionSettings(false); }
};

class AppSettingsWorldViewer final : public ISettingsWorldViewer
{
public:
    void ApplyViewport() override
    {
        if (QMWorldViewer* const viewer = QMWorldViewer::GetInstance())
        {
            viewer->ApplyViewportRect();
        }
    }
    void SetCircleOfTransparency(bool enabled) override
    {
        if (QMWorldViewer* const viewer = QMWorldViewer::GetInstance())
        {
            viewer->SetCircleOfTransparency(enabled);
        }
    }
    void SetLightingGamma(float gamma) override { SetWorldGammaLevel(gamma); }
    void SetShadows(bool enabled) override { SetWorldShadowsEnabled(enabled); }
    bool GetCameraZoom(float& zoom) override
    {
        const QMWorldViewer* const viewer = QMWorldViewer::GetInstance();
        if (viewer == nullptr)
        {
            return false;
        }
        zoom = viewer->GetZoom();
        return true;
    }
    void RegisterGlobalActions() override { RegisterAppGlobalActions(); }
    void RegisterInGameActionHandlers() override { RegisterAppInGameActions(); }
};

// The server's light level and the player's night sight reach the lighting post-process; its
// fade to death reaches the world viewer.
class AppWorldStateViewer final : public IWorldStateViewer
{
public:
    void StartFadeToDeath(const std::shared_ptr<IQMObject>&) override
    {
        if (QMWorldViewer* const viewer = QMWorldViewer::GetInstance())
        {
            viewer->StartFadeToDeathEffect();
        }
    }
    void SetLightLevel(float level) override { SetWorldLightLevel(level); }
    void SetNightSightLevel(float level) override { SetWorldNightSightLevel(level); }
};

AppWorldViewerShell g_shell;
AppSettingsWorldViewer g_settings;
AppWorldStateViewer g_worldState;
} // namespace

void InstallAppWorldViewerServices()
{
    ServiceSlot<IWorldViewerShell>::Install(&g_shell);
    ServiceSlot<ISettingsWorldViewer>::Install(&g_settings);
    ServiceSlot<IWorldStateViewer>::Install(&g_worldState);
}

void RemoveAppWorldViewerServices()
{
    ServiceSlot<IWorldStateViewer>::Remove(&g_worldState);
    ServiceSlot<ISettingsWorldViewer>::Remove(&g_settings);
    ServiceSlot<IWorldViewerShell>::Remove(&g_shell);
}
