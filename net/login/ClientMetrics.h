// The machine survey the login server receives with every shard list (message 0xD9): one
// record, filled step by step under a stage marker so that a survey that once brought the
// client down is never tried again.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <string>
#include <vector>

class ILoginHost;

namespace plat
{
class MachineProbes;
}

// The stage marker's value and the installation id, in the developer key.
extern const char* const kHarvestStageValue;
extern const char* const kUniqueInstanceIdValue;

struct ClientMetrics
{
    uint8_t layoutVersion = 0;
    uint32_t instanceId = 0;
    uint32_t osMajor = 0;
    uint32_t osMinor = 0;
    uint32_t osBuild = 0;
    uint8_t cpuManufacturer = 0;
    uint32_t cpuFamily = 0;
    uint32_t cpuModel = 0;
    uint32_t cpuClock = 0;
    uint8_t cpuQuantity = 0;
    uint32_t physicalMemory = 0;
    uint32_t desktopWidth = 0;
    uint32_t desktopHeight = 0;
    uint32_t colorDepth = 0;
    uint16_t directXMajor = 0;
    uint16_t directXMinor = 0;
    std::u16string videoCardDescription;
    uint32_t videoCardVendorId = 0;
    uint32_t videoCardDeviceId = 0;
    uint32_t videoCardMemory = 0;
    uint8_t distribution = 0;
    uint8_t clientRunning = 0;
    uint8_t clientsInstalled = 0;
    uint8_t flags = 0;
    std::u16string languagePreference;
    uint8_t reserved[64] = {};

    static constexpr uint8_t kPartialInstallFlag = 0x01;
    static constexpr uint8_t kDvdDriveFlag = 0x10;

    // Fills the record from the probes and the host's language; never fails as a whole.
    static void Gather(ClientMetrics& record, plat::MachineProbes& probes, ILoginHost& host);
    // The record as "metrics.txt" text, written into the given folder; false when the file
    // cannot be created. Nothing in the client calls it.
    static bool WriteMetricsFile(const ClientMetrics& record, const std::string& folder);
};

// The twelve editions a "verinfo" line may name, and the edition of a set of lines (0: none).
uint8_t FindDistribution(const std::vector<std::string>& lines);
// The CPU manufacturer code of a 12-character vendor string (1 when unrecognised).
uint8_t ManufacturerFromVendor(const char vendor[12]);
// Video memory in MB from the adapter's bytes plus the desktop's.
uint32_t RoundVideoMemory(uint32_t bytes);

QMNetMessageSendPtr CreateClientMetricsMessage();
void WriteClientMetrics(const ClientMetrics& record, QMNetMessageSend& message);

uint32_t ReadHarvestStage(plat::MachineProbes& probes);
void WriteHarvestStage(plat::MachineProbes& probes, uint32_t stage);
