// Fuzz target: a scene file from arbitrary bytes, loaded from memory with the engine started, and
// every loaded graph saved back to memory.
#include "fuzz/SceneFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSceneFile(data, size, [](NiObject*) {});
}
