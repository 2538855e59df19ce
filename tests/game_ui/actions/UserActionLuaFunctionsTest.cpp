// The twelve accessors of the user actions as the scripts call them: the address of an action
// (hotbar 1001 for the macro list, steps of a macro), truncated numbers, the host's argument
// errors, no result for a missing action, and their names in the reference list.
#include "game_ui/actions/UserActionLuaFunctions.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "tests/support/ScriptApiHostCheck.h"
#include "tests/support/game_ui/RecordingUserActions.h"

#include <gtest/gtest.h>
#include <lua.hpp>

namespace
{
using namespace useractiontest;

class UserActionAccessors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.OpenState());
        SetScriptVarHost(&host);
        qm_actions::CreateUserActionRegistry();
        spell->SetId(5);
        spell->SetIconId(7);
        spell->SetTargetType(1);
        skill->hasTargetType = false;
        skill->AllowOnlyStandardTargeting();
        items.hotbar[{1, 1}] = spell;
        items.hotbar[{2, 3}] = skill;
        for (uint32_t step = 1; step <= 3; ++step)
        {
            auto action = std::make_shared<RecordingAction>(static_cast<int32_t>(50 + step));
            action->SetId(100 + step);
            macro->subActions.push_back(action);
        }
        macro->SetId(900);
        reference->SetId(901);
        items.macros = {macro, reference};
    }
    void TearDown() override
    {
        qm_actions::DestroyUserActionRegistry();
        SetScriptVarHost(nullptr);
    }

    // The results of the expression: "none", the one value as text, or "error: " and the message.
    std::string Call(const std::string& expression)
    {
        const std::string code = "local function Pack(...) return select('#', ...), ... end "
                                 "local ok, count, value = pcall(function() return Pack(" +
                                 expression +
                                 ") end) "
                                 "if not ok then Out = 'error: ' .. tostring(count) "
                                 "elseif count == 0 then Out = 'none' "
                                 "else Out = tostring(value) .. (count > 1 and ' and more' or '') end";
        EXPECT_TRUE(host.RunString(code.c_str(), code.size(), "call")) << expression;
        lua_State* state = host.GetState();
        lua_getglobal(state, "Out");
        const char* text = lua_tostring(state, -1);
        std::string out = text != nullptr ? text : "(nothing)";
        lua_pop(state, 1);
        return out;
    }

    LuaScriptHost host;
    RecordingFamily family;
    ScopedUserActionFamily plugged{&family};
    TestTargetingSetting setting;
    ScopedService<qm_interface::IInterfaceSettings> settingSlot{&setting};
    TestActionItems items;
    ScopedActionItems installed{items};
    std::shared_ptr<RecordingAction> spell = std::make_shared<RecordingAction>(1);
    std::shared_ptr<RecordingAction> skill = std::make_shared<RecordingAction>(4);
    std::shared_ptr<StepsAction> macro = std::make_shared<StepsAction>();
    std::shared_ptr<RecordingAction> reference = std::make_shared<RecordingAction>(96);
};

TEST_F(UserActionAccessors, GettersReadTheActionAtTheirAddress)
{
    struct GetCase
    {
        const char* call;
        const char* result;
    };
    const GetCase cases[] = {
        {"UserActionGetType(1, 1, 0)", "1"},
        {"UserActionGetId(1, 1, 0)", "5"},
        {"UserActionGetIconId(1, 1, 0)", "7"},
        {"UserActionGetTargetType(1, 1, 0)", "1"},
        {"UserActionGetTargetId(1, 1, 0)", "0"},
        {"UserActionHasTargetType(1, 1, 0)", "true"},
        {"UserActionHasTargetType(2, 3, 0)", "false"},
        {"UserActionIsTargetModeCompat(2, 3, 0)", "true"},
        {"UserActionGetType(2.9, 3.7, 0)", "4"},
        {"UserActionGetId(1, 1, 4)", "5"},
        {"UserActionGetId(1001, 2, 0)", "901"},
        {"UserActionGetId(1001, 1, 0)", "900"},
        {"UserActionGetId(1001, 1, 3)", "103"},
        {"UserActionGetType(1001, 1, 1)", "51"},
        {"UserActionGetId(1001, 1, 4)", "none"},
        {"UserActionGetId(1001, 0, 0)", "none"},
        {"UserActionGetId(1001, 3, 0)", "none"},
        {"UserActionGetId(1, 2, 0)", "none"},
        {"UserActionGetId(9, 1, 0)", "none"},
        {"UserActionHasTargetType(9, 1, 0)", "none"},
        {"UserActionIsTargetModeCompat(9, 1, 0)", "none"},
        {"UserActionGetId('x', 1, 1, 0)", "5"},
    };
    for (const GetCase& c : cases)
        EXPECT_EQ(Call(c.call), c.result) << c.call;
}

