// State 4: tears the game down, roughly the start-up in reverse.
#pragma once

#include "app/shell/AppState.h"

class ShutdownState : public AppState
{
public:
    ShutdownState() : AppState(kShutdownStateId) {}
    void Enter(AppState* previous) override;
};
