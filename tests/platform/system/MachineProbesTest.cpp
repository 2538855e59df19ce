// The real machine probes give plausible values and the developer key is only ever opened.
#include "platform/system/MachineProbes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

TEST(MachineProbesTest, RealProbesArePlausible)
{
    plat::MachineProbes probes;
    uint32_t major = 0, minor = 0, build = 0;
    ASSERT_TRUE(probes.GetOsVersion(major, minor, build));
    EXPECT_GE(major, 2u);
    EXPECT_GT(probes.GetPhysicalMemoryBytes(), 64ull << 20);
    EXPECT_GE(probes.GetProcessorCount(), 1u);
    EXPECT_GT(probes.GetCurrentTime(), 1600000000u);
    EXPECT_EQ(probes.GetDirectXVersionValue(), "");
    EXPECT_EQ(probes.RunDirectXProbe(), 0u);
    plat::CpuIdWords words;
    if (probes.CpuId(0, words))
    {
        EXPECT_NE(words.ebx, 0u) << "a vendor string";
    }
}

TEST(MachineProbesTest, KeyValueTextFindsAndReplaces)
{
    uint32_t value = 0;
    EXPECT_TRUE(plat::FindKeyValue("A=1\nHarvestStageNew=25\n", "HarvestStageNew", value));
    EXPECT_EQ(value, 25u);
    EXPECT_FALSE(plat::FindKeyValue("HarvestStageNewer=3\n", "HarvestStageNew", value));
    EXPECT_FALSE(plat::FindKeyValue("X=99999999999\n", "X", value)) << "past 32 bits";
    EXPECT_FALSE(plat::FindKeyValue("X=-1\n", "X", value));
    EXPECT_TRUE(plat::FindKeyValue("X=4294967295\r\n", "X", value));
    EXPECT_EQ(value, 4294967295u);
    EXPECT_EQ(plat::ReplaceKeyValue("A=1\nB=2\n", "B", 7), "A=1\nB=7\n");
    EXPECT_EQ(plat::ReplaceKeyValue("junk\n", "B", 7), "junk\nB=7\n");
}

TEST(MachineProbesTest, DeveloperKeyIsOpenedNeverCreated)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qm_probes_key";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    plat::SetDeveloperKeyFolder(folder.string());
    plat::MachineProbes probes;
    uint32_t value = 0;
    probes.WriteKeyValue("HarvestStageNew", 21);
    EXPECT_FALSE(std::filesystem::exists(folder / plat::kDeveloperKeyFileName));
    EXPECT_FALSE(probes.ReadKeyValue("HarvestStageNew", value));

    std::ofstream(folder / plat::kDeveloperKeyFileName) << "UniqueInstanceId=1234567890\n";
    probes.WriteKeyValue("HarvestStageNew", 21);
    probes.WriteKeyValue("HarvestStageNew", 0);
    EXPECT_TRUE(probes.ReadKeyValue("HarvestStageNew", value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(probes.ReadKeyValue("UniqueInstanceId", value));
    EXPECT_EQ(value, 1234567890u);

    plat::SetDeveloperKeyFolder({});
    EXPECT_FALSE(probes.ReadKeyValue("UniqueInstanceId", value)) << "no folder: no key";
    std::filesystem::remove_all(folder);
}
