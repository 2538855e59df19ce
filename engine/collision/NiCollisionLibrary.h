// Start-up and shutdown of the engine's collision library: the bounding-volume readers and the
// shared conversion sphere live while the engine runs.
#pragma once

class NiCollisionLibrary
{
public:
    // Adds the library to the engine's library table; only the first call adds it. Call it
    // before NiInit.
    static void StaticSetup();
    static void Startup();
    static void Shutdown();
};
