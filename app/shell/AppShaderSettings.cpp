// The application's side of the game's shader library.
#include "app/shell/AppShaderSettings.h"

#include "app/engine/SystemReport.h"
#include "app/settings/SettingsServices.h"
#include "app/shell/QMApplication.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "render/gameshaders/QMGameShaderServices.h"
#include "render/gameshaders/QMShaderLibrary.h"
#include "render/shaderlib/CorvelShaderLibrary.h"

namespace
{
constexpr int kShaderFolder = 8;

class AppShaderSettings final : public ISettingsShaders
{
public:
    void SelectDeathShader(bool hardware) override
    {
        QMShaderLibrary::PreferShaderClass(hardware ? "QMDeathShaderHLSL" : "QMDeathShaderFFP");
    }
};

AppShaderSettings s_shaderSettings;

std::string ShaderFolder()
{
    QMApplication* app = QMApplication::GetInstance();
    if (app == nullptr)
    {
        return std::string();
    }
    app->EnsureUserFolder(kShaderFolder);
    return app->GetDirectory(kShaderFolder);
}

// The studio's library, made by its own creation function for the game's callback.
bool CreateStudioLibrary(const char* name, NiRenderer* renderer, int directoryCount,
                         const char* const* directories, NiShaderLibrary*& library)
{
    auto* const dx9 = dynamic_cast<NiDX9Renderer*>(renderer);
    NiD3DShaderLibrary* made = nullptr;
    if (dx9 == nullptr || directoryCount < 0 ||
        !CreateCorvelShaderLibrary(name, dx9, static_cast<uint32_t>(directoryCount), directories, made))
    {
        return false;
    }
    library = made;
    return true;
}

// Water scrolls with the application's running time.
float RunningTime()
{
    const QMApplication* app = QMApplication::GetInstance();
    return app != nullptr ? app->GetAppTime() : 0.0f;
}

// The game's set-up chooses the studio lighting shader's mode from the adapter.
void SetStudioLightingMode(int mode)
{
    CorvelShaderLibrary::SetLightingModeDefault(mode);
}

int ReportAdapter()
{
    ReportSystemInfo();
    const SystemReportValues& report = GetSystemReportValues();
    return report.pixelShaderMajor != 0 ? static_cast<int>(report.pixelShaderMajor) : -1;
}
} // namespace

void InstallAppShaderSettings()
{
    ServiceSlot<ISettingsShaders>::Install(&s_shaderSettings);
    QMShaderLibraryServices services = GetShaderLibraryServices();
    services.shaderDirectory = &ShaderFolder;
    services.reportAdapter = &ReportAdapter;
    services.createStudioLibrary = &CreateStudioLibrary;
    services.setDefaultLightingMode = &SetStudioLightingMode;
    SetShaderLibraryServices(services);
    QMGameShaderServices gameServices = GetGameShaderServices();
    gameServices.runningTime = &RunningTime;
    SetGameShaderServices(gameServices);
}

void RemoveAppShaderSettings()
{
    if (ServiceSlot<ISettingsShaders>::GetInstalled() == &s_shaderSettings)
    {
        ServiceSlot<ISettingsShaders>::Install(nullptr);
    }
    QMShaderLibraryServices services = GetShaderLibraryServices();
    services.shaderDirectory = nullptr;
    services.reportAdapter = nullptr;
    services.createStudioLibrary = nullptr;
    services.setDefaultLightingMode = nullptr;
    SetShaderLibraryServices(services);
    QMGameShaderServices gameServices = GetGameShaderServices();
    gameServices.runningTime = nullptr;
    SetGameShaderServices(gameServices);
}
