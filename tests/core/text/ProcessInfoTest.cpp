// Crash-report version values and the file-name part of a path.
#include "core/text/ProcessInfo.h"

#include <gtest/gtest.h>

namespace
{
TEST(ProcessInfo, StoresVersions)
{
    SetCrashReportVersion(69, 0, 0, 1, 1);
    uint32_t values[kCrashReportVersionCount] = {};
    GetCrashReportVersion(values);
    EXPECT_EQ(values[0], 69u);
    EXPECT_EQ(values[3], 1u);
    EXPECT_EQ(values[4], 1u);
}

TEST(ProcessInfo, FileNameFromPath)
{
    const char* path = "C:\\Games\\QM\\client.exe";
    EXPECT_STREQ(FileNameFromPath(path), "client.exe");
    const char* plain = "client.exe";
    EXPECT_EQ(FileNameFromPath(plain), plain);
    EXPECT_STREQ(FileNameFromPath("dir\\"), "");
    EXPECT_EQ(FileNameFromPath(nullptr), nullptr);
}
} // namespace
