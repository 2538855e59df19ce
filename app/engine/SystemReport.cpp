// The system report.
#include "app/engine/SystemReport.h"

#include "app/engine/RendererGlue.h"
#include "app/shell/QMApplication.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/NiDX9SystemDesc.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <sys/utsname.h>

#include <cstring>

namespace
{
constexpr size_t kMaxText = 255;

SystemReportValues& Values()
{
    static SystemReportValues values;
    return values;
}

VideoMemoryQuery& Query()
{
    static VideoMemoryQuery query;
    return query;
}

// The adapter object's answer for the first adapter; drivers that do not say give none.
bool AskTheAdapter(uint64_t& bytes)
{
    const plat::d3d9::Direct3D* direct3D = NiDX9Renderer::GetDirect3D();
    return direct3D != nullptr && direct3D->GetAdapterVideoMemory(0, bytes);
}
} // namespace

const SystemReportValues& GetSystemReportValues()
{
    return Values();
}

void ResetSystemReportValues()
{
    Values() = SystemReportValues();
}

void SetVideoMemoryQuery(VideoMemoryQuery query)
{
    Query() = std::move(query);
}

std::string GetOSVersionText()
{
    utsname name{};
    if (uname(&name) != 0)
    {
        return "Version determination unsupported";
    }
    std::string text = std::string("Linux ") + name.release + " (" + name.machine + ")";
    if (text.size() > kMaxText)
    {
        text.resize(kMaxText);
    }
    return text;
}

void ReportSystemInfo()
{
    const NiDX9SystemDesc* system = NiDX9Renderer::GetSystemDesc();
    const NiDX9AdapterDesc* adapter = system != nullptr ? system->GetAdapter(0) : nullptr;
    if (adapter == nullptr)
    {
        return;
    }
    SystemReportValues& values = Values();
    const plat::d3d9::AdapterIdentifier& identifier = adapter->GetIdentifier();
    values.adapterIdentifier = identifier;

    const uint32_t high = static_cast<uint32_t>(identifier.driverVersion >> 32);
    const uint32_t low = static_cast<uint32_t>(identifier.driverVersion);
    DebugPrintf("OS Version: %s\n", GetOSVersionText().c_str());
    DebugPrintf("Adapter: [%s]\n", identifier.description);
    DebugPrintf("Driver Version %d.%d.%d.%d\n", static_cast<int>(high >> 16), static_cast<int>(high & 0xFFFF),
                static_cast<int>(low >> 16), static_cast<int>(low & 0xFFFF));
    DebugPrintf("WHQL Certified: %s\n", identifier.whqlLevel != 0 ? "Yes" : "No");
    DebugPrintf("VendorID: %x (%x)\n", identifier.vendorId, identifier.deviceId);

    values.adapterName.assign(identifier.description,
                              strnlen(identifier.description, sizeof(identifier.description)));
    if (values.adapterName.size() > kMaxText)
    {
        values.adapterName.resize(kMaxText);
    }

    values.videoMemoryBytes = 0;
    uint64_t bytes = 0;
    if (Query() ? Query()(bytes) : AskTheAdapter(bytes))
    {
        values.videoMemoryBytes = bytes;
        DebugPrintf("Video Memory: %dmb\n", static_cast<int>(bytes >> 20));
    }

    if (identifier.vendorId == 0x10DE || identifier.vendorId == 0x12D2)
    {
        values.vendorFlags |= kVendorFlagPreferred;
    }

    if (NiDX9Renderer* renderer = GetGlueRenderer())
    {
        const plat::d3d9::Caps& caps = renderer->GetDeviceCaps();
        values.vertexShaderMajor = (caps.vertexShaderVersion >> 8) & 0xFF;
        values.vertexShaderMinor = caps.vertexShaderVersion & 0xFF;
        values.pixelShaderMajor = (caps.pixelShaderVersion >> 8) & 0xFF;
        values.pixelShaderMinor = caps.pixelShaderVersion & 0xFF;
        values.maxVertexShaderConstants = caps.maxVertexShaderConst;
    }
}