TEST_F(UserActionAccessors, SettersTruncateTowardZeroAndKeepThirtyTwoBits)
{
    EXPECT_EQ(Call("UserActionSetId(1, 1, 0, 3.9)"), "none");
    EXPECT_EQ(spell->GetId(), 3u);
    EXPECT_EQ(Call("UserActionSetId(1, 1, 0, -1)"), "none");
    EXPECT_EQ(Call("UserActionGetId(1, 1, 0)"), "4294967295");
    EXPECT_EQ(Call("UserActionSetIconId(1, 1, 0, 4294967294)"), "none");
    EXPECT_EQ(Call("UserActionGetIconId(1, 1, 0)"), "4294967294");
    EXPECT_EQ(Call("UserActionSetTargetId(1001, 1, 2, 513.5)"), "none");
    EXPECT_EQ(macro->subActions[1]->GetTargetId(), 513u);
    EXPECT_EQ(Call("UserActionSetTargetType(1, 1, 0, -2.5)"), "none");
    EXPECT_EQ(spell->GetTargetType(), -2) << "kept without a range check";
    EXPECT_EQ(Call("UserActionSetId(9, 1, 0, 8)"), "none") << "no action: nothing changes";
    EXPECT_EQ(spell->GetId(), 4294967295u);
}

TEST_F(UserActionAccessors, AvailabilityFollowsTheTargetingModeAndATypeAnswersThroughAFreshAction)
{
    family.factories.at(18)->standardTargetingOnly = true;
    EXPECT_EQ(Call("UserActionIsActionTypeTargetModeCompat(18)"), "true");
    EXPECT_EQ(Call("UserActionIsActionTypeTargetModeCompat(1)"), "true");
    setting.legacy = true;
    EXPECT_EQ(Call("UserActionIsActionTypeTargetModeCompat(18)"), "false");
    EXPECT_EQ(Call("UserActionIsActionTypeTargetModeCompat(1.5)"), "true");
    EXPECT_EQ(Call("UserActionIsTargetModeCompat(2, 3, 0)"), "false");
    EXPECT_EQ(Call("UserActionIsTargetModeCompat(1, 1, 0)"), "true");
    const size_t made = family.factories.at(18)->made.size();
    EXPECT_EQ(made, 2u);
    for (const std::weak_ptr<RecordingAction>& action : family.factories.at(18)->made)
        EXPECT_TRUE(action.expired()) << "dropped after answering";
    EXPECT_EQ(Call("UserActionIsActionTypeTargetModeCompat(58)"), "none") << "no factory";
    EXPECT_EQ(Call("UserActionIsActionTypeTargetModeCompat(0)"), "none");
}

TEST_F(UserActionAccessors, MissingOrMistypedArgumentsRaiseTheHostsErrorUnderTheFunctionsName)
{
    struct ErrorCase
    {
        const char* call;
        const char* function;
    };
    const ErrorCase cases[] = {
        {"UserActionGetId(1, 1)", "UserActionGetId"},
        {"UserActionGetIconId(1, 1, 'x')", "UserActionGetIconId"},
        {"UserActionSetId(1, 1, 0)", "UserActionSetId"},
        {"UserActionSetTargetType(1, 1, 0, nil)", "UserActionSetTargetType"},
        {"UserActionIsActionTypeTargetModeCompat()", "UserActionIsActionTypeTargetModeCompat"},
        {"UserActionIsTargetModeCompat(true, 1, 0)", "UserActionIsTargetModeCompat"},
    };
    for (const ErrorCase& c : cases)
    {
        const std::string out = Call(c.call);
        EXPECT_EQ(out.rfind("error: ", 0), 0u) << c.call << ": " << out;
        EXPECT_NE(out.find(std::string("Invalid Parameters to:  ") + c.function + "("), std::string::npos)
            << c.call << ": " << out;
    }
    EXPECT_EQ(spell->GetId(), 5u) << "the failed setter did nothing";
}

TEST(UserActionFunctionNames, TheRegisteredNamesAreTheReferenceList)
{
    LuaScriptHost host;
    qm_actions::RegisterUserActionLuaFunctions(host);
    const NameDifferences differences = CompareHostWithScriptApi(host, {"user-actions"});
    EXPECT_EQ(differences.missing, std::vector<std::string>{});
    EXPECT_EQ(differences.unexpected, std::vector<std::string>{});
    EXPECT_TRUE(differences.duplicated.empty());
}
} // namespace
