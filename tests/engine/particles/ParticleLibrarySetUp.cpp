// Every test of this suite runs with the scene, animation and particle libraries started, as the
// client sets them up before it starts the engine.
#include "engine/animation/NiAnimationLibrary.h"
#include "engine/core/NiInit.h"
#include "engine/particles/NiParticleLibrary.h"
#include "engine/scene/NiSceneLibrary.h"

#include <gtest/gtest.h>

namespace
{
class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { NiInit(nullptr); }
};

const bool s_librariesSetUp =
    (NiSceneLibrary::StaticSetup(), NiAnimationLibrary::StaticSetup(), NiParticleLibrary::StaticSetup(),
     ::testing::AddGlobalTestEnvironment(new EngineEnvironment), true);
} // namespace
