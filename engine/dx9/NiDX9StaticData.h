// The renderer library's module-wide state that lives from engine start-up to shutdown: the
// display-format candidates of the adapter enumeration, and the start-up and shutdown steps that
// the engine's library table runs.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <vector>

class NiDX9StaticData
{
public:
    // Adds the library to the engine's library table; only the first call acts. A static
    // initialiser of this module makes the call, so NiInit starts the library.
    static void StaticSetup();
    // Once; a second call before the shutdown does nothing.
    static void StaticDataInit();
    // Only after an init.
    static void StaticDataShutdown();
    static bool IsInitialized();

    // The display formats the adapter enumeration tries, in order, without duplicates.
    static const std::vector<plat::d3d9::Format>& GetDisplayFormats();
    static void AddDisplayFormat(plat::d3d9::Format format);
    static void ClearDisplayFormats();
};
