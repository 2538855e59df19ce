// The crash-report text: its file naming and appending, its sections, and a real fault in a
// child process producing a report with the faulting stack's return addresses.
#include "core/system/CrashReportText.h"

#include "core/text/ProcessInfo.h"
#include "platform/CrashSignals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class CrashReportTextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/crashreportXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        PrepareCrashReportText();
        SetCrashReportVersion(69, 7, 0, 1, 5);
    }

    void TearDown() override { std::system(("rm -rf '" + m_dir + "'").c_str()); }

    // A context whose stack pointer is a small buffer of recognisable words.
    CrashContext MakeContext()
    {
        CrashContext context;
        context.exceptionCode = 0xC0000005;
        context.instructionAddress = reinterpret_cast<uintptr_t>(&ReadFile);
        for (int i = 0; i < 6; ++i)
            std::memcpy(&m_stack[i], "STACKWRD", 8);
        context.registers[7] = reinterpret_cast<uintptr_t>(m_stack);
        context.stackTop = reinterpret_cast<uintptr_t>(m_stack + 6);
        return context;
    }

    std::string m_dir;
    uint64_t m_stack[6] = {};
};
} // namespace

TEST(GetExceptionName, NamesTheKnownCodes)
{
    EXPECT_STREQ(GetExceptionName(0xC0000005), "ACCESS_VIOLATION");
    EXPECT_STREQ(GetExceptionName(0xC0000094), "INT_DIVIDE_BY_ZERO");
    EXPECT_STREQ(GetExceptionName(0x80000003), "BREAKPOINT");
    EXPECT_STREQ(GetExceptionName(0xC00000FD), "STACK_OVERFLOW");
    EXPECT_STREQ(GetExceptionName(0x12345678), "UNKNOWN_EXCEPTION");
}

TEST(ExceptionCodeFromSignal, MapsSignalsToTheReportCodes)
{
    EXPECT_EQ(ExceptionCodeFromSignal(SIGSEGV, SEGV_MAPERR), 0xC0000005u);
    EXPECT_EQ(ExceptionCodeFromSignal(SIGFPE, FPE_INTDIV), 0xC0000094u);
    EXPECT_EQ(ExceptionCodeFromSignal(SIGILL, ILL_ILLOPC), 0xC000001Du);
    EXPECT_STREQ(GetExceptionName(ExceptionCodeFromSignal(SIGABRT, 0)), "ABORT");
}

TEST_F(CrashReportTextTest, DumpNameLosesEverythingFromDmpOnAndEndsInTxt)
{
    ASSERT_EQ(WriteCrashReportText(MakeContext(), (m_dir + "/crash_%Y.dmp.old").c_str()), 1);
    const std::string text = ReadFile(m_dir + "/crash_" +
                                      std::to_string(1900 +
                                                     []
                                                     {
                                                         const time_t now = time(nullptr);
                                                         tm local{};
                                                         localtime_r(&now, &local);
                                                         return local.tm_year;
                                                     }()) +
                                      ".txt");
    EXPECT_NE(text.find("QMVZ Error Report"), std::string::npos);
}

TEST_F(CrashReportTextTest, NameWithoutDmpIsUsedUnchangedAndReportsAppend)
{
    const std::string name = m_dir + "/report.log";
    ASSERT_EQ(WriteCrashReportText(MakeContext(), name.c_str()), 1);
    ASSERT_EQ(WriteCrashReportText(MakeContext(), name.c_str()), 1);
    const std::string text = ReadFile(name);
    EXPECT_EQ(CountOf(text, "      QMVZ Error Report\r\n"), 2u);
    EXPECT_EQ(CountOf(text, "QMVZ 7.01 Build 5\r\n\r\n"), 2u);
}

TEST_F(CrashReportTextTest, UnopenableFileWritesNothing)
{
    EXPECT_EQ(WriteCrashReportText(MakeContext(), (m_dir + "/missing/folder/report.txt").c_str()), 0);
}

TEST_F(CrashReportTextTest, ReportHoldsItsSectionsInOrder)
{
    const std::string name = m_dir + "/sections.txt";
    ASSERT_EQ(WriteCrashReportText(MakeContext(), name.c_str()), 1);
    const std::string text = ReadFile(name);
    size_t at = 0;
    for (const char* section :
         {"QMVZ Error Report", "Error Time     : ", "User           : ", "CPU            : ",
          "Memory         : ", "Exception Information", "Exception code: C0000005 ACCESS_VIOLATION",
          "Fault address:  ", "Registers", "RAX=", "Stack Walk", "Memory Dump",
          "Memory at CS:RIP:", "Memory at CS:RSP:", "Loaded Modules"})
    {
        const size_t found = text.find(section, at);
        ASSERT_NE(found, std::string::npos) << section;
        at = found;
    }
    // The stack dump stops at the stack top: six words, as one line of four and one of two.
    EXPECT_EQ(CountOf(text, "STACKWRDSTACKWRDSTACKWRDSTACKWRD\r\n"), 1u);
    EXPECT_EQ(CountOf(text, " STACKWRDSTACKWRD\r\n"), 1u);
    // The fault address lies in this test program, whose path the report names.
    char self[512] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_GE(CountOf(text, self), 2u);
}

