// Process entry and runner.
#include "app/shell/RunApplication.h"

#include "app/shell/ClientStartUpState.h"
#include "app/shell/FailureReports.h"
#include "app/shell/LoginState.h"
#include "app/shell/PlayState.h"
#include "app/shell/QMApplication.h"
#include "app/shell/ShutdownState.h"
#include "app/shell/StateManager.h"
#include "app/shell/TitleState.h"
#include "core/system/CrashReportText.h"
#include "net/login/CrashReport.h"
#include "platform/system/MachineProbes.h"
#include "platform/system/Process.h"

#include <cstdio>
#include <memory>

namespace
{
// The folder index of the user settings (GetDirectory).
constexpr int kSettingsFolderIndex = 6;
} // namespace

void AddClientStates(StateManager& states)
{
    states.Add(std::make_unique<ClientStartUpState>());
    states.Add(std::make_unique<TitleState>());
    states.Add(std::make_unique<LoginState>());
    states.Add(std::make_unique<PlayState>());
    states.Add(std::make_unique<ShutdownState>());
    states.Change(kClientStartUpStateId);
}

int RunApplication(const char* commandLine)
{
    std::unique_ptr<QMApplication> owned;
    QMApplication* app = QMApplication::GetInstance();
    if (app == nullptr)
    {
        owned = std::make_unique<QMApplication>();
        app = owned.get();
    }

    const std::string line = commandLine != nullptr ? commandLine : "";
    int exitCode = kExitInitFailed;
    if (app->Init(line.c_str()))
    {
        // A failed session's crash report and the survey's developer key live with the settings.
        const std::string settings = app->GetDirectory(kSettingsFolderIndex);
        SetCrashReportFolder(settings);
        plat::SetDeveloperKeyFolder(settings);
        AddClientStates(*app->GetStateManager());
        app->Run();
        exitCode = app->HasStartUpFailed() ? kExitStartUpFailed : kExitNormal;
    }
    else
    {
        std::fprintf(stderr, "client: the application could not be initialised\n");
    }

    app->Shutdown();
    owned.reset();
    return exitCode;
}

std::string JoinCommandLine(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i] != nullptr ? argv[i] : "";
        if (i > 1)
        {
            line += ' ';
        }
        const bool enclose = argument.empty() || argument.find_first_of(" \t\n\v\f\r") != std::string::npos;
        if (enclose)
        {
            line += '"';
            line += argument;
            line += '"';
        }
        else
        {
            line += argument;
        }
    }
    return line;
}

int ClientMain(int argc, const char* const* argv)
{
    PrepareCrashReportText();
    SetCrashReportSender(SendCrashReportFromFault);
    if (!InstallFailureHandlers())
        std::fprintf(stderr, "client: crash capture could not be installed\n");
    plat::SetProcessAffinityMask(0xFFFF);
    const std::string line = JoinCommandLine(argc, argv);
    return RunApplication(line.c_str());
}
