// The application object, its states and its window as the game interface reads them.
#include "app/shell/AppInterfaceApplication.h"

#include "app/shell/AppState.h"
#include "app/shell/AppUiEventBus.h"
#include "app/shell/EventIds.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/MainWindow.h"
#include "app/shell/QMApplication.h"
#include "app/shell/StateManager.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "game_ui/interface/InterfaceShell.h"

#include <memory>

namespace
{
constexpr size_t kLogsFolderSize = 260;

class AppInterfaceApplication final : public qm_interface::IInterfaceApplication
{
public:
    bool IsInPlayState() override
    {
        const QMApplication* app = QMApplication::GetInstance();
        return app != nullptr && app->IsInPlayState();
    }
    void ClearRunFlag() override
    {
        if (QMApplication* app = QMApplication::GetInstance())
            app->SetRunning(false);
    }
    void ChangeToLoginState() override
    {
        QMApplication* app = QMApplication::GetInstance();
        if (app != nullptr && app->GetStateManager() != nullptr)
            app->GetStateManager()->Change(kLoginStateId);
    }
    CorvUi::IUiEventBus* GetEventBus() override
    {
        QMApplication* app = QMApplication::GetInstance();
        EventProcessor* processor = app != nullptr ? app->GetEventProcessor() : nullptr;
        if (processor == nullptr)
            return nullptr;
        if (!m_bus || m_busProcessor != processor)
        {
            m_bus = std::make_unique<AppUiEventBus>(*processor);
            m_busProcessor = processor;
        }
        return m_bus.get();
    }
    std::string GetDirectory(int index) override
    {
        QMApplication* app = QMApplication::GetInstance();
        return app != nullptr ? app->GetDirectory(index) : std::string();
    }
    std::filesystem::path GetLogsFolder() override
    {
        const QMApplication* app = QMApplication::GetInstance();
        if (app == nullptr)
            return {};
        char folder[kLogsFolderSize] = {};
        app->GetLogsFolder(folder, sizeof(folder));
        // The UI log adds "logs/" itself, so it wants the folder above.
        return std::filesystem::path(folder).parent_path();
    }
    std::vector<std::pair<std::string, uint32_t>> GetNamedEventIds() override
    {
        return {{"RESOLUTION_CHANGED", kEventResolutionChanged}};
    }
    std::function<bool(const std::string&, std::string&)> GetScriptReader() override
    {
        return [](const std::string& path, std::string& contents)
        {
            std::unique_ptr<CorvInputFile> file =
                FileSystem::OpenInputFile(path.c_str(), FileSystem::kLookupLooseThenArchives);
            if (!file)
                return false;
            contents.resize(file->GetSize());
            if (!contents.empty())
                file->Read(contents.data(), 1, contents.size());
            return true;
        };
    }
    bool IsDeveloperStart() override
    {
        const QMApplication* app = QMApplication::GetInstance();
        return app != nullptr && app->IsDeveloperStart();
    }
    // The install point of the UI host's window factory: null until one exists. No mod manager is
    // given, so the UI host makes the UI mod manager itself (ui/mods).
    CorvUi::IUiWindowFactory* GetWindowFactory() override { return nullptr; }
    CorvUi::IUiModManager* GetModManager() override { return nullptr; }

    WindowHandle GetMainWindow() override { return ::GetMainWindow(); }
    void SetDefaultWindowTitle() override
    {
        if (QMApplication* app = QMApplication::GetInstance())
            app->SetWindowTitle(BuildWindowTitle().c_str());
    }
    // The executable's version after its leading product number.
    bool GetBuildVersion(int32_t (&version)[4]) override
    {
        const QMApplication* app = QMApplication::GetInstance();
        if (app == nullptr)
            return false;
        int product = 0;
        app->GetClientVersion(product, version[0], version[1], version[2], version[3]);
        return true;
    }

private:
    std::unique_ptr<AppUiEventBus> m_bus;
    EventProcessor* m_busProcessor = nullptr;
};

AppInterfaceApplication s_interfaceApplication;
} // namespace

void InstallAppInterfaceApplication()
{
    ServiceSlot<qm_interface::IInterfaceApplication>::Install(&s_interfaceApplication);
}

void RemoveAppInterfaceApplication()
{
    ServiceSlot<qm_interface::IInterfaceApplication>::Remove(&s_interfaceApplication);
}
