// Start-up and shutdown of the engine's animation library: fills the key operation table, adds
// the library to the engine's library table, registers its streamable classes with the
// scene-file class registry while the engine runs and holds the shared text-key names.
#pragma once

class NiFixedString;

class NiAnimationLibrary
{
public:
    // Fills the key table and adds the library to the engine's library table; only the first
    // call adds it. Call it before NiInit, or before a later NiInit that then starts it.
    static void StaticSetup();
    static void Startup();
    static void Shutdown();

    // The text keys that mark where a sequence starts and ends; null while the library is stopped.
    static const NiFixedString& GetStartTextKey();
    static const NiFixedString& GetEndTextKey();
};
