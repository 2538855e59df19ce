// Start-up and shutdown of the engine's scene library: registers its streamable classes with the
// scene-file class registry while the engine runs.
#pragma once

class NiSceneLibrary
{
public:
    // Adds the library to the engine's library table; only the first call acts. Call it before
    // NiInit, or before a later NiInit that then starts it.
    static void StaticSetup();
    static void Startup();
    static void Shutdown();
};
