// Canvases, glyph pages and UI textures are engine objects: the suite runs with the engine and
// its scene library started once, as the client starts them before the interface.
#include "engine/core/NiInit.h"
#include "engine/scene/NiSceneLibrary.h"

#include <gtest/gtest.h>

namespace
{
class UiEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        NiSceneLibrary::StaticSetup();
        NiInit(nullptr);
    }
};

const bool s_uiEngineSetUp = (::testing::AddGlobalTestEnvironment(new UiEngineEnvironment), true);
} // namespace
