// The machine survey over scripted probes: stage marker, instance id, the rounding rules, the
// adapter search and the 268-byte message.
#include "net/login/ClientMetrics.h"
#include "net/core/MessageDefinitionTable.h"
#include "net/login/LoginHost.h"
#include "platform/system/MachineProbes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Every query answers from the fields below; the key is a map and records each stage written.
class ScriptedProbes : public plat::MachineProbes
{
public:
    bool keyPresent = true;
    std::map<std::string, uint32_t> key;
    std::vector<uint32_t> stages;
    uint32_t now = 1700000000;
    std::vector<std::string> verinfo;
    uint32_t osMajor = 0, osMinor = 0, osBuild = 0;
    uint64_t memory = 0;
    uint32_t width = 0, height = 0, depth = 0;
    std::string directXValue;
    uint32_t directXProbe = 0;
    bool dvd = false;
    uint32_t processorType = 586;
    bool hasCpuId = false;
    plat::CpuIdWords leaf0, leaf1;
    uint32_t kernelMHz = 0, measuredMHz = 0, processors = 0;
    plat::AdapterQuery adapter = plat::AdapterQuery::kNoDirect3D;
    std::string adapterDescription;
    uint32_t vendor = 0, device = 0;
    bool memoryThrows = false;

    bool ReadKeyValue(const std::string& name, uint32_t& value) override
    {
        auto found = key.find(name);
        if (!keyPresent || found == key.end())
            return false;
        value = found->second;
        return true;
    }
    void WriteKeyValue(const std::string& name, uint32_t value) override
    {
        if (!keyPresent)
            return;
        key[name] = value;
        if (name == kHarvestStageValue)
            stages.push_back(value);
    }
    uint32_t GetCurrentTime() override { return now; }
    std::vector<std::string> ReadVerinfoLines() override { return verinfo; }
    bool GetOsVersion(uint32_t& a, uint32_t& b, uint32_t& c) override
    {
        a = osMajor;
        b = osMinor;
        c = osBuild;
        return true;
    }
    uint64_t GetPhysicalMemoryBytes() override
    {
        if (memoryThrows)
            throw std::runtime_error("probe failed");
        return memory;
    }
    bool GetDesktop(uint32_t& w, uint32_t& h, uint32_t& d) override
    {
        w = width;
        h = height;
        d = depth;
        return true;
    }
    std::string GetDirectXVersionValue() override { return directXValue; }
    uint32_t RunDirectXProbe() override { return directXProbe; }
    bool HasDvdDrive() override { return dvd; }
    uint32_t GetProcessorType() override { return processorType; }
    bool CpuId(uint32_t leaf, plat::CpuIdWords& words) override
    {
        if (!hasCpuId)
            return false;
        words = leaf == 0 ? leaf0 : leaf1;
        return true;
    }
    uint32_t GetKernelCpuMHz() override { return kernelMHz; }
    uint32_t MeasureCpuMHz() override { return measuredMHz; }
    uint32_t GetProcessorCount() override { return processors; }
    plat::AdapterQuery ReadAdapter0(std::string& text, uint32_t& v, uint32_t& d) override
    {
        text = adapterDescription;
        v = vendor;
        d = device;
        return adapter;
    }

    void SetVendor(const char* name, uint32_t version)
    {
        hasCpuId = true;
        leaf0.eax = 1;
        std::memcpy(&leaf0.ebx, name, 4);
        std::memcpy(&leaf0.edx, name + 4, 4);
        std::memcpy(&leaf0.ecx, name + 8, 4);
        leaf1.eax = version;
    }
};

class LanguageHost : public ILoginHost
{
public:
    std::string code = "ENU";
    std::string GetLanguageCode() override { return code; }
};

class ClientMetricsTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateMessageDefinitionTable(); }
    void TearDown() override { DestroyMessageDefinitionTable(); }

    ClientMetrics Survey()
    {
        ClientMetrics record;
        ClientMetrics::Gather(record, probes, host);
        return record;
    }

    static Bytes Message(const ClientMetrics& record)
    {
        QMNetMessageSendPtr message = CreateClientMetricsMessage();
        WriteClientMetrics(record, *message);
        EXPECT_TRUE(message->FinalizeLength());
        const BasicNetBuffer& buffer = *message->GetBuffer();
        return Bytes(buffer.GetDataAt(0), buffer.GetDataAt(0) + buffer.GetSize());
    }

    static uint32_t U32At(const Bytes& bytes, size_t offset)
    {
        return (uint32_t{bytes[offset]} << 24) | (uint32_t{bytes[offset + 1]} << 16) |
               (uint32_t{bytes[offset + 2]} << 8) | bytes[offset + 3];
    }

    ScriptedProbes probes;
    LanguageHost host;
};
} // namespace

