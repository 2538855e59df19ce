// The base of the application object: the state manager and the run flag of the main loop.
#pragma once

#include "app/shell/StateManager.h"

#include <memory>

template <class T> class Application
{
public:
    virtual ~Application() = default;

    virtual bool Init(const char* commandLine) = 0;
    virtual int Run() = 0;
    virtual void Idle() = 0;
    virtual void Shutdown() = 0;

    StateManager* GetStateManager() const { return m_stateManager.get(); }
    bool IsRunning() const { return m_running; }
    // Clearing the flag ends the main loop after the current pass.
    void SetRunning(bool running) { m_running = running; }

protected:
    std::unique_ptr<StateManager> m_stateManager;
    bool m_running = true;
};
