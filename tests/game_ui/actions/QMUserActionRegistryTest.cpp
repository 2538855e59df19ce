// The user action registry: its factory table from the families, the rebuilding of saved actions
// by name, one running action with one waiting behind it, interrupts, the published type
// constants and the singleton's life.
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/actions/UserActionFamily.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "tests/support/ScriptApiHostCheck.h"
#include "tests/support/game_ui/RecordingUserActions.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>

namespace
{
using namespace useractiontest;
using qm_actions::QMUserActionRegistry;

class UserActionRegistry : public ::testing::Test
{
protected:
    void SetUp() override { registry.Initialize(); }

    // A recording action of the type, as a key or a slot would start it.
    std::shared_ptr<RecordingAction> Action(int32_t type = 1)
    {
        return std::make_shared<RecordingAction>(type);
    }

    RecordingFamily family;
    ScopedUserActionFamily plugged{&family};
    QMUserActionRegistry registry;
};

TEST_F(UserActionRegistry, ThreeStartsInOneIdleFrameRunTheFirstKeepTheThirdAndDropTheSecond)
{
    auto first = Action();
    auto second = Action();
    auto third = Action();
    std::weak_ptr<RecordingAction> secondAlive = second;
    registry.SetActiveAction(first);
    registry.SetActiveAction(std::move(second));
    registry.SetActiveAction(third);
    EXPECT_TRUE(secondAlive.expired()) << "dropped without running";
    EXPECT_EQ(registry.GetActiveAction(), first);
    EXPECT_EQ(registry.GetPendingAction(), third);

    registry.Update(0.25f);
    ASSERT_EQ(first->steps.size(), 1u);
    EXPECT_FLOAT_EQ(first->steps[0].elapsedSeconds, 0.25f);
    EXPECT_TRUE(first->steps[0].interrupt) << "another action waits";
    EXPECT_EQ(registry.GetActiveAction(), third) << "promoted";
    EXPECT_TRUE(third->steps.empty()) << "a promoted action first runs at the next update";

    registry.Update(0.5f);
    ASSERT_EQ(third->steps.size(), 1u);
    EXPECT_FALSE(third->steps[0].interrupt);
    EXPECT_EQ(registry.GetActiveAction(), nullptr);
    registry.Update(0.5f);
    EXPECT_EQ(first->steps.size(), 1u);
    EXPECT_EQ(third->steps.size(), 1u);
}

TEST_F(UserActionRegistry, AnActionThatNeverEndsHoldsTheWaitingOneAndHearsEveryFrameItIsInterrupted)
{
    auto running = Action();
    running->finalResult = qm_actions::kExecuteRunning;
    auto waiting = Action();
    registry.SetActiveAction(running);
    registry.Update(0.1f);
    registry.SetActiveAction(waiting);
    for (int frame = 0; frame < 4; ++frame)
        registry.Update(0.1f);
    ASSERT_EQ(running->steps.size(), 5u);
    EXPECT_FALSE(running->steps[0].interrupt);
    for (size_t i = 1; i < running->steps.size(); ++i)
        EXPECT_TRUE(running->steps[i].interrupt) << "frame " << i;
    EXPECT_TRUE(waiting->steps.empty());
    EXPECT_EQ(registry.GetPendingAction(), waiting);

    // Finished without effect ends it as well.
    running->finalResult = qm_actions::kExecuteNoEffect;
    registry.Update(0.1f);
    registry.Update(0.1f);
    EXPECT_EQ(waiting->steps.size(), 1u);
}

TEST_F(UserActionRegistry, AnInterruptRequestIsPassedOnceAndWaitsForARunningAction)
{
    auto running = Action();
    running->finalResult = qm_actions::kExecuteRunning;
    registry.RequestInterrupt();
    registry.Update(0.1f);
    registry.SetActiveAction(running);
    registry.Update(0.1f);
    registry.Update(0.1f);
    registry.RequestInterrupt();
    registry.Update(0.1f);
    registry.Update(0.1f);
    ASSERT_EQ(running->steps.size(), 4u);
    EXPECT_TRUE(running->steps[0].interrupt) << "kept while nothing ran";
    EXPECT_FALSE(running->steps[1].interrupt);
    EXPECT_TRUE(running->steps[2].interrupt);
    EXPECT_FALSE(running->steps[3].interrupt);
}

TEST_F(UserActionRegistry, AnActionReleasedByItsOwnerWhileItRunsIsKeptUntilItEnds)
{
    auto owned = Action();
    owned->results = {qm_actions::kExecuteRunning, qm_actions::kExecuteRunning};
    std::weak_ptr<RecordingAction> alive = owned;
    registry.SetActiveAction(owned);
    registry.Update(0.1f);
    owned.reset();
    registry.Update(0.1f);
    ASSERT_FALSE(alive.expired());
    registry.Update(0.1f);
    EXPECT_TRUE(alive.expired());
    registry.SetActiveAction(nullptr);
    EXPECT_EQ(registry.GetActiveAction(), nullptr) << "an empty handle starts nothing";
}

TEST_F(UserActionRegistry, OnlyARunningMacroReferenceCountsAsOne)
{
    EXPECT_FALSE(registry.IsActiveMacroReference());
    auto macro = Action(97);
    macro->finalResult = qm_actions::kExecuteRunning;
    registry.SetActiveAction(macro);
    EXPECT_FALSE(registry.IsActiveMacroReference());
    macro->finalResult = qm_actions::kExecuteFinished;
    registry.Update(0.1f);
    registry.SetActiveAction(Action(96));
    registry.SetActiveAction(Action(1));
    EXPECT_TRUE(registry.IsActiveMacroReference()) << "the waiting action does not count";
}

TEST_F(UserActionRegistry, NamesAreLookedUpExactlyAndStopIsThePetCommand)
{
    struct NameCase
    {
        const char* name;
        int32_t id;
    };
    const NameCase cases[] = {{"Stop", 77},         {"CastSpell", 1},       {"castspell", 0},
                              {"Faction", 69},      {"GChat", 118},         {"WaitForTargetCursor", 20},
                              {"WaitForTarget", 0}, {"MacroReference", 96}, {"", 0},
                              {"CastSpell ", 0}};
    for (const NameCase& c : cases)
        EXPECT_EQ(registry.GetTypeIdByName(c.name), c.id) << c.name;
    EXPECT_EQ(registry.GetTypeIdByName(nullptr), 0);
    EXPECT_EQ(registry.GetFactory(58), nullptr);
    EXPECT_EQ(registry.GetFactory(0), nullptr);
    EXPECT_EQ(registry.GetFactory(91), family.factories.at(91));
}

TEST_F(UserActionRegistry, SavedActionsAreRebuiltByTheFactoryTheirTypeNames)
{
    TiXmlElement stop("UserAction");
    stop.SetAttribute("type", "Stop");
    stop.SetAttribute("id", "4");
    const UserActionPtr pet = registry.CreateFromSettings(stop);
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->GetType(), 77) << "also when a boat command saved it";
    EXPECT_EQ(pet->GetId(), 4u);

