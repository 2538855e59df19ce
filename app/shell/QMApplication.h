// The one application object: owns the state manager, the event processor, the mouse cursor,
// the window parameters and the user-folder table, and runs the main loop, one pass per frame
// behind the frame limiter.
#pragma once

#include "app/shell/Application.h"
#include "core/static/CSingleton.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class EventProcessor;
class LogSink;
class MouseCursor;

class Event;

class QMApplication : public Application<QMApplication>, public CSingleton<QMApplication>
{
public:
    static constexpr int kUserFolderCount = 9;

    // Becomes the process-wide instance for its lifetime.
    QMApplication();
    ~QMApplication() override;
    QMApplication(const QMApplication&) = delete;
    QMApplication& operator=(const QMApplication&) = delete;

    bool Init(const char* commandLine) override;
    // The main loop; returns 1 once the run flag is cleared.
    int Run() override;
    void Idle() override {}
    void Shutdown() override;

    // Stores the window parameters, registers the window class and creates the window.
    bool CreateAppWindow(uint16_t width, uint16_t height, uint16_t depth, bool fullScreen, bool showFrame);
    // Sets the display mode for the application's values; true when a device results.
    bool ResetDevice();
    // Applies the display part of the settings to the renderer and the window.
    void ApplyDisplaySettings(bool force);
    // Flips the interface-shown flag; only in the play state.
    bool ToggleInterface();
    void SetWindowTitle(const char* text);
    bool IsInPlayState() const;

    // User folders 0-8.
    void SetUpUserFolders();
    void EnsureUserFolder(int index);
    // The folder's path in the caller's buffer, cut to fit and always terminated.
    void GetDirectoryA(int index, char* buffer, size_t size);
    std::string GetDirectory(int index);
    // The "logs" folder: relative to the base path when one is set.
    void GetLogsFolder(char* buffer, size_t size) const;

    // Writes a line to the info or error sink, when one is attached, under the application lock.
    void WriteInfo(const char* text);
    void WriteError(const char* text);
    void SetLogSinks(LogSink* info, LogSink* error);

    MouseCursor* GetMouseCursor() const { return m_cursor.get(); }
    EventProcessor* GetEventProcessor() const { return m_eventProcessor.get(); }
    bool IsGoInternal() const { return m_goInternal; }
    // Started with the developer switch ("developer"): scripts may then open the debug library.
    bool IsDeveloperStart() const { return m_developerStart; }
    bool IsWindowCreated() const { return m_windowCreated; }
    bool IsInterfaceShown() const { return m_interfaceShown; }
    uint16_t GetWidth() const { return m_width; }
    uint16_t GetHeight() const { return m_height; }
    uint16_t GetDepth() const { return m_depth; }
    bool IsFullScreen() const { return m_fullScreen; }
    bool GetShowFrame() const { return m_showFrame; }
    float GetAppTime() const { return m_appTime; }
    float GetFrameSeconds() const { return m_frameSeconds; }
    int GetCurrentStateId() const { return m_currentStateId; }
    uint32_t GetRendererFailed() const { return m_rendererFailed; }
    void SetRendererFailed(uint32_t value) { m_rendererFailed = value; }
    void GetClientVersion(int& a, int& b, int& c, int& d, int& e) const;
    // Written by the player's status when war mode changes; the cursor shows its variant.
    int32_t GetWarModeState() const { return m_warModeState; }
    void SetWarModeState(int32_t value) { m_warModeState = value; }

    // Ends a start-up that cannot go on (no window, hence no renderer): a clear line on the
    // error output, the run flag cleared and a failing exit code for the process.
    void AbortStartUp(const char* reason);
    bool HasStartUpFailed() const { return m_startUpFailed; }

protected:
    // Makes the state manager; null when it cannot be made.
    virtual std::unique_ptr<StateManager> CreateStateManager();

private:
    std::unique_ptr<MouseCursor> m_cursor;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint16_t m_depth = 0;
    bool m_showFrame = true;
    bool m_fullScreen = false;
    std::unique_ptr<EventProcessor> m_eventProcessor;
    LogSink* m_errorLog = nullptr;
    LogSink* m_infoLog = nullptr;
    float m_appTime = 0.0f;
    float m_frameSeconds = 0.0f;
    int32_t m_warModeState = 0;
    std::unique_ptr<std::mutex> m_lock;
    bool m_interfaceShown = true;
    std::string m_basePath;
    int m_currentStateId = 0;
    uint32_t m_rendererFailed = 0;
    std::map<int, std::string> m_userFolders;
    bool m_windowCreated = false;
    bool m_goInternal = false;
    bool m_developerStart = false;
    bool m_startUpFailed = false;
    int m_version[5] = {69, 0, 0, 1, 1};
};

// Sets the five version numbers: the defaults 69, 0, 0, 1, 1 (there is no version resource
// to read them from on this platform).
void ReadExecutableVersion(int& a, int& b, int& c, int& d, int& e);

// Hands an event to the application's event processor; nothing happens while no application or
// processor exists.
void DispatchApplicationEvent(Event& event);
void DispatchApplicationEvent(uint32_t eventId);

// printf-style lines to the application's info and error logs; any thread may call them.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ErrorPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
