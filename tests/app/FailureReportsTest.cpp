// The failure handlers as ClientMain installs them: an assertion of a heap, running out of memory,
// another exception nothing caught and a fault inside a report each end the process with exit
// code -1, leaving the crash report of the first failure with its tag for the next session.
#include "app/shell/FailureReports.h"
#include "app/memory/CorvelMemoryAllocator.h"
#include "app/memory/MemoryRouting.h"
#include "core/system/CrashReportText.h"
#include "net/login/CrashReport.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

void InstallAsTheClientDoes(const std::string& folder, CrashReportSender sender)
{
    PrepareCrashReportText();
    SetCrashReportFolder(folder);
    SetCrashReportGameConnected(true);
    SetCrashReportSender(sender);
    InstallFailureHandlers();
}

void StoreReport(const CrashContext& context, const char* tag)
{
    SendCrashReportFromFault(context, tag);
}

// Stores its report, then faults.
void StoreReportAndFault(const CrashContext& context, const char* tag)
{
    SendCrashReportFromFault(context, tag);
    volatile int* const nowhere = nullptr;
    *nowhere = 1;
}

// What a heap does when one of its checks fails.
void FailAHeapCheck()
{
    GetDefaultAllocator()->GetAssertionFailureFunction()("GeneralAllocator::ValidateHeap failure.", nullptr);
}

// A request beyond anything the heaps can give, on a job thread that does not catch it.
void RunOutOfMemory()
{
    std::thread job([] { static_cast<void>(::operator new(std::numeric_limits<size_t>::max() / 2)); });
    job.join();
}

void ThrowSomethingElse()
{
    std::thread job([] { throw std::runtime_error("nobody catches this"); });
    job.join();
}

uint32_t U32At(const Bytes& bytes, size_t offset)
{
    return (uint32_t{bytes[offset]} << 24) | (uint32_t{bytes[offset + 1]} << 16) |
           (uint32_t{bytes[offset + 2]} << 8) | bytes[offset + 3];
}

TEST(FailureReportsTest, EachFailureEndsTheProcessAndLeavesTheFirstReportWithItsTag)
{
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must share this test's folder
    struct Case
    {
        const char* name;
        void (*fail)();
        CrashReportSender sender;
        const char* tag;
        uint32_t code;
    };
    const Case cases[] = {
        {"assertion", &FailAHeapCheck, &StoreReport, "ASSERT", kAssertionExceptionCode},
        {"out of memory", &RunOutOfMemory, &StoreReport, "MEMORY", kOutOfMemoryExceptionCode},
        // The runtime's terminate handler aborts: the fault handler reports the abort.
        {"other exception", &ThrowSomethingElse, &StoreReport, "CRASH", 0xE0000006},
        // The fault inside the assertion's report sends no second report.
        {"fault in a report", &FailAHeapCheck, &StoreReportAndFault, "ASSERT", kAssertionExceptionCode},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedTempFolder folder;
        EXPECT_EXIT(
            {
                InstallAsTheClientDoes(folder.Path(), c.sender);
                c.fail();
            },
            testing::ExitedWithCode(255), "");
        std::ifstream in(folder / kStoredCrashReportName, std::ios::binary);
        const Bytes stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(stored.size(), kCrashReportFixedSize);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stored[200])), c.tag);
        EXPECT_EQ(U32At(stored, 96), c.code);
        // The walk found the failure on its stack: more than the one address it starts from.
        EXPECT_GE(stored[305], 2);
    }
}

// Every heap of the client gets the assertion function, those registered later too.
TEST(FailureReportsTest, TheHeapsOfTheClientGetTheShellsAssertionFunction)
{
    EXPECT_EXIT(
        {
            InstallFailureHandlers();
            bool installed = GetDefaultAllocator()->GetAssertionFailureFunction() == &OnAssertionFailure &&
                             GetSMBAllocator()->GetAssertionFailureFunction() == &OnAssertionFailure &&
                             GetLuaAllocator()->GetAssertionFailureFunction() == &OnAssertionFailure;
            {
                CorvelMemoryAllocator later("Later", 0, true, -1);
                installed = installed && later.GetAssertionFailureFunction() == &OnAssertionFailure;
            }
            _exit(installed ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
