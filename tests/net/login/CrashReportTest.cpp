// Crash report 0xF4: layout, hash, limits, the stored file of a failed session and its checks.
#include "net/login/CrashReport.h"
#include "core/text/ProcessInfo.h"
#include "core/threads/Timer.h"
#include "net/core/MessageDefinitionTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes CrashMessageBytes(const CrashReport& record)
{
    QMNetMessageSendPtr message = CreateCrashReportMessage();
    WriteCrashReport(record, *message);
    EXPECT_TRUE(message->FinalizeLength());
    const BasicNetBuffer& buffer = *message->GetBuffer();
    return Bytes(buffer.GetDataAt(0), buffer.GetDataAt(0) + buffer.GetSize());
}

Bytes EncodedCrashBytes(const CrashReport& record)
{
    uint8_t out[kCrashReportMaxSize];
    const size_t size = EncodeCrashReport(record, out);
    return Bytes(out, out + size);
}

uint32_t CrashU32At(const Bytes& bytes, size_t offset)
{
    return (uint32_t{bytes[offset]} << 24) | (uint32_t{bytes[offset + 1]} << 16) |
           (uint32_t{bytes[offset + 2]} << 8) | bytes[offset + 3];
}

class CrashReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Logins of earlier tests in the process leave their names and stamp behind.
        ResetCrashState();
        CreateMessageDefinitionTable();
        m_folder = std::filesystem::temp_directory_path() / ("qm_crash_report_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    static void ResetCrashState()
    {
        SetCrashReportFolder({});
        SetCrashReportGameConnected(false);
        SetCrashReportNames("noUser", "noCharacter");
        SetCrashReportLoginStamp(0);
        SetCrashReportPosition(0, 0, 0, 0);
        SetCrashReportHostAddress({});
    }
    void TearDown() override
    {
        ResetCrashState();
        std::filesystem::remove_all(m_folder);
        DestroyMessageDefinitionTable();
    }

    std::filesystem::path StoredPath() const { return m_folder / kStoredCrashReportName; }
    void Store(const Bytes& bytes) const
    {
        std::ofstream out(StoredPath(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path m_folder;
};
} // namespace

TEST_F(CrashReportTest, ThreeFramesMakeThreeHundredEighteenBytesWithTheirHash)
{
    CrashReport empty;
    empty.SetStack(nullptr, 0);
    EXPECT_EQ(empty.addressHash, 0x5C7D7358u);
    EXPECT_EQ(CrashMessageBytes(empty).size(), 306u);

    CrashReport record;
    const uint32_t frames[] = {0x00401000, 0x00402000, 0x00403000};
    record.SetStack(frames, 3);
    EXPECT_EQ(record.addressHash, 0x8A9B8EF9u);
    const Bytes bytes = CrashMessageBytes(record);
    ASSERT_EQ(bytes.size(), 318u);
    EXPECT_EQ(bytes[0], 0xF4);
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(bytes[2], 0x3E);
    EXPECT_EQ(bytes[300], 0) << "no frame left out";
    EXPECT_EQ(CrashU32At(bytes, 301), 0x8A9B8EF9u);
    EXPECT_EQ(bytes[305], 3);
    EXPECT_EQ(CrashU32At(bytes, 306), 0x00401000u);
    EXPECT_EQ(CrashU32At(bytes, 314), 0x00403000u);
    EXPECT_EQ(EncodedCrashBytes(record), bytes) << "the fault path writes the same bytes";
}

TEST_F(CrashReportTest, FieldsSitAtTheirOffsets)
{
    CrashReport r;
    r.versionMajor = 7;
    r.versionRevision = 9;
    r.x = 0x1234;
    r.y = 0x0567;
    r.z = 20;
    r.facet = 3;
    CrashReport::SetText(r.accountName, std::string(32, 'a').c_str());
    CrashReport::SetText(r.characterName, std::string(40, 'c').c_str());
    CrashReport::SetText(r.hostAddress, "192.168.100.200");
    r.timeInWorld = 0xA0B0C0D0;
    r.exceptionCode = 0xC0000005;
    CopyCrashModuleName(r.moduleName, "/opt/game/bin/libworld.so");
    CrashReport::SetText(r.reason, "ASSERT");
    r.SetStack(nullptr, 0);
    const Bytes bytes = CrashMessageBytes(r);
    ASSERT_EQ(bytes.size(), 306u);
    EXPECT_EQ(bytes[3], 7);
    EXPECT_EQ(bytes[6], 9);
    EXPECT_EQ(bytes[7], 0x12);
    EXPECT_EQ(bytes[10], 0x67);
    EXPECT_EQ(bytes[11], 20);
    EXPECT_EQ(bytes[12], 3);
    EXPECT_EQ(std::string(bytes.begin() + 13, bytes.begin() + 45), std::string(32, 'a'))
        << "full: no terminator";
    EXPECT_EQ(std::string(bytes.begin() + 45, bytes.begin() + 77), std::string(32, 'c')) << "cut";
    EXPECT_EQ(std::string(bytes.begin() + 77, bytes.begin() + 92), "192.168.100.200");
    EXPECT_EQ(CrashU32At(bytes, 92), 0xA0B0C0D0u);
    EXPECT_EQ(CrashU32At(bytes, 96), 0xC0000005u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[100])), "libworld.so");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[200])), "ASSERT");
    EXPECT_EQ(EncodedCrashBytes(r), bytes);
}

