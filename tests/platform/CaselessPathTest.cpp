// Finding paths written in another letter case.
#include "platform/system/CaselessPath.h"

#include "tests/support/ScopedTempFolder.h"

#include <gtest/gtest.h>

namespace
{

struct CaselessCase
{
    const char* asked;
    bool partial;
    bool answer;
    const char* expected; // relative to the folder
};

TEST(CaselessPathTest, EachPartTakesItsOnDiskCase)
{
    ScopedTempFolder folder;
    ASSERT_TRUE(folder.WriteFile("Data/Sub/File.TXT", "x"));

    const CaselessCase cases[] = {
        {"Data/Sub/File.TXT", false, true, "Data/Sub/File.TXT"},
        {"data/SUB/file.txt", false, true, "Data/Sub/File.TXT"},
        {"DATA/sub", false, true, "Data/Sub"},
        // A missing part fails a full walk; a partial walk keeps it and the rest as given.
        {"data/none/file.txt", false, false, ""},
        {"data/none/File.txt", true, true, "Data/none/File.txt"},
        {"data/sub/./file.txt", false, true, "Data/Sub/./File.TXT"},
    };
    for (const CaselessCase& c : cases)
    {
        std::string resolved;
        EXPECT_EQ(plat::ResolveCaselessPath(folder / c.asked, resolved, c.partial), c.answer) << c.asked;
        if (c.answer)
        {
            EXPECT_EQ(resolved, folder / c.expected) << c.asked;
        }
    }
}

} // namespace
