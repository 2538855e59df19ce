// What the login server's machine survey asks of this machine: the system, processor, memory,
// desktop and display adapter, the edition file and the developer key. Every query answers
// with 0, empty or false instead of failing; tests replace the whole object with a scripted one.
#pragma once

#include "platform/ServiceSlot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat
{

struct CpuIdWords
{
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// What reading the display adapter gave (the renderer's current OpenGL context, if any).
enum class AdapterQuery
{
    kNoDirect3D,   // no adapter object could be made
    kNoIdentifier, // the object gave no identifier for adapter 0
    kFound,
};

class MachineProbes
{
public:
    virtual ~MachineProbes() = default;

    // The developer key is a key-value file that the client only opens, never creates: with
    // it missing, reads give false and writes do nothing.
    virtual bool ReadKeyValue(const std::string& name, uint32_t& value);
    virtual void WriteKeyValue(const std::string& name, uint32_t value);

    // Seconds since 1970, low 32 bits.
    virtual uint32_t GetCurrentTime();
    // The lines of "verinfo", else "client/verinfo", each cut at 255 characters; empty when
    // neither opens.
    virtual std::vector<std::string> ReadVerinfoLines();
    virtual bool GetOsVersion(uint32_t& major, uint32_t& minor, uint32_t& build);
    virtual uint64_t GetPhysicalMemoryBytes();
    // The primary desktop: width, height and planes x bits per pixel; false when unknown.
    virtual bool GetDesktop(uint32_t& width, uint32_t& height, uint32_t& depth);
    // The DirectX "Version" text; empty when there is none (never on this platform).
    virtual std::string GetDirectXVersionValue();
    // The DirectX probe's word (major in bits 8-15); 0 where there is no DirectX.
    virtual uint32_t RunDirectXProbe();
    // A DVD-capable drive is known to the kernel; no device is opened.
    virtual bool HasDvdDrive();
    // 386 and 486 name those processors; anything else is a later one.
    virtual uint32_t GetProcessorType();
    // The identification instruction; false where it does not exist.
    virtual bool CpuId(uint32_t leaf, CpuIdWords& words);
    // The kernel's idea of the clock in MHz; 0 when it has none.
    virtual uint32_t GetKernelCpuMHz();
    // The clock measured over 100 ms with the time-stamp counter; 0 where there is none.
    virtual uint32_t MeasureCpuMHz();
    virtual uint32_t GetProcessorCount();
    virtual AdapterQuery ReadAdapter0(std::string& description, uint32_t& vendorId, uint32_t& deviceId);
};

// The developer key file's name, inside the folder given below.
extern const char* const kDeveloperKeyFileName;
// The folder holding the developer key; empty (the start) means the key is missing.
void SetDeveloperKeyFolder(const std::string& folder);

// The probes in use are `GetService<plat::MachineProbes>()`: these real ones unless a test
// installed others.

// Key-value text as the developer key holds it: "name=value" lines, decimal values. Lines that
// do not parse are kept as they are when a value is written.
bool FindKeyValue(const std::string& text, const std::string& name, uint32_t& value);
std::string ReplaceKeyValue(const std::string& text, const std::string& name, uint32_t value);

} // namespace plat
