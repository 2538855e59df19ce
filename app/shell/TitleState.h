// State 1: only moves on to the login state.
#pragma once

#include "app/shell/AppState.h"

class TitleState : public AppState
{
public:
    TitleState() : AppState(kTitleStateId) {}
    void Enter(AppState* previous) override;
};
