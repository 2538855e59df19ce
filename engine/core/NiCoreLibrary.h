// Start-up and shutdown of the engine's core library: the process-wide structures every other
// engine part relies on, created before and destroyed after every registered library.
#pragma once

class NiCoreLibrary
{
public:
    // Installs Startup and Shutdown as the engine's pre-start and post-shutdown hooks; only the
    // first call acts.
    static void StaticSetup();
    // Creates the core statics; later calls while started do nothing.
    static void Startup();
    // Destroys them, the global string table last; does nothing unless started.
    static void Shutdown();
    static bool IsStarted();
    // How many times Startup and Shutdown really ran, for diagnostics.
    static unsigned int GetStartupRuns();
    static unsigned int GetShutdownRuns();
};