    TiXmlElement faction("UserAction");
    faction.SetAttribute("type", "Faction");
    faction.SetAttribute("id", "0");
    ASSERT_NE(registry.CreateFromSettings(faction), nullptr);
    EXPECT_EQ(registry.CreateFromSettings(faction)->GetType(), 69);

    TiXmlElement untyped("UserAction");
    untyped.SetAttribute("id", "1");
    EXPECT_EQ(registry.CreateFromSettings(untyped), nullptr);
    TiXmlElement lowerCase("UserAction");
    lowerCase.SetAttribute("type", "castspell");
    lowerCase.SetAttribute("id", "1");
    EXPECT_EQ(registry.CreateFromSettings(lowerCase), nullptr);
    TiXmlElement refused("UserAction");
    refused.SetAttribute("type", "CastSpell");
    refused.SetAttribute("id", "1x");
    EXPECT_EQ(registry.CreateFromSettings(refused), nullptr) << "the factory's own refusal";
}

TEST(UserActionRegistryFamilies, FactoriesComeFromTheFamiliesInOrderAndMustMatchTheTable)
{
    RecordingFamily first;
    RecordingFamily second;
    second.factories.clear();
    second.factories[5] = std::make_shared<RecordingFactory>(5);
    auto misnamed = std::make_shared<RecordingFactory>(6);
    misnamed->name = "UseObjectTypes";
    second.extraFactories = {{58, std::make_shared<RecordingFactory>(1)}, {6, misnamed}, {7, nullptr}};
    QMUserActionRegistry registry;
    {
        ScopedUserActionFamily one(&first);
        ScopedUserActionFamily two(&second);
        registry.Initialize();
    }
    EXPECT_EQ(registry.GetFactory(5), second.factories.at(5)) << "a later family replaces an earlier factory";
    EXPECT_EQ(registry.GetFactory(6), first.factories.at(6)) << "a factory named otherwise is refused";
    EXPECT_EQ(registry.GetFactory(7), first.factories.at(7));
    EXPECT_EQ(registry.GetFactory(58), nullptr) << "58 names no type";
    EXPECT_EQ(registry.GetTypeIdByName("UseObjectTypes"), 0);
    EXPECT_EQ(first.log, std::vector<std::string>{"load"}) << "no script host: nothing is registered";

    QMUserActionRegistry game;
    game.Initialize();
    EXPECT_NE(game.GetFactory(1), nullptr) << "the game's own families";
    for (const qm_actions::UserActionTypeRow& row : qm_actions::GetUserActionTypeTable())
    {
        if (row.factoryName != nullptr)
        {
            EXPECT_NE(game.GetFactory(row.id), nullptr) << "every named row has its family: " << row.id;
        }
    }
}

