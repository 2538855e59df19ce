// The character and fixture tests build and read engine scenes: the scene, animation, collision
// and particle libraries are set up and the engine started before any test runs.
#include "engine/animation/NiAnimationLibrary.h"
#include "engine/collision/NiCollisionLibrary.h"
#include "engine/core/NiInit.h"
#include "engine/particles/NiParticleLibrary.h"
#include "engine/scene/NiSceneLibrary.h"

#include <gtest/gtest.h>

namespace
{
class AssetEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { NiInit(nullptr); }
};

const bool s_assetEngineSetUp =
    (NiSceneLibrary::StaticSetup(), NiAnimationLibrary::StaticSetup(), NiCollisionLibrary::StaticSetup(),
     NiParticleLibrary::StaticSetup(), ::testing::AddGlobalTestEnvironment(new AssetEngineEnvironment), true);
} // namespace
