// State 4: tears the game down, roughly the start-up in reverse.
#pragma once

#include "app/shell/AppState.h"

class ShutdownState : public AppState
{
public:
    ShutdownState() : AppState(kShutdownStateId) {}
    void Enter(AppState* previous) override;
};

// The systems that keep the interface's script host let go of it (the character-system events, the
// buff list, the damage numbers); the host itself is the interface's. Run before the interface
// shuts down, by the shutdown state and again by the application when start-up stopped part-way.
void ReleaseInterfaceHostHolders();
