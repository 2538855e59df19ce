// Every test of this suite runs with the scene and animation libraries started, as the client
// sets them up before it starts the engine.
#include "engine/animation/NiAnimationLibrary.h"
#include "engine/core/NiInit.h"
#include "engine/scene/NiSceneLibrary.h"

#include <gtest/gtest.h>

namespace
{
class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { NiInit(nullptr); }
};

const bool s_librariesSetUp = (NiSceneLibrary::StaticSetup(), NiAnimationLibrary::StaticSetup(),
                               ::testing::AddGlobalTestEnvironment(new EngineEnvironment), true);
} // namespace