TEST_F(CrashReportTest, ModuleNameFollowsTheLastSeparatorAndIsCutAtNinetyNine)
{
    struct Case
    {
        std::string path, expected;
    };
    const std::vector<Case> cases{
        {"C:\\Games\\client.exe", "client.exe"},
        {"/usr/lib/x/libfoo.so", "libfoo.so"},
        {"plainname", "plainname"},
        {std::string(150, 'm'), std::string(99, 'm')},
        {"dir/" + std::string(120, 'n'), std::string(99, 'n')},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        char field[100];
        CopyCrashModuleName(field, c.path.c_str());
        EXPECT_EQ(std::string(field), c.expected) << c.path;
    }
}

TEST_F(CrashReportTest, DeepStackKeepsTwentyAndCountsAtMostOneHundredOne)
{
    std::vector<uint32_t> frames(150);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = 0x1000 + static_cast<uint32_t>(i);
    CrashReport record;
    record.SetStack(frames.data(), 150);
    EXPECT_EQ(record.addressCount, 20);
    EXPECT_EQ(record.framesNotRecorded, 101);
    EXPECT_EQ(record.addresses[19], 0x1000u + 19);
    EXPECT_EQ(CrashMessageBytes(record).size(), 386u);

    record.SetStack(frames.data(), 25);
    EXPECT_EQ(record.framesNotRecorded, 5);
}

TEST_F(CrashReportTest, BuiltReportLimitsVersionPartsAndUsesTheStoredValues)
{
    SetCrashReportVersion(0, 300, 2, 256, 4);
    CrashReport record;
    BuildCrashReport(record, nullptr, "MEMORY");
    EXPECT_EQ(record.versionMajor, 255);
    EXPECT_EQ(record.versionMinor, 2);
    EXPECT_EQ(record.versionBuild, 255);
    EXPECT_EQ(record.versionRevision, 4);
    EXPECT_EQ(std::string(record.accountName), "noUser");
    EXPECT_EQ(std::string(record.characterName), "noCharacter");
    EXPECT_EQ(std::string(record.reason), "MEMORY");
    EXPECT_EQ(record.addressHash, 0x5C7D7358u);
    const uint32_t before = static_cast<uint32_t>(GetTimeMs());
    BuildCrashReport(record, nullptr, nullptr);
    EXPECT_GE(record.timeInWorld, before) << "no login yet: the clock itself";
    EXPECT_EQ(record.reason[0], 0);

    SetCrashReportNames("wanderer", "Mirelle");
    SetCrashReportPosition(1500, 1600, 15, 2);
    SetCrashReportLoginStamp(static_cast<uint32_t>(GetTimeMs()));
    BuildCrashReport(record, nullptr, "ASSERT");
    EXPECT_EQ(std::string(record.accountName), "wanderer");
    EXPECT_EQ(std::string(record.characterName), "Mirelle");
    EXPECT_EQ(record.x, 1500);
    EXPECT_EQ(record.y, 1600);
    EXPECT_EQ(record.z, 15);
    EXPECT_EQ(record.facet, 2);
    EXPECT_LT(record.timeInWorld, 60000u);
    SetCrashReportVersion(0, 0, 0, 0, 0);
}

