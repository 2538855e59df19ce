// The application's side of the game's shader library.
#include "app/shell/AppShaderSettings.h"

#include "app/engine/SystemReport.h"
#include "app/settings/SettingsServices.h"
#include "app/shell/QMApplication.h"
#include "core/static/ServiceSlot.h"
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

// The shader folder, the adapter report and the Corvel shader library, for the libraries' start-up.
class AppShaderLibraryHost final : public IShaderLibraryHost, public IStudioShaderLibraryMaker
{
public:
    std::string ShaderDirectory() override
    {
        QMApplication* app = QMApplication::GetInstance();
        if (app == nullptr)
        {
            return std::string();
        }
        app->EnsureUserFolder(kShaderFolder);
        return app->GetDirectory(kShaderFolder);
    }

    int ReportAdapter() override
    {
        ReportSystemInfo();
        const SystemReportValues& report = GetSystemReportValues();
        return report.pixelShaderMajor != 0 ? static_cast<int>(report.pixelShaderMajor) : -1;
    }

    // The game's set-up chooses the Corvel lighting shader's mode from the adapter.
    void SetDefaultLightingMode(int mode) override { CorvelShaderLibrary::SetLightingModeDefault(mode); }

    // The Corvel shader library, made by its own creation function for the game's callback.
    bool CreateStudioLibrary(const char* name, NiRenderer* renderer, int directoryCount,
                             const char* const* directories, NiShaderLibrary*& library) override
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
};

AppShaderLibraryHost s_libraryHost;

// Water scrolls with the application's running time; the player and the zoom keep their defaults.
class AppShaderClock final : public IGameShaderSources
{
public:
    float RunningTime() override
    {
        const QMApplication* app = QMApplication::GetInstance();
        return app != nullptr ? app->GetAppTime() : 0.0f;
    }
};

AppShaderClock s_shaderClock;

} // namespace

void InstallAppShaderSettings()
{
    ServiceSlot<ISettingsShaders>::Install(&s_shaderSettings);
    ServiceSlot<IShaderLibraryHost>::Install(&s_libraryHost);
    ServiceSlot<IStudioShaderLibraryMaker>::Install(&s_libraryHost);
    ServiceSlot<IGameShaderSources>::Install(&s_shaderClock);
}

void RemoveAppShaderSettings()
{
    ServiceSlot<ISettingsShaders>::Remove(&s_shaderSettings);
    ServiceSlot<IShaderLibraryHost>::Remove(&s_libraryHost);
    ServiceSlot<IStudioShaderLibraryMaker>::Remove(&s_libraryHost);
    ServiceSlot<IGameShaderSources>::Remove(&s_shaderClock);
}
