// The seam between the game and the scene-graph engine: starting and stopping the engine with the
// game's allocator and file hooks, and the list of display modes the settings may choose from.
#pragma once

#include "engine/core/NiAllocator.h"
#include "engine/core/NiFile.h"

#include <cstdint>
#include <list>

class NiDX9AdapterDesc;

// The engine's allocator: every engine block comes from the calling thread's current game
// allocator and goes back through the allocator named in its block header.
class QMLodestarAllocator final : public NiAllocator
{
public:
    void* Allocate(size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize, const char* file,
                   int line, const char* function) override;
    void Deallocate(void* memory, NiMemEventType event, size_t sizeInBytes) override;
    void* Reallocate(void* memory, size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize,
                     size_t oldSize, const char* file, int line, const char* function) override;
    bool TrackAllocate(const void* memory, size_t size, NiMemEventType event, const char* file, int line,
                       const char* function) override;
    bool TrackDeallocate(const void* memory, NiMemEventType event) override;
    void Initialize() override {}
    void Shutdown() override {}
    bool VerifyAddress(const void* memory) override;
};

// One size the adapter offers; bit 0 of depthFlags: at 32 bits per pixel, bit 1: at 16.
struct DisplayMode
{
    int32_t width = 0;
    int32_t height = 0;
    uint32_t depthFlags = 0;
};

inline constexpr uint32_t kDisplayModeDepth32 = 0x1;
inline constexpr uint32_t kDisplayModeDepth16 = 0x2;

// Sorted by width, then height; at most one entry per size, none below 800 x 600.
using DisplayModeList = std::list<DisplayMode>;
DisplayModeList& GetDisplayModeList();
// Enters the adapter's 16- and 32-bit modes of at least 800 x 600 and sorts the list.
void BuildDisplayModeList(const NiDX9AdapterDesc* adapter);
// The same from plain (width, height, bits per pixel) triples, for callers without an adapter.
void AddDisplayMode(DisplayModeList& list, uint32_t width, uint32_t height, int32_t bitsPerPixel);
void SortDisplayModeList(DisplayModeList& list);

// Starts the engine: scene library, allocator, display modes, file hooks, image converter,
// no texture preloading, copy type 1 for cloned names. Also installs the renderer glue as the
// display-mode control.
void StartEngine();
// Releases the renderer, clears the mode list and shuts the engine down.
void ShutdownEngine();
bool IsEngineStarted();