TEST_F(CrashReportTest, ReportIsStoredOnlyWhileConnectedAndSentOnce)
{
    SetCrashReportFolder(m_folder.string());
    SendCrashReport("CRASH", nullptr);
    EXPECT_FALSE(std::filesystem::exists(StoredPath())) << "no game connection: nothing to send it on";

    SetCrashReportGameConnected(true);
    SendCrashReport(nullptr, "CRASH");
    ASSERT_TRUE(std::filesystem::exists(StoredPath()));
    EXPECT_EQ(std::filesystem::file_size(StoredPath()), 306u);

    QMNetMessageSendPtr message = TakeStoredCrashReport(m_folder.string());
    ASSERT_NE(message, nullptr);
    const BasicNetBuffer& buffer = *message->GetBuffer();
    const Bytes sent(buffer.GetDataAt(0), buffer.GetDataAt(0) + buffer.GetSize());
    ASSERT_EQ(sent.size(), 306u);
    EXPECT_EQ(sent[0], 0xF4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[200])), "CRASH");
    EXPECT_FALSE(std::filesystem::exists(StoredPath()));
    EXPECT_EQ(TakeStoredCrashReport(m_folder.string()), nullptr);
}

TEST_F(CrashReportTest, BadStoredFileIsDeletedUnsent)
{
    CrashReport record;
    const uint32_t frames[] = {1, 2};
    record.SetStack(frames, 2);
    const Bytes good = EncodedCrashBytes(record);
    ASSERT_EQ(good.size(), 314u);

    std::vector<std::pair<std::string, Bytes>> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"short", Bytes(good.begin(), good.begin() + 305)});
    Bytes wrongId = good;
    wrongId[0] = 0xF5;
    cases.push_back({"id", wrongId});
    Bytes wrongLength = good;
    wrongLength[2] ^= 1;
    cases.push_back({"length", wrongLength});
    Bytes wrongCount = good;
    wrongCount[305] = 3;
    cases.push_back({"count", wrongCount});
    Bytes tooMany(390, 0);
    tooMany[0] = 0xF4;
    tooMany[1] = 0x01;
    tooMany[2] = 0x86;
    tooMany[305] = 21;
    cases.push_back({"too long", tooMany});
    for (const auto& [name, bytes] : cases)
    {
        Store(bytes);
        EXPECT_EQ(TakeStoredCrashReport(m_folder.string()), nullptr) << name;
        EXPECT_FALSE(std::filesystem::exists(StoredPath())) << name;
    }
    Store(good);
    EXPECT_NE(TakeStoredCrashReport(m_folder.string()), nullptr);
}

#include "core/system/CrashReportText.h"
#include "platform/CrashSignals.h"
#include "platform/ModuleMap.h"

#include <thread>

namespace
{
void StoreFaultReport(const CrashContext& context)
{
    SendCrashReportFromFault(context, "CRASH");
}

__attribute__((noinline)) int FaultDeep(volatile int* target, int depth)
{
    if (depth == 0)
    {
        *target = 1; // the fault
        return 0;
    }
    int below = FaultDeep(target, depth - 1);
    asm volatile("" : "+r"(below)); // keeps every frame
    return below + depth;
}

void FaultOnWorker(const std::string& folder)
{
    PrepareCrashReportText();
    SetCrashReportFolder(folder);
    SetCrashReportNames("wanderer", "Mirelle");
    SetCrashReportGameConnected(true);
    InstallCrashHandlers(StoreFaultReport);
    std::thread worker(
        []
        {
            RecordThreadStackTop();
            volatile int* const nowhere = nullptr;
            FaultDeep(nowhere, 40);
        });
    worker.join();
}
} // namespace

TEST_F(CrashReportTest, FaultOnAWorkerStoresTheReportForTheNextSession)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must share this test's folder
    const std::string folder = m_folder.string();
    EXPECT_EXIT(FaultOnWorker(folder), testing::ExitedWithCode(255), "");

    std::ifstream in(StoredPath(), std::ios::binary);
    const Bytes stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ASSERT_EQ(stored.size(), 386u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stored[13])), "wanderer");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stored[45])), "Mirelle");
    EXPECT_EQ(CrashU32At(stored, 96), 0xC0000005u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stored[100])), "net_tests");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stored[200])), "CRASH");
    EXPECT_GT(stored[300], 0) << "frames past the first twenty";
    EXPECT_EQ(stored[305], 20);

    QMNetMessageSendPtr message = TakeStoredCrashReport(folder);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetBuffer()->GetSize(), 386u);
    EXPECT_FALSE(std::filesystem::exists(StoredPath()));
}
