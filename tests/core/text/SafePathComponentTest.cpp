#include "core/text/SafePathComponent.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(MakeSafePathComponent, NamesFromOutsideBecomeOnePlainComponent)
{
    struct Case
    {
        std::string in, out;
    };
    const Case cases[] = {
        {"Ashenreach", "Ashenreach"},
        {"../../etc", ".._.._etc"},
        {"..", "__"},
        {".", "_"},
        {"", "_"},
        {"a/b\\c:d", "a_b_c_d"},
        {std::string("tab\there\x01", 10), "tab_here__"}, // with a NUL
        {"what?*<>|\"", "what______"},
        {"Caf\xc3\xa9 Shard", "Caf\xc3\xa9 Shard"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeSafePathComponent(c.in), c.out) << c.in;
    const std::string longName = std::string(199, 'x') + "\xc3\xa9" + "tail";
    EXPECT_EQ(MakeSafePathComponent(longName), std::string(199, 'x'));
}
} // namespace
