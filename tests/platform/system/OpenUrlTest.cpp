// The web-link opener: the link reaches the opener as one argument exactly as given, never through
// a shell, and links that could be misread are refused before anything starts.
#include "platform/system/OpenUrl.h"

#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace
{

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An opener that appends its argument count and arguments, one per line, to a file.
std::string WriteRecordingOpener(const ScopedTempFolder& folder)
{
    const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" + (folder / "calls") + "'\n";
    EXPECT_TRUE(folder.WriteFile("opener", script));
    chmod((folder / "opener").c_str(), 0755);
    return folder / "opener";
}

bool WaitForText(const std::string& path, const std::string& expected)
{
    for (int i = 0; i < 500; ++i)
    {
        if (ReadAll(path) == expected)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(OpenUrlTest, TheLinkIsOneArgumentWithItsCharactersKept)
{
    ScopedTempFolder folder;
    const std::string opener = WriteRecordingOpener(folder);
    const std::string url = "https://example.org/a;touch${IFS}pwned&b=$(id)'q'|c`d`";
    ASSERT_TRUE(plat::OpenUrl(url, opener.c_str()));
    EXPECT_TRUE(WaitForText(folder / "calls", "1\n" + url + "\n")) << ReadAll(folder / "calls");
    struct stat info
    {
    };
    EXPECT_NE(stat((folder / "pwned").c_str(), &info), 0);
}

TEST(OpenUrlTest, LinksThatCouldBeMisreadStartNothing)
{
    ScopedTempFolder folder;
    const std::string opener = WriteRecordingOpener(folder);
    for (const std::string& url :
         {std::string(), std::string("-h"), std::string("--help"), std::string("https://example.org/a b"),
          std::string("https://example.org/\t"), std::string("https://example.org/\nx"),
          std::string("https://example.org/\x7f"), std::string("https://example.org/\x1b]")})
    {
        SCOPED_TRACE(url);
        EXPECT_FALSE(plat::OpenUrl(url, opener.c_str()));
    }
    // A good link afterwards is the only call the opener ever records.
    ASSERT_TRUE(plat::OpenUrl("https://example.org/", opener.c_str()));
    EXPECT_TRUE(WaitForText(folder / "calls", "1\nhttps://example.org/\n")) << ReadAll(folder / "calls");
}

TEST(OpenUrlTest, AMissingOpenerIsReported)
{
    ScopedTempFolder folder;
    EXPECT_FALSE(plat::OpenUrl("https://example.org/", (folder / "no-such-opener").c_str()));
    EXPECT_FALSE(plat::OpenUrl("https://example.org/", ""));
}

} // namespace
