// A snapshot of the loaded modules (the executable and its shared objects) with their load
// segments, taken outside any signal handler so that a crash report can read it safely.
#pragma once

#include <cstddef>
#include <cstdint>

struct LoadedModule
{
    static constexpr int kMaxSegments = 16;
    struct Segment
    {
        uintptr_t start = 0; // run-time address
        size_t memorySize = 0;
        size_t fileSize = 0;
    };

    uintptr_t base = 0; // lowest run-time address of the module's load segments
    char path[512] = {};
    int segmentCount = 0;
    Segment segments[kMaxSegments];
};

// Takes the snapshot again; call after start-up and after loading a shared object.
void RefreshModuleSnapshot();
int ModuleSnapshotCount();
const LoadedModule* ModuleSnapshotAt(int index); // in rising base order

// The module whose load segments hold the address, with the 1-based segment number and the
// offset into that segment; null when the address lies in no module.
const LoadedModule* FindModuleOfAddress(uintptr_t address, int* segmentNumber, uintptr_t* offset);