TEST_F(ClientMetricsTest, UnfinishedEarlierSurveyIsSkippedAndReportsItsStage)
{
    probes.key[kHarvestStageValue] = 25;
    probes.memory = 1ull << 30;
    const Bytes bytes = Message(Survey());
    ASSERT_EQ(bytes.size(), 268u);
    Bytes expected(268, 0);
    expected[0] = 0xD9;
    expected[1] = 2;
    expected[5] = 25;
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(probes.stages.empty()) << "the marker is left as it was";
}

TEST_F(ClientMetricsTest, StagesRunInOrderAndEndAtZero)
{
    const ClientMetrics record = Survey();
    EXPECT_EQ(probes.stages,
              (std::vector<uint32_t>{21, 22, 30, 23, 24, 25, 26, 27, 28, 29, 31, 32, 35, 36, 38, 39, 0}));
    EXPECT_EQ(record.layoutVersion, 2);
    EXPECT_EQ(record.clientRunning, 10);

    probes.stages.clear();
    probes.adapter = plat::AdapterQuery::kFound;
    probes.adapterDescription = "Test Adapter";
    Survey();
    EXPECT_EQ(probes.stages, (std::vector<uint32_t>{21, 22, 30, 23, 24, 25, 26, 27, 28, 29, 31, 32, 39, 0}))
        << "a found adapter skips the class-key stages";
}

TEST_F(ClientMetricsTest, InstanceIdIsStoredOnceAndRepeated)
{
    EXPECT_EQ(Survey().instanceId, 1700000000u);
    EXPECT_EQ(probes.key[kUniqueInstanceIdValue], 1700000000u);
    probes.now = 1800000000;
    EXPECT_EQ(Survey().instanceId, 1700000000u);
}

TEST_F(ClientMetricsTest, MissingKeyReadsZeroAndStoresNothing)
{
    probes.keyPresent = false;
    const ClientMetrics record = Survey();
    EXPECT_EQ(record.instanceId, probes.now);
    EXPECT_TRUE(probes.key.empty());
}

TEST_F(ClientMetricsTest, OsBuildKeepsLowWordOnlyForTheOldFamily)
{
    struct Case
    {
        uint32_t major, minor, build, expected;
    };
    for (const Case& c :
         {Case{4, 10, 0x040A08AE, 0x08AE}, Case{4, 0, 0x00010002, 2}, Case{4, 90, 0x12345678, 0x5678},
          Case{5, 1, 0x00012600, 0x00012600}, Case{4, 20, 0x00010000, 0x00010000}})
    {
        probes.osMajor = c.major;
        probes.osMinor = c.minor;
        probes.osBuild = c.build;
        EXPECT_EQ(Survey().osBuild, c.expected) << c.major << "." << c.minor;
    }
}

TEST_F(ClientMetricsTest, DirectXFromTheVersionValueElseTheProbe)
{
    probes.directXValue = "4.09.00.0904";
    ClientMetrics record = Survey();
    EXPECT_EQ(record.directXMajor, 9);
    EXPECT_EQ(record.directXMinor, 0);

    probes.directXValue.clear();
    probes.directXProbe = 0x0801;
    record = Survey();
    EXPECT_EQ(record.directXMajor, 8);
    EXPECT_EQ(record.directXMinor, 1);

    probes.directXProbe = 0;
    record = Survey();
    EXPECT_EQ(record.directXMajor, 0);
    EXPECT_EQ(record.directXMinor, 0);
}

TEST_F(ClientMetricsTest, PhysicalMemoryRoundsUpToFourMegabytes)
{
    for (const auto& [mebibytes, expected] : std::vector<std::pair<uint64_t, uint32_t>>{
             {1000, 1000}, {1001, 1004}, {0, 0}, {3, 4}, {16384, 16384}})
    {
        probes.memory = mebibytes << 20;
        EXPECT_EQ(Survey().physicalMemory, expected) << mebibytes;
    }
    probes.memory = (1000ull << 20) + 1;
    EXPECT_EQ(Survey().physicalMemory, 1004u) << "one byte over";
}

TEST_F(ClientMetricsTest, ThrowingStepLeavesItsFieldZeroAndTheSurveyGoesOn)
{
    probes.memoryThrows = true;
    probes.width = 640;
    probes.dvd = true;
    const ClientMetrics record = Survey();
    EXPECT_EQ(record.physicalMemory, 0u);
    EXPECT_EQ(record.desktopWidth, 640u);
    EXPECT_EQ(record.flags, ClientMetrics::kDvdDriveFlag);
    EXPECT_EQ(probes.key[kHarvestStageValue], 0u);
}

