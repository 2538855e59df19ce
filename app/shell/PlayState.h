// State 3: the world connected to the user interface; updates the world every frame.
#pragma once

#include "app/shell/AppState.h"

class PlayState : public AppState
{
public:
    PlayState() : AppState(kPlayStateId) {}
    void Enter(AppState* previous) override;
    void Update(uint32_t elapsedMs) override;
    void Exit(AppState* next) override;
};
