// Machine survey: the record, its stage-by-stage gathering and message 0xD9.
#include "net/login/ClientMetrics.h"

#include "net/login/LoginHost.h"
#include "platform/system/MachineProbes.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

const char* const kHarvestStageValue = "HarvestStageNew";
const char* const kUniqueInstanceIdValue = "UniqueInstanceId";

namespace
{
constexpr uint32_t kSkipFromStage = 21;

struct Edition
{
    const char* name;
    uint8_t number;
};

// A name that begins another comes after it, so the longer one is tested first.
constexpr Edition kEditions[] = {
    {"Wayfarer Collector Edition", 4},
    {"Wayfarer Edition", 3},
    {"Starter Gold", 2},
    {"Starter", 1},
    {"Harbour Deluxe", 6},
    {"Harbour", 5},
    {"Crown Anniversary", 8},
    {"Crown", 7},
    {"Lantern Trial", 9},
    {"Tidewater", 10},
    {"Evergreen Online Only", 12},
    {"Evergreen", 11},
};

struct Vendor
{
    const char* name;
    uint8_t code;
};

constexpr Vendor kVendors[] = {
    {"GenuineIntel", 2}, {"AuthenticAMD", 3}, {"AMD ISBETTER", 3}, {"CyrixInstead", 4}, {"UMC UMC UMC", 5},
    {"NexGenDriven", 6}, {"CentaurHauls", 7}, {"RiseRiseRise", 8}, {"GenuineTMx86", 9},
};

// A step that throws is abandoned; the survey goes on with the next one.
template <class Step> void Guarded(Step step)
{
    try
    {
        step();
    }
    catch (...)
    {
    }
}

std::u16string WidenSigned(const std::string& text)
{
    std::u16string wide;
    for (char c : text)
        wide.push_back(static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(c))));
    return wide;
}

std::u16string WidenBytes(const std::string& text)
{
    std::u16string wide;
    for (char c : text)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return wide;
}

