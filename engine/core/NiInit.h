// Engine start-up and shutdown: the allocator and memory manager, the core library (through the
// pre-start and post-shutdown hooks) and the table of further libraries.
#pragma once

#include "engine/core/NiAllocator.h"
#include "engine/core/NiInitOptions.h"

using NiLibraryFunction = void (*)();

// Starts the engine. With null options the engine makes options of its own holding a new
// NiDefaultAllocator that it owns; a later call keeps the allocator already installed.
void NiInit(const NiInitOptions* options = nullptr);
// Stops every library in reverse order, then the core library, then engine memory.
void NiShutdown();

// The library table holds kNiMaxLibraries entries; a full table refuses the entry (false).
inline constexpr unsigned int kNiMaxLibraries = 16;
bool NiAddLibrary(NiLibraryFunction startUp, NiLibraryFunction shutdown);
// Runs the shutdown of a started entry at once, then removes it; unknown pairs change nothing.
void NiRemoveLibrary(NiLibraryFunction startUp, NiLibraryFunction shutdown);
unsigned int NiGetLibraryCount();

// Installs the core library's start-up and shutdown as the pre-start and post-shutdown hooks.
void NiSetHooks();
// Sets the hooks directly (null clears one).
void NiSetPreStartHook(NiLibraryFunction hook);
void NiSetPostShutdownHook(NiLibraryFunction hook);

bool NiIsInitialized();
// The options of the last NiInit (null before the first).
const NiInitOptions* NiGetInitOptions();
