// The start-up system probe: processor identification (count, measured clock, name), the test
// for a host compatibility layer and its full-screen entry points, and a few system queries.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>

struct ProcessorRecord
{
    char* name = nullptr;      // points at the probe's 49-byte name buffer
    uint32_t logicalCount = 0; // logical processors
    uint64_t clockKHz = 0;     // measured processor clock in kHz
};

// The processor-identification kit the probe runs; the platform supplies one, tests their own.
class IProcessorKit
{
public:
    virtual ~IProcessorKit() = default;
    // Fills the record; `measureMs` is how long the clock may be measured.
    virtual void Identify(ProcessorRecord& record, uint32_t measureMs) = 0;
};

// The host's compatibility layer, when the program runs inside one.
class IHostLayer
{
public:
    virtual ~IHostLayer() = default;
    // The layer's OS text, or null when the layer has no such entry point.
    virtual const char* GetOsText() = 0;
    // Each entry point may be missing (false / nullptr answers "not present").
    virtual bool HasFullscreenEntryPoints() = 0;
    virtual void StartFullscreen(bool flag) = 0;
    virtual int SetFullscreen(bool flag) = 0;
    virtual int IsFullscreen() = 0;
};

// The kit the probe runs is `GetService<IProcessorKit>()`, the host's own processor facts until
// a test installs another. The layer is whatever is installed in `ServiceSlot<IHostLayer>`;
// with none installed there is no compatibility layer.
template <> IProcessorKit& DefaultService<IProcessorKit>();

void ProbeSystem();
bool IsSystemProbed();
// Forgets the probe so that the next query runs it again.
void ResetSystemProbe();
// How many times the probe has run in this process.
uint32_t GetProbeRunCount();

// Logical processor count; probes first when the probe has not run.
uint32_t GetProcessorCount();
const ProcessorRecord& GetProcessorRecord();
const char* GetProcessorName();
bool IsCompatibilityLayer();

uint32_t GetTotalPhysicalMemoryMB();
uint32_t GetProcessorSpeedMHz();
void GetOsVersion(uint32_t& major, uint32_t& minor);
// Writes a text to the debug output under a process-wide lock.
void DebugOutput(const char* text);

void StartFullscreen(bool flag);
bool SetFullscreen(bool flag);
bool IsFullscreen();
