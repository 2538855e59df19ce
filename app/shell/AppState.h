// The base of the application's states: a fixed integer id, and Enter, Update and Exit, which
// do nothing unless a state overrides them.
#pragma once

#include <cstdint>

class AppState
{
public:
    explicit AppState(int id) : m_id(id) {}
    virtual ~AppState() = default;
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    virtual void Enter(AppState* /*previous*/) {}
    virtual void Update(uint32_t /*elapsedMs*/) {}
    virtual void Exit(AppState* /*next*/) {}

    int GetId() const { return m_id; }

private:
    int m_id;
};

// The ids of the five states.
constexpr int kClientStartUpStateId = 0;
constexpr int kTitleStateId = 1;
constexpr int kLoginStateId = 2;
constexpr int kPlayStateId = 3;
constexpr int kShutdownStateId = 4;
