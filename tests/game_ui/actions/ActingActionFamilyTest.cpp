// The acting family's script functions as the scripts call them: the click gate, the actions they
// start and the requests that follow, the editors of held actions, the kinds and the resource
// numbers, their argument errors and their place in the registration order.
#include "game_ui/actions/ActingActionFamily.h"

#include "game_ui/actions/EquipmentActions.h"
#include "game_ui/actions/UserActionLuaFunctions.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "tests/game_ui/actions/ActingActionsFixture.h"

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using namespace actingtest;

class ActingActionFamilyTest : public ActingFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.OpenState());
        SetScriptVarHost(&host);
        ActingFixture::SetUp();
        items.hotbar[{1, 1}] = delay;
        items.hotbar[{1, 2}] = equip;
        items.hotbar[{1, 3}] = unequip;
        items.hotbar[{1, 4}] = arm;
        items.hotbar[{1, 5}] = useType;
        items.hotbar[{1, 6}] = resource;
    }
    void TearDown() override
    {
        ActingFixture::TearDown();
        SetScriptVarHost(nullptr);
    }

    // Every result of the expression joined by ",": "none" for no result, "error: " and the
    // message when it raised one.
    std::string Call(const std::string& expression)
    {
        const std::string code = "local r = {pcall(function() return " + expression +
                                 " end)} "
                                 "if not r[1] then Out = 'error: ' .. tostring(r[2]) "
                                 "elseif #r == 1 then Out = 'none' "
                                 "else local t = {} for i = 2, #r do t[#t + 1] = tostring(r[i]) end "
                                 "Out = table.concat(t, ',') end";
        EXPECT_TRUE(host.RunString(code.c_str(), code.size(), "call")) << expression;
        lua_State* state = host.GetState();
        lua_getglobal(state, "Out");
        const char* text = lua_tostring(state, -1);
        std::string out = text != nullptr ? text : "(nothing)";
        lua_pop(state, 1);
        return out;
    }
    Bytes CallAndRun(const std::string& expression)
    {
        Call(expression);
        RunRegistry();
        return TakeSent();
    }

    LuaScriptHost host;
    useractiontest::TestActionItems items;
    useractiontest::ScopedActionItems installed{items};
    std::shared_ptr<qm_actions::QMUserActionDelay> delay = std::make_shared<qm_actions::QMUserActionDelay>();
    std::shared_ptr<qm_actions::QMUserActionEquipItems> equip =
        std::make_shared<qm_actions::QMUserActionEquipItems>();
    std::shared_ptr<qm_actions::QMUserActionUnequipItems> unequip =
        std::make_shared<qm_actions::QMUserActionUnequipItems>();
    std::shared_ptr<qm_actions::QMUserActionArmDisarm> arm =
        std::make_shared<qm_actions::QMUserActionArmDisarm>();
    std::shared_ptr<qm_actions::QMUserActionUseObjectType> useType =
        std::make_shared<qm_actions::QMUserActionUseObjectType>();
    std::shared_ptr<qm_actions::QMUserActionTargetByResource> resource =
        std::make_shared<qm_actions::QMUserActionTargetByResource>();
};

TEST_F(ActingActionFamilyTest, StartingFunctionsActOnlyInsideAClick)
{
    inClick = false;
    EXPECT_TRUE(CallAndRun("UserActionCastSpell(7)").empty());
    EXPECT_TRUE(CallAndRun("UserActionUseSkill(35)").empty());
    EXPECT_TRUE(CallAndRun("UserActionUseRacialAbility(2)").empty());
    EXPECT_EQ(CallAndRun("UserActionInvokeVirtue(3)"), TextCommand(0xF4, "3 ")) << "virtues are not gated";

    inClick = true;
    EXPECT_EQ(CallAndRun("UserActionCastSpell(7)"), General(0x1C, Join({U16(2), U16(2)})));
    EXPECT_EQ(CallAndRun("UserActionUseSkill(35.9)"), TextCommand(0x24, "35 0"));
    EXPECT_EQ(CallAndRun("UserActionUseRacialAbility(2)"), General(0x32, Join({U16(2), U32(0)})));
    EXPECT_TRUE(CallAndRun("UserActionUseRacialAbility(0)").empty());
}

