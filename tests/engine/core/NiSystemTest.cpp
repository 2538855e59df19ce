// Small system services: bounded formatting, the clock, the long-lived allocation hooks and the
// content-error hook.
#include "engine/core/NiSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(System, SprintfTruncatesAndAlwaysTerminates)
{
    char buffer[8];
    EXPECT_EQ(NiSprintf(buffer, sizeof(buffer), kNiTruncate, "%s = %d", "a", 5), 5);
    EXPECT_STREQ(buffer, "a = 5");
    EXPECT_EQ(NiSprintf(buffer, sizeof(buffer), kNiTruncate, "%s", "abcdefghijk"), 7);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(NiSprintf(buffer, sizeof(buffer), 3, "%s", "abcdefghijk"), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(NiSprintf(buffer, 0, kNiTruncate, "%s", "x"), 0);
    EXPECT_EQ(NiSprintf(nullptr, 4, kNiTruncate, "%s", "x"), 0);
}

TEST(System, TimeNeverRunsBackwards)
{
    const double first = NiGetCurrentTimeInSec();
    const double second = NiGetCurrentTimeInSec();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(second, first);
    EXPECT_EQ(NiGetPerformanceFrequency(), 1000000u);
}

TEST(System, LongLivedHooksDefaultToNothing)
{
    static int s_calls = 0;
    s_calls = 0;
    NiSetLongLivedAllocationFunctions([] { ++s_calls; }, [] { s_calls += 10; });
    NiBeginLongLivedAllocation();
    NiEndLongLivedAllocation();
    EXPECT_EQ(s_calls, 11);
    NiSetLongLivedAllocationFunctions(nullptr, nullptr);
    NiBeginLongLivedAllocation();
    NiEndLongLivedAllocation();
    EXPECT_EQ(s_calls, 11);
}

TEST(System, StrictEndianSetting)
{
    EXPECT_FALSE(NiGetStrictEndian());
    NiSetStrictEndian(true);
    EXPECT_TRUE(NiGetStrictEndian());
    NiSetStrictEndian(false);
}
} // namespace

namespace
{
int s_hookCalls = 0;
std::string s_hookText;

int CountingHook(const char* text, const char* caption, unsigned int flags)
{
    ++s_hookCalls;
    s_hookText = std::string(caption) + "|" + text + "|" + std::to_string(flags);
    return 0;
}
} // namespace

TEST(System, ContentErrorsGoToTheHookAndNowhereWithoutOne)
{
    const NiMessageBoxHookFunction previous = NiGetMessageBoxHook();
    EXPECT_NE(previous, nullptr);
    s_hookCalls = 0;
    NiSetMessageBoxHook(&CountingHook);
    NiReportContentError("bad skin", "Caption");
    EXPECT_EQ(s_hookCalls, 1);
    EXPECT_EQ(s_hookText, "Caption|bad skin|0");
    NiSetMessageBoxHook(nullptr);
    NiReportContentError("lost", "Caption");
    EXPECT_EQ(s_hookCalls, 1);
    NiSetMessageBoxHook(previous);
}