TEST(UserActionRegistryFamilies, InitializeRegistersEveryGroupInOrderThenLoadsThenPublishes)
{
    LuaScriptHost host;
    ASSERT_TRUE(host.OpenState());
    SetScriptVarHost(&host);
    RecordingFamily family;
    ScopedUserActionFamily plugged(&family);
    QMUserActionRegistry registry;
    registry.Initialize();
    SetScriptVarHost(nullptr);

    std::vector<std::string> expected;
    for (int32_t group = 0; group < qm_actions::kUserActionScriptGroupCount; ++group)
        expected.push_back("group " + std::to_string(group));
    expected.push_back("load");
    EXPECT_EQ(family.log, expected);
    const LuaFunctionRegistry& table = host.GetRegistrationTable();
    ASSERT_GE(table.GetCount(), 12u);
    EXPECT_STREQ(table.GetEntry(0).name, "UserActionGetType");
    EXPECT_STREQ(table.GetEntry(11).name, "UserActionIsActionTypeTargetModeCompat");

    struct ConstantCase
    {
        const char* name;
        double value;
    };
    for (const ConstantCase& c : {ConstantCase{"SystemData.UserAction.TYPE_MACRO", 97},
                                  ConstantCase{"SystemData.UserAction.TYPE_MACRO_REFERENCE", 96},
                                  ConstantCase{"SystemData.UserAction.TYPE_SPEECH_CONF", 70},
                                  ConstantCase{"SystemData.UserAction.TYPE_SPEECH_CROSS_SHARD", 118},
                                  ConstantCase{"SystemData.UserAction.TYPE_LOG_OUT", 105},
                                  ConstantCase{"SystemData.UserAction.TYPE_NONE", 0}})
    {
        LuaVariablePath path;
        LuaData value;
        ASSERT_TRUE(host.MakeVariablePath(0, path, c.name));
        ASSERT_TRUE(host.ReadAtPath(path, LuaData::kNumber, value)) << c.name;
        EXPECT_EQ(value.GetNumber(), c.value) << c.name;
    }

    // Every constant of the reference list, and nothing else (no constant for 69).
    const ScriptApiReference reference = ReadCheckedInScriptApi();
    ASSERT_TRUE(reference.errors.empty());
    const ScriptApiSection* constants = nullptr;
    for (const ScriptApiSection& section : reference.sections)
    {
        if (section.kind == ScriptApiSection::Kind::kConstants && section.family == "SystemData.UserAction")
            constants = &section;
    }
    ASSERT_NE(constants, nullptr);
    std::string published;
    const std::string listing = "local names = {} for name, value in pairs(SystemData.UserAction) do "
                                "names[#names + 1] = name .. ' ' .. value end table.sort(names) "
                                "Published = table.concat(names, ',')";
    ASSERT_TRUE(host.RunString(listing.c_str(), listing.size(), "listing"));
    LuaVariablePath path;
    LuaData value;
    ASSERT_TRUE(host.MakeVariablePath(0, path, "Published"));
    ASSERT_TRUE(host.ReadAtPath(path, LuaData::kString, value));
    std::vector<std::string> listed;
    for (size_t i = 0; i < constants->names.size(); ++i)
        listed.push_back(constants->names[i] + " " + std::to_string(constants->values[i]));
    std::sort(listed.begin(), listed.end());
    std::string expectedText;
    for (const std::string& entry : listed)
        expectedText += (expectedText.empty() ? "" : ",") + entry;
    EXPECT_EQ(std::string(value.GetString()), expectedText);
    EXPECT_EQ(listed.size(), 105u + 7u) << "every row but 69, and the seven resource kinds";
}

TEST(UserActionRegistrySingleton, ShutdownReleasesTheRunningAndTheWaitingAction)
{
    RecordingFamily family;
    ScopedUserActionFamily plugged(&family);
    ASSERT_EQ(qm_actions::GetUserActionRegistry(), nullptr);
    QMUserActionRegistry& registry = qm_actions::CreateUserActionRegistry();
    EXPECT_EQ(&qm_actions::CreateUserActionRegistry(), &registry) << "made once";
    EXPECT_NE(registry.GetFactory(1), nullptr) << "initialised";
    auto running = std::make_shared<RecordingAction>(1);
    auto waiting = std::make_shared<RecordingAction>(1);
    std::weak_ptr<RecordingAction> runningAlive = running;
    std::weak_ptr<RecordingAction> waitingAlive = waiting;
    registry.SetActiveAction(std::move(running));
    registry.SetActiveAction(std::move(waiting));
    qm_actions::DestroyUserActionRegistry();
    EXPECT_EQ(qm_actions::GetUserActionRegistry(), nullptr);
    EXPECT_TRUE(runningAlive.expired());
    EXPECT_TRUE(waitingAlive.expired());
    qm_actions::DestroyUserActionRegistry();
}
} // namespace