TEST_F(ActingActionFamilyTest, CastSpellOnIdForcesItsTargetEvenUnderLegacyTargeting)
{
    setting.legacy = true;
    characterListFlags = qm_actions::kCharacterListTargetedRequests;
    AddObject(0x4000'0777, 0x0E21);
    EXPECT_EQ(CallAndRun("UserActionCastSpellOnId(9, 1073743735)"),
              General(0x2D, Join({U16(300), U32(0x4000'0777)})));
    characterListFlags = 0;
    EXPECT_EQ(CallAndRun("UserActionCastSpellOnId(9, 1073743735)"), General(0x1C, Join({U16(2), U16(300)})))
        << "without targeted requests the plain cast";
}

TEST_F(ActingActionFamilyTest, UseItemOutsideAClickTakesOnlyThePlayerAndTheBackpack)
{
    Put(0x4000'0601, 0x0F0E, 0, 1, backpack);
    inClick = false;
    EXPECT_TRUE(CallAndRun("UserActionUseItem(1073743361, false)").empty()) << "an item inside the backpack";
    EXPECT_EQ(CallAndRun("UserActionUseItem(1073742080, false)"), UseObject(0x4000'0100)) << "the backpack";
    EXPECT_EQ(CallAndRun("UserActionUseItem(4096, false)"), UseObject(0x1000 | 0x80000000u))
        << "the paperdoll";
    inClick = true;
    EXPECT_EQ(CallAndRun("UserActionUseItem(1073743361, false)"), UseObject(0x4000'0601));
    EXPECT_TRUE(CallAndRun("UserActionUseItem(0, false)").empty());
    EXPECT_EQ(Call("UserActionUseItem(5)").rfind("error: ", 0), 0u);
}

TEST_F(ActingActionFamilyTest, SkillAvailabilityAndVirtuesTakeExactlyOneArgument)
{
    characterListFlags = qm_actions::kCharacterListReducedSkills;
    EXPECT_EQ(Call("UserActionIsSkillAvalible(6)"), "false");
    EXPECT_EQ(Call("UserActionIsSkillAvalible(50)"), "true");
    const char* wrong[] = {"UserActionIsSkillAvalible(50, 1)", "UserActionIsSkillAvalible()",
                           "UserActionInvokeVirtue(1, 2)", "UserActionGetNextObjectId(1, 2)",
                           "UserActionUseObjectTypeGetObjectTypeHue('x')"};
    for (const char* call : wrong)
    {
        const std::string out = Call(call);
        EXPECT_NE(out.find("Invalid Parameters to:"), std::string::npos) << call << ": " << out;
    }
    RunRegistry();
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(ActingActionFamilyTest, EditorsChangeOnlyActionsOfTheirClass)
{
    struct Case
    {
        const char* call;
        const char* result;
    };
    fake.world.AddDefinition(0x1415)->properties[6] = 13;
    fake.world.AddDefinition(0x0EED)->properties[6] = 0;
    const Case cases[] = {
        {"UserActionDelaySetDelay(1, 1, 0, 2.5)", "none"},
        {"UserActionDelayGetDelay(1, 1, 0)", "2.5"},
        {"UserActionDelayGetDelay(1, 2, 0)", "none"},
        {"UserActionEquipItemsGetItem(1, 2, 0, 0)", "4294967295"},
        {"UserActionEquipItemsAddItem(1, 2, 0, 500, 3821)", "false"},
        {"UserActionEquipItemsAddItem(1, 2, 0, 500, 5141)", "true"},
        {"UserActionEquipItemsAddItem(1, 2, 0, 500, 5141)", "false"},
        {"UserActionEquipItemsAddItem(1, 2, 0, -1, 5141)", "true"},
        {"UserActionEquipItemsAddItem(1, 1, 0, 501, 5141)", "false"},
        {"UserActionEquipItemsGetNumItems(1, 2, 0)", "2"},
        {"UserActionEquipItemsGetItem(1, 2, 0, 1)", "4294967295"},
        {"UserActionEquipItemsRemoveItem(1, 2, 0, 500)", "none"},
        {"UserActionEquipItemsGetItem(1, 2, 0, 0)", "4294967295"},
        {"UserActionEquipItemsGetNumItems(1, 2, 0)", "1"},
        {"UserActionAddSlot(1, 3, 0, 258)", "none"},
        {"UserActionAddSlot(1, 3, 0, 2)", "none"},
        {"UserActionFindSlot(1, 3, 0, 2)", "true"},
        {"UserActionGetNumSlots(1, 3, 0)", "2"},
        {"UserActionRemoveSlot(1, 3, 0, 2)", "none"},
        {"UserActionGetNumSlots(1, 3, 0)", "1"},
        {"UserActionFindSlot(1, 2, 0, 2)", "none"},
        {"UserActionArmDisarmSelectSlot(1, 4, 0, 26)", "none"},
        {"UserActionArmDisarmGetSlotNumber(1, 4, 0)", "0"},
        {"UserActionArmDisarmSelectSlot(1, 4, 0, 2)", "none"},
        {"UserActionArmDisarmGetSlotNumber(1, 4, 0)", "2"},
        {"UserActionUseObjectTypeSetIconObjectTypeHue(1, 5, 0, 3852, 65569)", "none"},
        {"UserActionUseObjectTypeGetIconObjectTypeHue(1, 5, 0)", "3852,33"},
        {"UserActionUseObjectTypeGetIconObjectTypeHue(1, 4, 0)", "none"},
        {"UserActionGetSpecialId(3852, 0)", "252444672"},
        {"UserActionGetSpecialId(3852, 65537)", "252444673"},
        {"UserActionUseObjectTypeGetObjectTypeHue(252444673)", "3852,1"},
        {"UserActionGetNextObjectId(252444672)", "0"},
        {"UserActionTargetByResourceSetUseObjectId(1, 6, 0, 252444672)", "none"},
        {"UserActionTargetByResourceSetResourceType(1, 6, 0, 65541)", "none"},
        {"UserActionTargetByResourceSetResourceCategory(1, 6, 0, 9)", "none"},
        {"UserActionTargetByResourceGetUseObjectId(1, 6, 0)", "252444672"},
        {"UserActionTargetByResourceGetResourceType(1, 6, 0)", "5"},
        {"UserActionTargetByResourceGetResourceCategory(1, 6, 0)", "9"},
        {"UserActionTargetByResourceGetUseObjectInstanceId(1, 6, 0)", "0"},
        {"UserActionTargetByResourceGetResourceType(1, 5, 0)", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.call), c.result) << c.call;
    EXPECT_EQ(equip->GetItems(), (std::vector<uint32_t>{0xFFFFFFFF}));
    EXPECT_EQ(unequip->GetSlots(), (std::vector<uint8_t>{2}));

    Put(0x4000'0A02, 3852, 0, 4, backpack);
    EXPECT_EQ(Call("UserActionGetNextObjectId(252444672)"), "1073744386");
    EXPECT_EQ(Call("UserActionTargetByResourceGetUseObjectInstanceId(1, 6, 0)"), "1073744386");
    EXPECT_EQ(Call("UserActionTargetByResourceSetUseObjectInstanceId(1, 6, 0, 4096)"), "none");
    EXPECT_EQ(resource->useObjectId, qm_actions::MakeSpecialId(10'000'400, 0)) << "the player's own kind";
}

TEST_F(ActingActionFamilyTest, TheResourceNumbersArePublishedWithTheirFunctions)
{
    for (const qm_actions::ResourceConstant& constant : qm_actions::kResourceConstants)
        EXPECT_EQ(Call(std::string("SystemData.UserAction.") + constant.name), std::to_string(constant.value))
            << constant.name;
    EXPECT_EQ(Call("SystemData.UserAction.ERESOURCE_LAVA"), "6");
    EXPECT_EQ(Call("SystemData.UserAction.TYPE_DELAY"), "7") << "beside the type ids";
}

TEST_F(ActingActionFamilyTest, TheFunctionsAreRegisteredInTheirGroupsOrder)
{
    LuaScriptHost names;
    qm_actions::RegisterUserActionLuaFunctions(names);
    const LuaFunctionRegistry& table = names.GetRegistrationTable();
    std::vector<std::string> registered;
    for (size_t i = 0; i < table.GetCount(); ++i)
        registered.emplace_back(table.GetEntry(i).name);
    const auto at = [&](const char* name)
    { return std::find(registered.begin(), registered.end(), name) - registered.begin(); };
    const char* order[] = {"UserActionIsActionTypeTargetModeCompat",
                           "UserActionUseItem",
                           "UserActionCastSpell",
                           "UserActionCastSpellOnId",
                           "UserActionUseSkill",
                           "UserActionIsSkillAvalible",
                           "UserActionSpeechGetText",
                           "UserActionDelayGetDelay",
                           "UserActionDelaySetDelay",
                           "UserActionEquipItemsAddItem",
                           "UserActionEquipItemsGetNumItems",
                           "UserActionAddSlot",
                           "UserActionGetNumSlots",
                           "UserActionToggleWarMode",
                           "UserActionInvokeVirtue",
                           "UserActionArmDisarmSelectSlot",
                           "UserActionArmDisarmGetSlotNumber",
                           "UserActionUseObjectTypeSetIconObjectTypeHue",
                           "UserActionGetNextObjectId",
                           "UserActionTargetByResourceSetUseObjectId",
                           "UserActionTargetByResourceGetResourceCategory",
                           "UserActionUseWeaponAbility",
                           "UserActionUseRacialAbility"};
    for (size_t i = 1; i < std::size(order); ++i)
    {
        ASSERT_LT(at(order[i]), static_cast<std::ptrdiff_t>(registered.size())) << order[i];
        EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
    }
}
} // namespace
