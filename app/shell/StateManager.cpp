// State switching.
#include "app/shell/StateManager.h"

#include "app/shell/AppState.h"

StateManager::StateManager() = default;
StateManager::~StateManager() = default;

bool StateManager::Add(std::unique_ptr<AppState> state)
{
    if (!state)
    {
        return false;
    }
    const int id = state->GetId();
    return m_states.emplace(id, std::move(state)).second;
}

AppState* StateManager::Find(int id) const
{
    const auto it = m_states.find(id);
    return it == m_states.end() ? nullptr : it->second.get();
}

void StateManager::Change(int id)
{
    AppState* next = Find(id);
    if (next == nullptr)
    {
        return;
    }
    AppState* previous = m_current;
    if (previous != nullptr)
    {
        previous->Exit(next);
    }
    m_current = next;
    next->Enter(previous);
}

void StateManager::LeaveCurrent()
{
    if (m_current != nullptr)
    {
        m_current->Exit(nullptr);
    }
    m_current = nullptr;
}
