// Command-line splitting and the "gointernal" switch.
#include "app/shell/CommandLineArgs.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> Split(const char* text, bool strip = true)
{
    const CommandLineArgs arguments(text, strip);
    std::vector<std::string> out;
    for (size_t i = 0; i < arguments.GetCount(); ++i)
    {
        out.emplace_back(arguments.Get(i));
    }
    return out;
}

struct SwitchCase
{
    const char* text;
    bool matches;
};

void PrintTo(const SwitchCase& c, std::ostream* out)
{
    *out << '[' << c.text << ']';
}

class GoInternalSwitch : public ::testing::TestWithParam<SwitchCase>
{
};

} // namespace

TEST_P(GoInternalSwitch, IsFoundIgnoringCaseWithOrWithoutOneLeadingSwitchCharacter)
{
    const CommandLineArgs arguments(GetParam().text, true);
    EXPECT_EQ(arguments.Contains("gointernal"), GetParam().matches) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(CommandLineArgsTest, GoInternalSwitch,
                         ::testing::Values(SwitchCase{"gointernal", true}, SwitchCase{"-gointernal", true},
                                           SwitchCase{"/gointernal", true}, SwitchCase{"\\gointernal", true},
                                           SwitchCase{"GoInternal", true}, SwitchCase{"-GOINTERNAL", true},
                                           SwitchCase{"other -gointernal", true},
                                           SwitchCase{"other  -gointernal", false},
                                           SwitchCase{"gointernalx", false}, SwitchCase{"", false},
                                           SwitchCase{"\"gointernal\"", true},
                                           SwitchCase{"go internal", false}));

TEST(CommandLineArgsTest, EmptyTextGivesNoArguments)
{
    EXPECT_TRUE(Split("").empty());
    EXPECT_TRUE(Split(nullptr).empty());
}

TEST(CommandLineArgsTest, AfterSeveralBlanksALeadingDashStaysPartOfTheArgument)
{
    EXPECT_EQ(Split("first  -second"), (std::vector<std::string>{"first", "-second"}));
    EXPECT_EQ(Split("first -second"), (std::vector<std::string>{"first", "second"}));
}

TEST(CommandLineArgsTest, EnclosedArgumentKeepsItsBlankAndLosesItsQuotes)
{
    EXPECT_EQ(Split("\"two words\" next"), (std::vector<std::string>{"two words", "next"}));
}

TEST(CommandLineArgsTest, EnclosedArgumentWithoutClosingQuoteRunsToTheEnd)
{
    EXPECT_EQ(Split("\"open ended text"), (std::vector<std::string>{"open ended text"}));
}

TEST(CommandLineArgsTest, QuoteInsideAWordDoesNotCloseAnEnclosedArgument)
{
    EXPECT_EQ(Split("\"a\"b c\" d"), (std::vector<std::string>{"a\"b c", "d"}));
}

TEST(CommandLineArgsTest, StrippingCanBeSwitchedOff)
{
    EXPECT_EQ(Split("-a /b", false), (std::vector<std::string>{"-a", "/b"}));
    EXPECT_EQ(Split("-a /b", true), (std::vector<std::string>{"a", "b"}));
}

TEST(CommandLineArgsTest, LeadingBlanksAreSkippedAndTrailingBlanksGiveOneEmptyArgument)
{
    EXPECT_EQ(Split("   word"), (std::vector<std::string>{"word"}));
    EXPECT_EQ(Split("word  "), (std::vector<std::string>{"word", ""}));
}
