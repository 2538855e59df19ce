// Start-up and shutdown of the engine's scene library: registers its streamable classes with the
// scene-file class registry and creates its shared statics while the engine runs, adds its
// image-file readers to every new image converter, and installs the shadow services that the
// core's lights and shadow generators use.
#pragma once

class NiSceneLibrary
{
public:
    // Installs the readers and shadow services and adds the library to the engine's library
    // table; only the first call adds it. Call it before NiInit, or before a later NiInit that
    // then starts it.
    static void StaticSetup();
    // The readers and shadow services alone; the shadow classes call it when they are made, so
    // that a shadow map or technique never meets the core without them.
    static void InstallServices();
    static void Startup();
    static void Shutdown();
};
