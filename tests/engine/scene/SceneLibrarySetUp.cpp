// Every test of this suite runs with the scene library in the engine's library table, as the
// client sets it up before it starts the engine.
#include "engine/scene/NiSceneLibrary.h"

namespace
{
const bool s_sceneLibrarySetUp = (NiSceneLibrary::StaticSetup(), true);
} // namespace
