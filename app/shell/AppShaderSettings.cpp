// The application's side of the game's shader library.
#include "app/shell/AppShaderSettings.h"

#include "app/engine/SystemReport.h"
#include "app/settings/SettingsServices.h"
#include "app/shell/QMApplication.h"
#include "render/gameshaders/QMShaderLibrary.h"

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
    SetShaderLibraryServices(services);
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
    SetShaderLibraryServices(services);
}
