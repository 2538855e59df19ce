#include "files/fs/Log.h"
#include "files/fs/CorvDiskOutputFile.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace
{
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(CorvDiskOutputFile, AppendKeepsContentsAndTruncateEmptiesThem)
{
    ScopedTempFolder folder;
    ASSERT_TRUE(folder.WriteFile("f.txt", std::string("old;")));
    {
        CorvDiskOutputFile file((folder / "f.txt").c_str(), true);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(file.Tell(), 4u);
        file.Printf("%s", "new");
    }
    EXPECT_EQ(Slurp(folder / "f.txt"), "old;new");
    {
        CorvDiskOutputFile file((folder / "f.txt").c_str(), false);
        EXPECT_EQ(file.Write("ab", 1, 2), 2u);
        file.WPrintf(u"%s-%hs-%5.1f", u"\u00e9", "n", 2.25);
    }
    EXPECT_EQ(Slurp(folder / "f.txt"), "ab\xc3\xa9-n-  2.2");
}

TEST(CorvDiskOutputFile, FailedOpenWritesNothingAndDoesNotFail)
{
    ScopedTempFolder folder;
    CorvDiskOutputFile file((folder / "no/such/folder/f.txt").c_str(), false);
    EXPECT_FALSE(file.IsOpen());
    file.Printf("ignored %d", 1);
    file.WPrintf(u"ignored");
    EXPECT_EQ(file.Close(), 0);
}

TEST(Log, WritesTextAloneWithoutTimestamps)
{
    ScopedTempFolder folder;
    Log log;
    EXPECT_EQ(log.Write("dropped\n"), 0);
    ASSERT_TRUE(log.Open((folder / "a.log").c_str(), false, false));
    log.Write("line one\n");
    log.Printf("%s %d\n", "line", 2);
    EXPECT_EQ(Slurp(folder / "a.log"), "line one\nline 2\n");
}

TEST(Log, OpenNeedsItsFoldersUnlessAskedToCreateThem)
{
    ScopedTempFolder folder;
    Log log;
    EXPECT_FALSE(log.Open((folder / "x/y/a.log").c_str(), false, false));
    EXPECT_FALSE(log.HasFile());
    EXPECT_TRUE(log.Open((folder / "x/y/a.log").c_str(), false, true));
}

TEST(Log, TimestampPrefixHasTheTimeOfDayAndMilliseconds)
{
    char prefix[16];
    Log::FormatPrefix(prefix, 13, 5, 9, 42);
    EXPECT_STREQ(prefix, "[13:05:09.042]:");

    ScopedManualClock clock;
    clock->SetWallStartMs(1700000000123);
    ScopedTempFolder folder;
    Log log;
    log.SetTimestamps(true);
    ASSERT_TRUE(log.Open((folder / "t.log").c_str(), false, false));
    log.Write("hello\n");
    EXPECT_TRUE(std::regex_match(Slurp(folder / "t.log"), std::regex(R"(\[\d\d:\d\d:\d\d\.123\]:hello\n)")));
}
} // namespace
