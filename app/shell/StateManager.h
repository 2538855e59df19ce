// Holds the application's states by id, owns them, and switches between them: the state left
// gets Exit with the next state, the state entered gets Enter with the previous one.
#pragma once

#include <map>
#include <memory>

class AppState;

class StateManager
{
public:
    StateManager();
    virtual ~StateManager();
    StateManager(const StateManager&) = delete;
    StateManager& operator=(const StateManager&) = delete;

    // Takes the state; false (and the state is deleted) for null or an id already held.
    bool Add(std::unique_ptr<AppState> state);
    // Switches to the state with that id; an id not held is ignored. Changing to the current
    // id runs its Exit and Enter again.
    virtual void Change(int id);
    // Exit (null) on the current state; afterwards no state is current.
    virtual void LeaveCurrent();

    AppState* GetCurrent() const { return m_current; }
    AppState* Find(int id) const;

private:
    std::map<int, std::unique_ptr<AppState>> m_states;
    AppState* m_current = nullptr;
};
