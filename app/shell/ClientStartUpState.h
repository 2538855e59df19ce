// State 0 of the client: brings up the asset manager and runs the start-up sequence, then
// moves on to the login state.
#pragma once

#include "app/shell/StartUpState.h"

class ClientStartUpState : public StartUpState
{
public:
    void Enter(AppState* previous) override;
    void CreateAssetManager() override;
};