TEST_F(ClientMetricsTest, VideoMemoryAddsTheDesktopAndRounds)
{
    EXPECT_EQ(RoundVideoMemory((2u << 20) + 800 * 600 * 16 / 8), 4u);
    EXPECT_EQ(RoundVideoMemory((120u << 20) + 1024 * 768 * 32 / 8), 128u);
    EXPECT_EQ(RoundVideoMemory(0), 0u);
    EXPECT_EQ(RoundVideoMemory(16777216u), 16u);
    EXPECT_EQ(RoundVideoMemory(16777215u), 16u);

    probes.width = 800;
    probes.height = 600;
    probes.depth = 16;
    EXPECT_EQ(Survey().videoCardMemory, 2u) << "no adapter memory here: the desktop alone";
}

TEST_F(ClientMetricsTest, AdapterSearchReportsItsErrorWordOrTheDescription)
{
    struct Case
    {
        plat::AdapterQuery query;
        std::string description;
        std::u16string expected;
    };
    const std::vector<Case> cases{
        {plat::AdapterQuery::kNoDirect3D, "", u"Error code 0123"},
        {plat::AdapterQuery::kNoIdentifier, "", u"Error code 0223"},
        {plat::AdapterQuery::kFound, "", u"Error code 0423"},
        {plat::AdapterQuery::kFound, "Mesa Test Card", u"Mesa Test Card"},
    };
    for (const Case& c : cases)
    {
        probes.adapter = c.query;
        probes.adapterDescription = c.description;
        probes.vendor = 0x10DE;
        probes.device = 0x1234;
        const ClientMetrics record = Survey();
        EXPECT_EQ(record.videoCardDescription, c.expected);
        const bool identified = c.query == plat::AdapterQuery::kFound;
        EXPECT_EQ(record.videoCardVendorId, identified ? 0x10DEu : 0u);
        EXPECT_EQ(record.videoCardDeviceId, identified ? 0x1234u : 0u);
    }
    probes.adapterDescription = "Caf\xE9";
    EXPECT_EQ(Survey().videoCardDescription.back(), static_cast<char16_t>(0xFFE9)) << "bytes widen signed";
}

TEST_F(ClientMetricsTest, ProcessorFromTheIdentificationInstruction)
{
    struct Case
    {
        uint32_t type;
        const char* vendor; // null: no identification instruction
        uint32_t version;
        uint8_t manufacturer;
        uint32_t family, model;
    };
    const std::vector<Case> cases{
        {386, "GenuineIntel", 0, 1, 3, 0},
        {486, "GenuineIntel", 0, 1, 4, 0},
        {586, nullptr, 0, 1, 5, 0},
        {586, "GenuineIntel", 0x000906EA, 2, 6, 0x9E},
        {586, "AuthenticAMD", 0x00A20F10, 3, 0x0A * 16 + 0x0F, 0x21},
        {586, "AMD ISBETTER", 0x00000F00, 3, 0x0F, 0},
        {586, "CentaurHauls", 0x00000600, 7, 6, 0},
        {586, "GenuineTMx86", 0x00000500, 9, 5, 0},
        {586, "SomebodyElse", 0x00000600, 1, 6, 0},
    };
    for (const Case& c : cases)
    {
        probes.processorType = c.type;
        probes.hasCpuId = false;
        if (c.vendor != nullptr)
            probes.SetVendor(c.vendor, c.version);
        const ClientMetrics record = Survey();
        EXPECT_EQ(record.cpuManufacturer, c.manufacturer) << (c.vendor ? c.vendor : "none");
        EXPECT_EQ(record.cpuFamily, c.family) << (c.vendor ? c.vendor : "none");
        EXPECT_EQ(record.cpuModel, c.model) << (c.vendor ? c.vendor : "none");
    }
}

TEST_F(ClientMetricsTest, ClockFromTheKernelElseMeasuredFromFamilyFive)
{
    probes.processors = 260;
    probes.measuredMHz = 2999;
    probes.kernelMHz = 3400;
    ClientMetrics record = Survey();
    EXPECT_EQ(record.cpuClock, 3400u);
    EXPECT_EQ(record.cpuQuantity, 4) << "low 8 bits";

    probes.kernelMHz = 0;
    EXPECT_EQ(Survey().cpuClock, 2999u);

    probes.processorType = 486;
    EXPECT_EQ(Survey().cpuClock, 0u) << "no measurement below family 5";
}

