// Type records of the scene-graph test classes.
#include "tests/engine/core/SceneTestObjects.h"

namespace scenetest
{
NiImplementRTTI(TestProperty, NiProperty);
NiImplementRTTI(SharedProperty, NiProperty);
NiImplementRTTI(TestController, NiTimeController);
NiImplementRTTI(TestLeaf, NiAVObject);
} // namespace scenetest
