// State 2: builds the world-side managers when entered; clears the login lists of the scripts
// when left.
#pragma once

#include "app/shell/AppState.h"

class LoginState : public AppState
{
public:
    LoginState() : AppState(kLoginStateId) {}
    void Enter(AppState* previous) override;
    void Exit(AppState* next) override;
};
