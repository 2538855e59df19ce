// The console command registry, tokenizer, yes/no parser and the built-in commands.
#include "app/console/ConsoleCommands.h"

#include <gtest/gtest.h>

using namespace star_cmd;

namespace
{
class EchoCommand final : public CommandObj
{
public:
    void GetUsage(std::string& usage) const override { usage = "Echoes.\n*echo <text>\n"; }
    bool Execute(const std::vector<std::string>& arguments) override
    {
        last = arguments;
        return true;
    }
    std::vector<std::string> last;
};

class ConsoleCommandsTest : public testing::Test
{
protected:
    void TearDown() override { DestroyCommandRegistry(); }
};
} // namespace

TEST_F(ConsoleCommandsTest, FindIgnoresCase)
{
    RegisterCommand("echo", std::make_unique<EchoCommand>());
    CommandObj* const found = FindCommand("ECHO");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, FindCommand("echo"));
    EXPECT_EQ(FindCommand("missing"), nullptr);
}

TEST_F(ConsoleCommandsTest, FindOnAnEmptyRegistryFindsNothing)
{
    EXPECT_EQ(FindCommand("list"), nullptr);
    EXPECT_TRUE(GetCommandNames().empty());
}

TEST_F(ConsoleCommandsTest, ListNamesEveryCommand)
{
    RegisterCommand("list", std::make_unique<ListCommand>());
    RegisterCommand("help", std::make_unique<HelpCommand>());
    RegisterCommand("echo", std::make_unique<EchoCommand>());
    auto* const list = static_cast<ListCommand*>(FindCommand("list"));
    ASSERT_TRUE(list->Execute({}));
    std::vector<std::string> names = list->GetLines();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"echo", "help", "list"}));
}

TEST_F(ConsoleCommandsTest, HelpSplitsTheUsageIntoLines)
{
    RegisterCommand("help", std::make_unique<HelpCommand>());
    RegisterCommand("echo", std::make_unique<EchoCommand>());
    auto* const help = static_cast<HelpCommand*>(FindCommand("help"));
    ASSERT_TRUE(help->Execute({"Echo"}));
    EXPECT_EQ(help->GetLines(), (std::vector<std::string>{"Echoes.", "*echo <text>"}));
    EXPECT_TRUE(help->Execute({"nothing"})); // an unknown command is no failure
    EXPECT_TRUE(help->GetLines().empty());
    EXPECT_FALSE(help->Execute({}));
    EXPECT_FALSE(help->Execute({"echo", "list"}));
}

TEST_F(ConsoleCommandsTest, ClearDeletesEveryCommand)
{
    RegisterCommand("echo", std::make_unique<EchoCommand>());
    ClearCommands();
    EXPECT_EQ(FindCommand("echo"), nullptr);
}

TEST(TokenizeCommandLine, SkipsTheStarAndBlankRuns)
{
    std::vector<std::string> arguments;
    TokenizeCommandLine("*help   list", arguments);
    EXPECT_EQ(arguments, (std::vector<std::string>{"help", "list"}));
    arguments.clear();
    TokenizeCommandLine("*  a\tb  ", arguments);
    EXPECT_EQ(arguments, (std::vector<std::string>{"a", "b"}));
    arguments.clear();
    TokenizeCommandLine("", arguments);
    EXPECT_TRUE(arguments.empty());
}

TEST(ParseCommandBool, ReadsYesAndNoWordsInAnyCase)
{
    struct Case
    {
        const char* text;
        int value;
    };
    for (const Case& c :
         {Case{"Off", 0}, Case{"NO", 0}, Case{"false", 0}, Case{"0", 0}, Case{"YES", 1}, Case{"on", 1},
          Case{"True", 1}, Case{"1", 1}, Case{"2", -1}, Case{"", -1}, Case{nullptr, -1}})
        EXPECT_EQ(ParseCommandBool(c.text), c.value) << (c.text ? c.text : "(null)");
    EXPECT_EQ(GetBoolArgument({"on"}, 0), 1);
    EXPECT_EQ(GetBoolArgument({"on"}, 1), -1);
}
