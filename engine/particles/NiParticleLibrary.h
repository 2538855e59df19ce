// Start-up and shutdown of the particle library: registers its streamable classes with the
// scene-file class registry while the engine runs and owns the update-task pool.
#pragma once

class NiParticleLibrary
{
public:
    // Adds the library to the engine's library table; only the first call adds it. Call it
    // before NiInit.
    static void StaticSetup();
    static void Startup();
    // Stops the parallel update manager's queued and running work before the pool goes.
    static void Shutdown();
};
