// State 3: the world connected to the user interface; updates the world every frame.
#pragma once

#include "app/shell/AppState.h"

#include <memory>

class WarmedWorldShaders;
class WorldProgramWarmUp;

class PlayState : public AppState
{
public:
    PlayState();
    ~PlayState() override;
    void Enter(AppState* previous) override;
    void Update(uint32_t elapsedMs) override;
    void Exit(AppState* next) override;
    // Whether the world's programs are still being warmed, a step a frame.
    bool IsWarmingUp() const { return m_warmUp != nullptr; }

private:
    // The world's shaders, warmed one step a frame as play begins, held until it ends.
    std::unique_ptr<WarmedWorldShaders> m_warmedShaders;
    std::unique_ptr<WorldProgramWarmUp> m_warmUp;
};