TEST_F(ClientMetricsTest, DistributionFromTheFirstMatchingLine)
{
    EXPECT_EQ(FindDistribution({}), 0);
    EXPECT_EQ(FindDistribution({"nothing here", "Starter"}), 1);
    EXPECT_EQ(FindDistribution({"Starter Gold build 7"}), 2) << "the longer name wins";
    EXPECT_EQ(FindDistribution({"Harbour Deluxe", "Starter"}), 6);
    EXPECT_EQ(FindDistribution({" Starter"}), 0) << "the line must begin with the name";
    EXPECT_EQ(FindDistribution({std::string(255, 'x') + "Starter"}), 0) << "lines are bounded";
    probes.verinfo = {"Evergreen Online Only"};
    EXPECT_EQ(Survey().distribution, 12);
}

TEST_F(ClientMetricsTest, MessageLayoutIsByteExact)
{
    ClientMetrics record;
    record.layoutVersion = 2;
    record.instanceId = 0x01020304;
    record.osMajor = 6;
    record.osMinor = 1;
    record.osBuild = 7601;
    record.cpuManufacturer = 2;
    record.cpuFamily = 6;
    record.cpuModel = 0x9E;
    record.cpuClock = 3400;
    record.cpuQuantity = 8;
    record.physicalMemory = 16384;
    record.desktopWidth = 1920;
    record.desktopHeight = 1080;
    record.colorDepth = 32;
    record.directXMajor = 9;
    record.directXMinor = 3;
    record.videoCardDescription = std::u16string(70, u'd');
    record.videoCardVendorId = 0x10DE;
    record.videoCardDeviceId = 0x2204;
    record.videoCardMemory = 128;
    record.distribution = 5;
    record.clientRunning = 10;
    record.flags = ClientMetrics::kDvdDriveFlag;
    record.languagePreference = u"ENU";
    const Bytes bytes = Message(record);
    ASSERT_EQ(bytes.size(), 268u);
    EXPECT_EQ(bytes[0], 0xD9);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(U32At(bytes, 2), 0x01020304u);
    EXPECT_EQ(U32At(bytes, 14), 7601u);
    EXPECT_EQ(bytes[18], 2);
    EXPECT_EQ(U32At(bytes, 23), 0x9Eu);
    EXPECT_EQ(U32At(bytes, 27), 3400u);
    EXPECT_EQ(bytes[31], 8);
    EXPECT_EQ(U32At(bytes, 32), 16384u);
    EXPECT_EQ(U32At(bytes, 44), 32u);
    EXPECT_EQ(bytes[48], 0);
    EXPECT_EQ(bytes[49], 9);
    EXPECT_EQ(bytes[51], 3);
    for (size_t unit = 0; unit < 64; ++unit)
    {
        EXPECT_EQ(bytes[52 + unit * 2], 0);
        EXPECT_EQ(bytes[53 + unit * 2], 'd') << "70 units are cut to 64";
    }
    EXPECT_EQ(U32At(bytes, 180), 0x10DEu);
    EXPECT_EQ(U32At(bytes, 184), 0x2204u);
    EXPECT_EQ(U32At(bytes, 188), 128u);
    EXPECT_EQ(bytes[192], 5);
    EXPECT_EQ(bytes[193], 10);
    EXPECT_EQ(bytes[194], 0);
    EXPECT_EQ(bytes[195], 0x10);
    EXPECT_EQ(Bytes(bytes.begin() + 196, bytes.begin() + 204), (Bytes{0, 'E', 0, 'N', 0, 'U', 0, 0}))
        << "three letters and one zero unit";
    EXPECT_EQ(Bytes(bytes.begin() + 204, bytes.end()), Bytes(64, 0));
}

TEST_F(ClientMetricsTest, LanguageFromTheHost)
{
    EXPECT_EQ(Survey().languagePreference, u"ENU");
    host.code.clear();
    EXPECT_EQ(Survey().languagePreference, u"");
}

TEST_F(ClientMetricsTest, MetricsFileListsEveryField)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qm_metrics_test";
    std::filesystem::create_directories(folder);
    ClientMetrics record;
    record.instanceId = 77;
    record.osMajor = 6;
    record.osMinor = 2;
    record.osBuild = 9;
    record.videoCardDescription = u"Card";
    record.languagePreference = u"ENU";
    record.flags = ClientMetrics::kDvdDriveFlag;
    ASSERT_TRUE(ClientMetrics::WriteMetricsFile(record, folder.string()));
    std::ifstream in(folder / "metrics.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    EXPECT_EQ(s.rfind("Instance Id: 77\n\nOS Version: 6.2.9\n\n", 0), 0u);
    EXPECT_NE(s.find("Video Card Description: Card\n"), std::string::npos);
    EXPECT_NE(s.find("Partial Install: no\n\nLanguage Preference: ENU\n\nDVD-ROM drive: yes\n"),
              std::string::npos);
    std::filesystem::remove_all(folder);
    EXPECT_FALSE(ClientMetrics::WriteMetricsFile(record, (folder / "missing").string()));
}
