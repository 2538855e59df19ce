// State 0's base: Enter runs the client's start-up sequence, in its fixed order, before the
// main loop starts.
#pragma once

#include "app/shell/AppState.h"

class StartUpState : public AppState
{
public:
    StartUpState() : AppState(kClientStartUpStateId) {}

    void Enter(AppState* previous) override;
    // Registers the binary asset factories with the asset manager, one object per type.
    virtual void RegisterResourceTypes();
    virtual void CreateAssetManager() {}

protected:
    // Passed to the hue tables; the client's start-up state clears it before the sequence.
    uint8_t m_hueOption = 0;
};
