// Start-up and shutdown of the engine's material framework: while the engine runs, the core's
// standard-material slot makes NiStandardMaterial (the renderer's initial default material) and
// gives it the renderer's program caches.
#pragma once

class NiMaterialsLibrary
{
public:
    // Adds the library to the engine's library table; only the first call adds it. Call it before
    // NiInit, or before a later NiInit that then starts it.
    static void StaticSetup();
    static void Startup();
    static void Shutdown();
};