TEST_F(CrashReportTextTest, AccessLineFollowsTheAccessInformation)
{
    struct Case
    {
        bool hasInfo;
        bool write;
        const char* expected;
    };
    for (const Case& c : {Case{true, true, "Write to location"}, Case{true, false, "Read from location"},
                          Case{false, false, nullptr}})
    {
        CrashContext context = MakeContext();
        context.hasAccessInfo = c.hasInfo;
        context.accessWasWrite = c.write;
        context.dataAddress = 0x1234;
        const std::string name =
            m_dir + "/access" + std::to_string(c.hasInfo) + std::to_string(c.write) + ".txt";
        ASSERT_EQ(WriteCrashReportText(context, name.c_str()), 1);
        const std::string text = ReadFile(name);
        if (c.expected)
            EXPECT_NE(text.find(std::string(c.expected) + " 0000000000001234 caused an access violation"),
                      std::string::npos);
        else
            EXPECT_EQ(text.find("caused an access violation"), std::string::npos);
    }
}

TEST(FindAddressModule, PlacesAnAddressOfThisProgramInItsFile)
{
    PrepareCrashReportText();
    char path[512] = {};
    int section = 0;
    uintptr_t offset = 0;
    ASSERT_TRUE(
        FindAddressModule(reinterpret_cast<uintptr_t>(&ReadFile), path, sizeof path, &section, &offset));
    char self[512] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_STREQ(path, self);
    EXPECT_GE(section, 1);
    EXPECT_FALSE(FindAddressModule(0x10, path, sizeof path, &section, &offset));
}

namespace
{
std::string g_childDir;

void WriteChildReport(const CrashContext& context)
{
    WriteCrashReportText(context, (g_childDir + "/child.txt").c_str());
    uintptr_t addresses[kCrashReturnAddressCount];
    int count = 0;
    int further = 0;
    CollectReturnAddresses(context, addresses, &count, &further);
    // The counts go to a file of their own for the parent to read.
    const std::string counts = std::to_string(count) + " " + std::to_string(further) + " " +
                               std::to_string(addresses[0] == context.instructionAddress);
    const int fd = open((g_childDir + "/counts.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (write(fd, counts.data(), counts.size()) < 0)
        _exit(3);
    close(fd);
}

__attribute__((noinline)) int Recurse(volatile int* target, int depth)
{
    if (depth == 0)
    {
        *target = 1; // the fault
        return 0;
    }
    int below = Recurse(target, depth - 1);
    asm volatile("" : "+r"(below)); // keeps every frame: no turning the recursion into a loop
    return below + depth;
}

void CrashDeep()
{
    PrepareCrashReportText();
    InstallCrashHandlers(WriteChildReport);
    volatile int* const nowhere = nullptr;
    Recurse(nowhere, 200);
}
} // namespace

TEST_F(CrashReportTextTest, RealFaultReportsItsStackAndEndsWithExitCodeMinusOne)
{
    // A forked child shares this test's folder; nothing else runs threads here.
    GTEST_FLAG_SET(death_test_style, "fast");
    g_childDir = m_dir;
    EXPECT_EXIT(CrashDeep(), testing::ExitedWithCode(255), "");

    const std::string text = ReadFile(m_dir + "/child.txt");
    EXPECT_NE(text.find("Exception code: C0000005 ACCESS_VIOLATION"), std::string::npos);
    EXPECT_NE(text.find("Write to location 0000000000000000 caused an access violation"), std::string::npos);
    // The walk lists at most 29 frames of the deep stack.
    const size_t walk = text.find("Stack Walk");
    const size_t dump = text.find("Memory Dump");
    ASSERT_NE(walk, std::string::npos);
    ASSERT_NE(dump, std::string::npos);
    EXPECT_EQ(CountOf(text.substr(walk, dump - walk), "\r\n") - 5, 29u); // 5 lines belong to the banners

    EXPECT_EQ(ReadFile(m_dir + "/counts.txt"), "20 101 1");
}
