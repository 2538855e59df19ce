// The application object and the main loop. Per-frame and start-up work of systems that are
// not part of the program yet stands as comments in its place in the order.
#include "app/shell/QMApplication.h"

#include "app/settings/SettingsMirror.h"

#include "app/login/AppLoginHost.h"
#include "app/memory/CorvelMemoryAllocator.h"
#include "app/memory/MemoryRouting.h"
#include "app/shell/AppHousing.h"
#include "app/shell/AppInterfaceShell.h"
#include "app/threads/QMThreadManager.h"
#include "audio/events/AudioEventHandler.h"
#include "core/text/ProcessInfo.h"
#include "files/assets/AssetManager.h"
#include "game_ui/interface/GameInterface.h"
#include "game_ui/waypoints/QMWaypointManager.h"
#include "game_ui/waypoints/WaypointSystem.h"
#include "net/core/NetworkService.h"
#include "net/login/KeepAliveTimer.h"
#include "net/login/LoginManager.h"
#include "net/login/PingManager.h"
#include "script/LuaScriptHost.h"
#include "ui/core/CorvelInterface.h"

#include "app/engine/DisplayModeControl.h"
#include "app/engine/RendererGlue.h"
#include "app/input/InputSystem.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/UserSettings.h"
#include "app/shell/AppState.h"
#include "app/shell/CommandLineArgs.h"
#include "app/shell/EventIds.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/FrameLimiter.h"
#include "app/shell/LogSink.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MouseCursor.h"
#include "app/shell/ShutdownState.h"
#include "app/shell/UserFolderNames.h"
#include "core/events/Event.h"
#include "core/text/TextConvert.h"
#include "core/threads/Clock.h"
#include "core/threads/Timer.h"
#include "platform/system/UserFolders.h"
#include "platform/window/Window.h"
#include "render/world/FolderPaths.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace
{

constexpr size_t kLogLineSize = 1024;

std::u16string FolderName(uint32_t stringId)
{
    return Utf8ToUtf16String(GetFolderNameText(stringId));
}

// Folder paths are joined in their wide form and kept in their native form.
std::string Join(const std::string& parent, const std::u16string& name)
{
    return plat::NativePathFromWide(JoinFolderPath(Utf8ToUtf16String(parent), name));
}

void CopyCut(const std::string& text, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
    {
        return;
    }
    const size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

} // namespace

void ReadExecutableVersion(int& a, int& b, int& c, int& d, int& e)
{
    a = 69;
    b = 0;
    c = 0;
    d = 1;
    e = 1;
}

QMApplication::QMApplication()
{
    SetInstance(this);
}

QMApplication::~QMApplication()
{
    if (GetInstance() == this)
    {
        SetInstance(nullptr);
    }
}

namespace
{
// Every allocation of the script engine goes to the "Lua" allocator.
void* LuaReallocate(void* context, void* block, size_t size)
{
    return static_cast<CorvelMemoryAllocator*>(context)->Realloc(block, size, 0);
}

void LuaRelease(void* context, void* block)
{
    static_cast<CorvelMemoryAllocator*>(context)->Free(block);
}

void RouteScriptMemory()
{
    static LuaAllocationHook hook;
    if (CorvelMemoryAllocator* const lua = GetLuaAllocator())
    {
        hook = LuaAllocationHook{lua, LuaReallocate, LuaRelease};
        SetLuaAllocationHook(&hook);
    }
}
} // namespace

std::unique_ptr<StateManager> QMApplication::CreateStateManager()
{
    return std::make_unique<StateManager>();
}

bool QMApplication::Init(const char* commandLine)
{
    ReadExecutableVersion(m_version[0], m_version[1], m_version[2], m_version[3], m_version[4]);
    SetCrashReportVersion(m_version[0], m_version[1], m_version[2], m_version[3], m_version[4]);

    m_lock = std::make_unique<std::mutex>();

    m_basePath.clear();
    char logs[260];
    GetLogsFolder(logs, sizeof(logs));
    if (::access(logs, F_OK) != 0)
    {
        ::mkdir(logs, 0755);
    }

    m_infoLog = nullptr;
    m_errorLog = nullptr;

    const CommandLineArgs arguments(commandLine, true);
    if (arguments.Contains("gointernal"))
    {
        m_goInternal = true;
    }
    m_developerStart = arguments.Contains("developer");

    m_cursor = std::make_unique<MouseCursor>();
    m_cursor->Show(false);

    m_stateManager = CreateStateManager();
    if (!m_stateManager)
    {
        return false;
    }

    // The game's thread manager, which starts the worker and disk threads.
    if (!qm_thread_monitor::CreateQMThreadManager(true))
    {
        ErrorPrintf("QMApplication::Init: the thread manager could not be created\n");
    }

    RouteScriptMemory();

    m_eventProcessor = std::make_unique<EventProcessor>();
    return true;
}

int QMApplication::Run()
{
    FrameLimiter limiter;
    limiter.Start();
    m_appTime = static_cast<float>(static_cast<double>(GetService<IClock>().MonotonicUs()) / 1000000.0);
    // The limiter reads framerateMax every pass, so a change takes effect at once.
    const GraphicsSettings& settings = GetGraphicsSettings();

    if (m_cursor)
    {
        m_cursor->Show(true);
    }

    while (m_running)
    {
        PumpMessages();
        const uint32_t elapsed = limiter.Wait(settings.framerateMax);
        m_frameSeconds = static_cast<float>(elapsed) / 1000.0f;
        if (elapsed == 0)
        {
            continue;
        }

        AudioEventHandler::Update(); // the audio tick, while the sound system is started
        qm_thread_monitor::UpdateQMThreadManager();

        UpdateInput(elapsed);

        if (m_stateManager && m_stateManager->GetCurrent() != nullptr)
        {
            AppState* state = m_stateManager->GetCurrent();
            state->Update(elapsed);
            // The update may have changed the state.
            m_currentStateId = m_stateManager->GetCurrent()->GetId();
        }

        qm_interface::UpdateInterface(m_frameSeconds);
        if (AssetManager* const assets = GetAssetManager())
        {
            assets->Update(); // at most once a second: eviction and a statistics row
        }
        if (PingManager* pings = GetPingManager())
        {
            pings->Update();
        }
        if (KeepAliveTimer* keepAlive = GetKeepAliveTimer())
        {
            KeepAliveTimer::Update(*keepAlive);
        }
        // Client survey update.
        if (const std::shared_ptr<qm_waypoints::QMWaypointManager> waypoints =
                qm_waypoints::GetWaypointManager())
        {
            waypoints->Update(elapsed);
        }
        UpdateHousingSystem();
        if (NetworkService* const network = GetNetworkService())
        {
            network->Poll();
        }
        RenderFrame();

        m_appTime += m_frameSeconds;
        limiter.EndPass();
    }
    return 1;
}

void QMApplication::Shutdown()
{
    // Init may have stopped part-way: touch only what exists.
    if (m_stateManager)
    {
        m_stateManager->Change(kShutdownStateId);
    }

    qm_thread_monitor::DestroyQMThreadManager(); // every job, worker and disk thread stops
    // The start-up started the program's clock; a later start-up in this process must find it
    // unstarted, as a new process would, or what it times before starting it (the login music's
    // load) is measured from the last run's start and waits that long after the new one.
    ResetTimer();
    // The interface's script state lives in the application's script memory: it must go while
    // that memory lives, also when no shutdown state ran.
    qm_interface::ShutdownInterface();
    RemoveAppInterfaceShell();
    DestroyLoginManager();
    DestroyAppLoginHost();

    DestroyMainWindow();
    UnregisterWindowClass();

    m_cursor.reset();
    m_stateManager.reset();
    m_eventProcessor.reset();
    m_infoLog = nullptr;
    m_errorLog = nullptr;
    m_lock.reset();
}

bool QMApplication::CreateAppWindow(uint16_t width, uint16_t height, uint16_t depth, bool fullScreen,
                                    bool showFrame)
{
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_fullScreen = fullScreen;
    m_showFrame = showFrame;
    if (!RegisterWindowClass())
    {
        ErrorPrintf("The window system could not be started.\n");
        return false;
    }
    if (!CreateMainWindow(width, height, fullScreen, showFrame))
    {
        ErrorPrintf("The main window could not be created.\n");
        return false;
    }
    m_windowCreated = true;
    return true;
}

bool QMApplication::ResetDevice()
{
    if (m_cursor)
    {
        m_cursor->Show(false);
    }
    const bool ok = SetDisplayMode(m_width, m_height, m_depth, m_fullScreen);
    if (m_cursor)
    {
        m_cursor->SetClientRelative(!m_fullScreen);
        m_cursor->SetPosition(m_width / 2, m_height / 2);
        m_cursor->Show(true);
    }
    return ok;
}

void QMApplication::ApplyDisplaySettings(bool force)
{
    if (!m_windowCreated)
    {
        return;
    }
    GraphicsSettings& settings = GetGraphicsSettings();
    const bool fullScreenMode = settings.useFullScreen;
    DisplayModeSetting& mode = fullScreenMode ? settings.fullScreen : settings.windowed;
    uint32_t& width = mode.width;
    uint32_t& height = mode.height;
    uint32_t& depth = mode.depth;

    const uint16_t savedWidth = m_width;
    const uint16_t savedHeight = m_height;
    const uint16_t savedDepth = m_depth;
    const bool savedFullScreen = m_fullScreen;
    const bool savedShowFrame = m_showFrame;

    const bool changed = AdjustDisplayMode(width, height, depth, fullScreenMode, false);

    m_width = static_cast<uint16_t>(width);
    m_height = static_cast<uint16_t>(height);
    m_depth = static_cast<uint16_t>(depth);
    m_fullScreen = settings.useFullScreen;
    m_showFrame = settings.showWindowFrame;

    const bool ok = ResetDevice();

    if (force || changed)
    {
        ApplyWindowStyle(m_showFrame, m_width, m_height, m_fullScreen);
        CreateMainWindow(static_cast<uint16_t>(width), static_cast<uint16_t>(height), m_fullScreen,
                         settings.showWindowFrame);
    }

    if (ok && m_eventProcessor)
    {
        // The game interface learns the new size ("SystemData.screenResolution"); in the play
        // state the UI interface's own event 3 is queued.
        qm_interface::SetInterfaceResolution(m_width, m_height);
        Event displayChanged(kEventDisplayChanged);
        m_eventProcessor->Dispatch(displayChanged);
        ResolutionChangedEvent resolutionChanged;
        m_eventProcessor->Dispatch(resolutionChanged);
        CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get();
        if (ui != nullptr && IsInPlayState())
        {
            ui->QueueEvent(CorvUi::kEventReloadInterface);
        }
        GetService<ISettingsWorldViewer>().ApplyViewport();
    }
    if (!ok)
    {
        width = savedWidth;
        height = savedHeight;
        depth = savedDepth;
        settings.useFullScreen = savedFullScreen;
        settings.showWindowFrame = savedShowFrame;
        m_width = savedWidth;
        m_height = savedHeight;
        m_depth = savedDepth;
        m_fullScreen = savedFullScreen;
        m_showFrame = savedShowFrame;
    }
    PushResolutionSettings(true);
}

bool QMApplication::ToggleInterface()
{
    if (!IsInPlayState())
    {
        return false;
    }
    m_interfaceShown = !m_interfaceShown;
    // The UI interface's hide switch becomes the opposite of the flag.
    if (CorvUi::CorvelInterface* ui = CorvUi::CorvelInterface::Get())
    {
        ui->SetHidden(!m_interfaceShown);
    }
    return true;
}

void QMApplication::SetWindowTitle(const char* text)
{
    plat::SetWindowTitle(GetMainWindow(), text);
}

bool QMApplication::IsInPlayState() const
{
    const AppState* current = m_stateManager ? m_stateManager->GetCurrent() : nullptr;
    return current != nullptr && current->GetId() == kPlayStateId;
}

void QMApplication::SetUpUserFolders()
{
    const std::string documents = plat::GetDocumentsFolder();
    const std::string common = plat::GetCommonAppDataFolder();
    const std::u16string n1 = FolderName(kFolderNameProduct);
    const std::u16string n2 = FolderName(kFolderNameClient);
    const std::u16string n3 = FolderName(kFolderNameSettings);
    const std::u16string n4 = FolderName(kFolderNameShaderCache);
    const std::u16string n5 = FolderName(kFolderNameScreenshots);
    // The shared folder's name is two strings with a blank between; each empty one is missing.
    const auto half = [](uint32_t stringId)
    {
        const std::u16string text = FolderName(stringId);
        return text.empty() ? std::u16string(kMissingFolderName) : text;
    };
    const std::u16string n6 = half(kFolderNameSharedFirst) + u" " + half(kFolderNameSharedSecond);

    m_userFolders[0] = Join(documents, n1);
    m_userFolders[1] = Join(m_userFolders[0], n2);
    m_userFolders[2] = Join(m_userFolders[0], n6);
    m_userFolders[3] = Join(common, n1);
    m_userFolders[4] = Join(m_userFolders[3], n2);
    m_userFolders[5] = Join(m_userFolders[1], n5);
    m_userFolders[6] = Join(m_userFolders[1], n3);
    m_userFolders[7] = Join(m_userFolders[2], n3);
    m_userFolders[8] = Join(m_userFolders[4], n4);
}

void QMApplication::EnsureUserFolder(int index)
{
    const auto ensure = [this](int folder)
    {
        const std::string& path = m_userFolders[folder];
        const std::u16string wide = Utf8ToUtf16String(path);
        if (!path.empty() && !PathExists(wide))
        {
            CreateFolder(wide);
        }
    };
    if (index == 8)
    {
        ensure(3);
        ensure(4);
    }
    else
    {
        ensure(0);
        ensure(1);
        // Folder 7 lies below folder 2, not below folder 1.
        if (index == 7)
        {
            ensure(2);
        }
    }
    ensure(index);
}

void QMApplication::GetDirectoryA(int index, char* buffer, size_t size)
{
    CopyCut(m_userFolders[index], buffer, size);
}

std::string QMApplication::GetDirectory(int index)
{
    return m_userFolders[index];
}

void QMApplication::GetLogsFolder(char* buffer, size_t size) const
{
    if (m_basePath.empty())
    {
        CopyCut("logs", buffer, size);
    }
    else
    {
        CopyCut(m_basePath + "/logs", buffer, size);
    }
}

void QMApplication::WriteInfo(const char* text)
{
    if (m_infoLog != nullptr && m_lock)
    {
        const std::lock_guard<std::mutex> guard(*m_lock);
        m_infoLog->Write(text);
    }
}

void QMApplication::WriteError(const char* text)
{
    if (m_errorLog != nullptr && m_lock)
    {
        const std::lock_guard<std::mutex> guard(*m_lock);
        m_errorLog->Write(text);
    }
}

void QMApplication::SetLogSinks(LogSink* info, LogSink* error)
{
    m_infoLog = info;
    m_errorLog = error;
}

void QMApplication::GetClientVersion(int& a, int& b, int& c, int& d, int& e) const
{
    a = m_version[0];
    b = m_version[1];
    c = m_version[2];
    d = m_version[3];
    e = m_version[4];
}

void QMApplication::AbortStartUp(const char* reason)
{
    std::fprintf(stderr, "client: start-up stopped: %s\n", reason);
    ErrorPrintf("Start-up stopped: %s\n", reason);
    m_startUpFailed = true;
    m_rendererFailed = 1;
    m_running = false;
}

void DebugPrintf(const char* format, ...)
{
    char text[kLogLineSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (QMApplication* app = QMApplication::GetInstance())
    {
        app->WriteInfo(text);
    }
}

void ErrorPrintf(const char* format, ...)
{
    char text[kLogLineSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (QMApplication* app = QMApplication::GetInstance())
    {
        app->WriteError(text);
    }
}

void DispatchApplicationEvent(Event& event)
{
    QMApplication* const app = QMApplication::GetInstance();
    if (app != nullptr && app->GetEventProcessor() != nullptr)
    {
        app->GetEventProcessor()->Dispatch(event);
    }
}

void DispatchApplicationEvent(uint32_t eventId)
{
    Event event(eventId);
    DispatchApplicationEvent(event);
}
