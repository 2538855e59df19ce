// Character creation through the default interface over loopback: "New" on the character list,
// a name typed, a skill, a statistic and a body chosen, "Create"; the shard takes the character
// and the client enters the world with it. The skills show the demonstration data's names.
#include "DefaultInterfaceFixture.h"

#include <algorithm>

namespace defaultui
{
namespace
{
TEST_F(DefaultInterfaceTest, ANewCharacterMadeOnTheCreationScreenIsAcceptedAndPlays)
{
    StartShard();
    std::vector<Step> steps = LogInSteps("tester", "secret");
    steps.push_back(
        {"the shard list", [] { return Showing("ShardWindowShard1"); }, [] { Click("ShardWindowShard1"); }});
    steps.push_back({"the character list", [] { return Showing("CharacterWindowNew"); },
                     [] { Click("CharacterWindowNew"); }});
    steps.push_back({"the creation screen", [] { return Showing("CreationWindowName"); },
                     [] { Click("CreationWindowName"); }});
    steps.push_back({"the name typed", [] { return true; }, [] { Type("Newcomer"); }});
    steps.push_back({"the skills by name",
                     []
                     {
                         return LabelText("CreationWindowSkill1Value") == u"Herbcraft" &&
                                LabelText("CreationWindowSkill2Value") == u"Smithing" &&
                                LabelText("CreationWindowSkill3Value") == u"Sailing";
                     },
                     [] { Click("CreationWindowSkill3More"); }});
    steps.push_back(
        {"the next skill", [] { return LabelText("CreationWindowSkill3Value") == u"Archery"; }, nullptr});
    // Dexterity down frees five points, strength up spends them; strength cannot rise before.
    steps.push_back({"no points to spend", [] { return true; }, [] { Click("CreationWindowStrengthMore"); }});
    steps.push_back({"less dexterity", [] { return LabelText("CreationWindowStrengthValue") == u"30"; },
                     [] { Click("CreationWindowDexterityLess"); }});
    steps.push_back({"more strength",
                     [] { return LabelText("CreationWindowStatus") == u"Statistic points left: 5"; },
                     [] { Click("CreationWindowStrengthMore"); }});
    steps.push_back({"the other body",
                     [] {
                         return LabelText("CreationWindowStrengthValue") == u"35" &&
                                LabelText("CreationWindowStatus").empty();
                     },
                     [] { Click("CreationWindowBodyMore"); }});
    steps.push_back({"Create", [] { return LabelText("CreationWindowBodyValue") == u"Female"; },
                     [] { Click("CreationWindowCreate"); }});
    steps.push_back({"the play state", [this] { return InPlayState(); }, nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;

    // The creation request: its name field, the statistics and the starting city.
    const auto requests = SentGameMessages(*shard, 0x8D);
    const std::vector<uint8_t> request = requests.empty() ? std::vector<uint8_t>{} : requests.back();
    ASSERT_FALSE(request.empty()) << "no creation request reached the shard";
    const std::string sent(request.begin(), request.end());
    EXPECT_NE(sent.find("Newcomer"), std::string::npos);
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui

namespace defaultui
{
namespace
{
TEST_F(DefaultInterfaceTest, DeleteAsksFirstAndSendsTheRequestOnlyAfterOk)
{
    StartShard();
    std::vector<Step> steps = LogInSteps("tester", "secret");
    steps.push_back(
        {"the shard list", [] { return Showing("ShardWindowShard1"); }, [] { Click("ShardWindowShard1"); }});
    steps.push_back({"the character list", [] { return Showing("CharacterWindowDelete"); },
                     [] { Click("CharacterWindowDelete"); }});
    steps.push_back({"the question", [] { return MessageBoxReads(u"Delete this character for ever?"); },
                     [] { Click("MessageBoxWindowCancel"); }});
    steps.push_back({"the question gone", [] { return !Showing("MessageBoxWindow"); },
                     [] { Click("CharacterWindowDelete"); }});
    steps.push_back({"the question again", [] { return MessageBoxReads(u"Delete this character for ever?"); },
                     [this]
                     {
                         EXPECT_EQ(shard->CountMessages(true, 0x83), 0u) << "Cancel sent nothing";
                         Click("MessageBoxWindowOk");
                     }});
    steps.push_back({"the request", [this] { return shard->CountMessages(true, 0x83) == 1; }, nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
