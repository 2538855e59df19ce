// The lines start-up writes to the log about the operating system and the display adapter, and the adapter
// values that later start-up steps read (the shader settings, the hardware-chosen defaults).
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <functional>
#include <string>

struct SystemReportValues
{
    plat::d3d9::AdapterIdentifier adapterIdentifier;
    std::string adapterName;       // at most 255 characters
    uint64_t videoMemoryBytes = 0; // 0 when no adapter answered the query
    uint32_t vertexShaderMajor = 0;
    uint32_t vertexShaderMinor = 0;
    uint32_t pixelShaderMajor = 0;
    uint32_t pixelShaderMinor = 0;
    uint32_t maxVertexShaderConstants = 0;
    uint32_t vendorFlags = 0; // bit 0: an adapter of vendor 0x10DE or 0x12D2
};

inline constexpr uint32_t kVendorFlagPreferred = 0x1;

const SystemReportValues& GetSystemReportValues();
void ResetSystemReportValues();

// The total video memory of the first adapter in bytes, or false when none is known. Without an
// installed query the OpenGL adapter is asked; tests install their own, an empty one restores it.
using VideoMemoryQuery = std::function<bool(uint64_t& bytes)>;
void SetVideoMemoryQuery(VideoMemoryQuery query);

// Writes the report lines to the info log and fills the values; harmless to run again.
void ReportSystemInfo();
// "Linux <release> (<machine>)", at most 255 characters.
std::string GetOSVersionText();
