// Reading back what a game shader wrote into its texture stages (saved or plain), for the
// recording-device tests of the fixed-function game shaders.
#pragma once

#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiD3DTextureStageGroup.h"

#include <cstdint>
#include <cstring>
#include <map>

namespace gameshadertest
{
// A stage's states as written, by state number.
inline std::map<uint32_t, uint32_t> StageStates(const NiD3DTextureStage* stage)
{
    std::map<uint32_t, uint32_t> states;
    for (uint32_t state = 0; state < NiD3DTextureStageGroup::kStageStates; ++state)
    {
        uint32_t value = 0;
        bool saved = false;
        if (stage->GetTextureStageGroup()->GetStageState(state, value, saved))
        {
            states[state] = value;
        }
    }
    return states;
}

// One state, or 0xDEAD when the stage never wrote it.
inline uint32_t StageState(const NiD3DTextureStage* stage, uint32_t state)
{
    uint32_t value = 0;
    bool saved = false;
    return stage->GetTextureStageGroup()->GetStageState(state, value, saved) ? value : 0xDEADu;
}

inline float StageFloat(const NiD3DTextureStage* stage, uint32_t state)
{
    const uint32_t bits = StageState(stage, state);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
} // namespace gameshadertest