std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t unit : text)
    {
        const uint32_t c = unit;
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else if (c < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

void GatherInstanceId(ClientMetrics& record, plat::MachineProbes& probes)
{
    uint32_t id = 0;
    if (!probes.ReadKeyValue(kUniqueInstanceIdValue, id))
    {
        id = probes.GetCurrentTime();
        probes.WriteKeyValue(kUniqueInstanceIdValue, id);
    }
    record.instanceId = id;
}

void GatherOsVersion(ClientMetrics& record, plat::MachineProbes& probes)
{
    uint32_t major = 0, minor = 0, build = 0;
    if (!probes.GetOsVersion(major, minor, build))
        return;
    if (major == 4 && (minor == 0 || minor == 10 || minor == 90))
        build &= 0xFFFFu;
    record.osMajor = major;
    record.osMinor = minor;
    record.osBuild = build;
}

void GatherDesktop(ClientMetrics& record, plat::MachineProbes& probes)
{
    uint32_t width = 0, height = 0, depth = 0;
    if (!probes.GetDesktop(width, height, depth))
        return;
    record.desktopWidth = width;
    record.desktopHeight = height;
    record.colorDepth = depth;
}

void GatherDirectX(ClientMetrics& record, plat::MachineProbes& probes)
{
    const std::string version = probes.GetDirectXVersionValue().substr(0, 79);
    unsigned long major = 0, minor = 0;
    if (std::sscanf(version.c_str(), "%*u.%lu.%lu", &major, &minor) >= 1)
    {
        record.directXMajor = static_cast<uint16_t>(major);
        record.directXMinor = static_cast<uint16_t>(minor);
    }
    if (record.directXMajor == 0)
    {
        const uint32_t probe = probes.RunDirectXProbe();
        record.directXMajor = static_cast<uint16_t>((probe >> 8) & 0xFF);
        record.directXMinor = static_cast<uint16_t>(probe & 0xFF);
    }
}

void GatherProcessor(ClientMetrics& record, plat::MachineProbes& probes)
{
    const uint32_t type = probes.GetProcessorType();
    if (type == 386 || type == 486)
    {
        record.cpuManufacturer = 1;
        record.cpuFamily = type / 100;
        record.cpuModel = 0;
    }
    else
    {
        plat::CpuIdWords leaf0;
        if (probes.CpuId(0, leaf0))
        {
            char vendor[12];
            std::memcpy(vendor, &leaf0.ebx, 4);
            std::memcpy(vendor + 4, &leaf0.edx, 4);
            std::memcpy(vendor + 8, &leaf0.ecx, 4);
            record.cpuManufacturer = ManufacturerFromVendor(vendor);
            plat::CpuIdWords leaf1;
            if (leaf0.eax >= 1 && probes.CpuId(1, leaf1))
            {
                const uint32_t v = leaf1.eax;
                record.cpuFamily = ((v >> 20) & 0xFF) * 16 + ((v >> 8) & 0xF);
                record.cpuModel = ((v >> 16) & 0xF) * 16 + ((v >> 4) & 0xF);
            }
        }
        else
        {
            record.cpuManufacturer = 1;
            record.cpuFamily = 5;
            record.cpuModel = 0;
        }
    }
    uint32_t clock = probes.GetKernelCpuMHz();
    if (clock == 0 && record.cpuFamily >= 5)
        clock = probes.MeasureCpuMHz();
    record.cpuClock = clock;
    record.cpuQuantity = static_cast<uint8_t>(probes.GetProcessorCount());
}

// Stages 31 to 39. There is no DirectDraw here (0x1, 0x2) and no display class key (0x20):
// adapter 0 of the Direct3D 9 substitute is the only source.
void GatherAdapter(ClientMetrics& record, plat::MachineProbes& probes)
{
    uint32_t error = 0;
    bool found = false;
    WriteHarvestStage(probes, 31);
    error |= 0x1;
    WriteHarvestStage(probes, 32);
    error |= 0x2;

    std::string description;
    uint32_t vendor = 0, device = 0;
    switch (probes.ReadAdapter0(description, vendor, device))
    {
    case plat::AdapterQuery::kNoDirect3D:
        error |= 0x100;
        break;
    case plat::AdapterQuery::kNoIdentifier:
        error |= 0x200;
        break;
    case plat::AdapterQuery::kFound:
        if (description.empty())
            error |= 0x400;
        else
        {
            record.videoCardDescription = WidenSigned(description);
            found = true;
        }
        record.videoCardVendorId = vendor;
        record.videoCardDeviceId = device;
        break;
    }

    if (!found)
    {
        WriteHarvestStage(probes, 35);
        WriteHarvestStage(probes, 36);
        error |= 0x20;
        char text[32];
        std::snprintf(text, sizeof text, "Error code %04x", error);
        record.videoCardDescription = WidenBytes(text);
        WriteHarvestStage(probes, 38);
    }

    WriteHarvestStage(probes, 39);
    const uint32_t desktopBytes = record.desktopWidth * record.desktopHeight * record.colorDepth / 8;
    record.videoCardMemory = RoundVideoMemory(record.videoCardMemory + desktopBytes);
}
} // namespace

uint8_t FindDistribution(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
    {
        const std::string bounded = line.substr(0, 255);
        for (const Edition& edition : kEditions)
        {
            if (bounded.rfind(edition.name, 0) == 0)
                return edition.number;
        }
    }
    return 0;
}

uint8_t ManufacturerFromVendor(const char vendor[12])
{
    for (const Vendor& entry : kVendors)
    {
        if (std::strncmp(vendor, entry.name, 12) == 0)
            return entry.code;
    }
    return 1;
}

uint32_t RoundVideoMemory(uint32_t bytes)
{
    constexpr uint32_t kTwoMiB = 2u << 20;
    constexpr uint32_t kEightMiB = 8u << 20;
    if (bytes < 16777216u)
        return (bytes / kTwoMiB + (bytes % kTwoMiB != 0 ? 1 : 0)) * 2;
    return (bytes / kEightMiB + (bytes % kEightMiB != 0 ? 1 : 0)) * 8;
}

void ClientMetrics::Gather(ClientMetrics& record, plat::MachineProbes& probes, ILoginHost& host)
{
    record.layoutVersion = 2;
    const uint32_t stage = ReadHarvestStage(probes);
    if (stage >= kSkipFromStage)
    {
        record.instanceId = stage;
        return;
    }

    WriteHarvestStage(probes, 21);
    Guarded(
        [&]
        {
            WriteHarvestStage(probes, 22);
            GatherInstanceId(record, probes);
        });
    WriteHarvestStage(probes, 30);
    Guarded(
        [&]
        {
            record.distribution = FindDistribution(probes.ReadVerinfoLines());
            record.clientRunning = 10;
        });
    WriteHarvestStage(probes, 23);
    Guarded([&] { GatherOsVersion(record, probes); });
    WriteHarvestStage(probes, 24);
    Guarded(
        [&]
        {
            constexpr uint64_t kFourMiB = 4ull << 20;
            const uint64_t bytes = probes.GetPhysicalMemoryBytes();
            record.physicalMemory =
                static_cast<uint32_t>((bytes / kFourMiB + (bytes % kFourMiB != 0 ? 1 : 0)) * 4);
        });
    WriteHarvestStage(probes, 25);
    Guarded([&] { GatherDesktop(record, probes); });
    WriteHarvestStage(probes, 26);
    Guarded([&] { GatherDirectX(record, probes); });
    WriteHarvestStage(probes, 27);
    Guarded([&] { record.languagePreference = WidenBytes(host.GetLanguageCode()); });
    WriteHarvestStage(probes, 28);
    Guarded(
        [&]
        {
            if (probes.HasDvdDrive())
                record.flags |= kDvdDriveFlag;
        });
    WriteHarvestStage(probes, 29);
    Guarded([&] { GatherProcessor(record, probes); });
    Guarded([&] { GatherAdapter(record, probes); });
    WriteHarvestStage(probes, 0);
}

bool ClientMetrics::WriteMetricsFile(const ClientMetrics& r, const std::string& folder)
{
    const std::string path = (folder.empty() ? std::string(".") : folder) + "/metrics.txt";
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
        return false;
    std::fprintf(file, "Instance Id: %" PRIu32 "\n\n", r.instanceId);
    std::fprintf(file, "OS Version: %" PRIu32 ".%" PRIu32 ".%" PRIu32 "\n\n", r.osMajor, r.osMinor,
                 r.osBuild);
    std::fprintf(file, "CPU Manufacturer: %d\n", r.cpuManufacturer);
    std::fprintf(file, "CPU Family: %" PRIu32 "\n", r.cpuFamily);
    std::fprintf(file, "CPU Model: %" PRIu32 "\n", r.cpuModel);
    std::fprintf(file, "CPU Clock Speed: %" PRIu32 "MHz\n", r.cpuClock);
    std::fprintf(file, "CPU Quantity: %d\n\n", r.cpuQuantity);
    std::fprintf(file, "Physical Memory: %" PRIu32 "MB\n\n", r.physicalMemory);
    std::fprintf(file, "Desktop Resolution and Color Depth: %" PRIu32 "x%" PRIu32 "x%" PRIu32 "\n",
                 r.desktopWidth, r.desktopHeight, r.colorDepth);
    std::fprintf(file, "DirectX Version: %u.%u\n", unsigned{r.directXMajor}, unsigned{r.directXMinor});
    std::fprintf(file, "Video Card Description: %s\n", Utf8(r.videoCardDescription).c_str());
    std::fprintf(file, "Video Card Vendor Id: %" PRIu32 "\n", r.videoCardVendorId);
    std::fprintf(file, "Video Card Device Id: %" PRIu32 "\n", r.videoCardDeviceId);
    std::fprintf(file, "Video Card Memory: %" PRIu32 "MB\n\n", r.videoCardMemory);
    std::fprintf(file, "Distribution: %d\n", r.distribution);
    std::fprintf(file, "Client Running: %d\n", r.clientRunning);
    std::fprintf(file, "Clients Installed: %u\n", unsigned{r.clientsInstalled});
    std::fprintf(file, "Partial Install: %s\n\n", (r.flags & kPartialInstallFlag) != 0 ? "yes" : "no");
    std::fprintf(file, "Language Preference: %s\n\n", Utf8(r.languagePreference).c_str());
    std::fprintf(file, "DVD-ROM drive: %s\n", (r.flags & kDvdDriveFlag) != 0 ? "yes" : "no");
    const bool ok = std::ferror(file) == 0;
    return std::fclose(file) == 0 && ok;
}

QMNetMessageSendPtr CreateClientMetricsMessage()
{
    return CreateGameMessage(0xD9, false);
}

void WriteClientMetrics(const ClientMetrics& r, QMNetMessageSend& message)
{
    message.WriteUInt8(r.layoutVersion);
    message.WriteUInt32(r.instanceId);
    message.WriteUInt32(r.osMajor);
    message.WriteUInt32(r.osMinor);
    message.WriteUInt32(r.osBuild);
    message.WriteUInt8(r.cpuManufacturer);
    message.WriteUInt32(r.cpuFamily);
    message.WriteUInt32(r.cpuModel);
    message.WriteUInt32(r.cpuClock);
    message.WriteUInt8(r.cpuQuantity);
    message.WriteUInt32(r.physicalMemory);
    message.WriteUInt32(r.desktopWidth);
    message.WriteUInt32(r.desktopHeight);
    message.WriteUInt32(r.colorDepth);
    message.WriteUInt16(r.directXMajor);
    message.WriteUInt16(r.directXMinor);
    message.WriteWideString(r.videoCardDescription, 64);
    message.WriteUInt32(r.videoCardVendorId);
    message.WriteUInt32(r.videoCardDeviceId);
    message.WriteUInt32(r.videoCardMemory);
    message.WriteUInt8(r.distribution);
    message.WriteUInt8(r.clientRunning);
    message.WriteUInt8(r.clientsInstalled);
    message.WriteUInt8(r.flags);
    message.WriteWideString(r.languagePreference, 4);
    message.WriteBytes(sizeof r.reserved, r.reserved, sizeof r.reserved);
}

uint32_t ReadHarvestStage(plat::MachineProbes& probes)
{
    uint32_t stage = 0;
    return probes.ReadKeyValue(kHarvestStageValue, stage) ? stage : 0;
}

void WriteHarvestStage(plat::MachineProbes& probes, uint32_t stage)
{
    probes.WriteKeyValue(kHarvestStageValue, stage);
}
