// Canvases and glyph pages are engine objects: the suite runs with the engine's memory started,
// as the client starts it before the interface.
#include "engine/core/NiInit.h"

#include <gtest/gtest.h>

namespace
{
class UiEngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { NiInit(nullptr); }
};

const bool s_uiEngineSetUp = (::testing::AddGlobalTestEnvironment(new UiEngineEnvironment), true);
} // namespace
