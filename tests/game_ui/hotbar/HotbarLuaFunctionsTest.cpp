// The hotbar's script functions: filling and clearing slots, running them only on a click, the
// bindings they set, the registration of hotbars, the static page, their argument errors and
// their names in the reference list.
#include "game_ui/hotbar/HotbarLuaFunctions.h"

#include "files/gamedata/GameData.h"
#include "game_ui/actions/UserActionServices.h"
#include "tests/game_ui/hotbar/HotbarFixture.h"
#include "tests/support/ScriptApiReference.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace
{
using namespace hotbartest;
using qm_actions::UserActionPtr;

class HotbarScriptTest : public HotbarFixture
{
protected:
    void SetUp() override
    {
        HotbarFixture::SetUp();
        hotbars->RegisterHandlers();
    }
    // What "HotbarHasItem" answers, as text.
    std::string Has(uint32_t hotbar, uint32_t slot)
    {
        const std::string code =
            "error(tostring(HotbarHasItem(" + std::to_string(hotbar) + ", " + std::to_string(slot) + ")), 0)";
        return Run(code);
    }
};

TEST_F(HotbarScriptTest, CreateNewItemStoresANewActionAndAnswersThePendingRequest)
{
    EXPECT_EQ(Has(7, 2), "false");
    EXPECT_EQ(Run("HotbarCreateNewItem(7, 2, 1, 44, 3, 9)"), "ok");
    EXPECT_EQ(Has(7, 2), "true");
    const qm_actions::UserActionPtr& action = hotbars->GetItem(7, 2);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetType(), qm_actions::kTypeSpell);
    EXPECT_EQ(action->GetId(), 44u);
    EXPECT_EQ(action->GetTargetType(), 3);
    EXPECT_EQ(action->GetIconId(), 0u) << "the class's own icon";
    EXPECT_TRUE(neighbours.requests.empty()) << "no request was pending";
    EXPECT_EQ(Numbers("SystemData.Hotbar.HotbarIds"), std::vector<double>{1}) << "hotbar 7 is not published";

    family.factories.at(qm_actions::kTypeSpell)->made.clear();
    neighbours.requestPending = true;
    EXPECT_EQ(Run("HotbarCreateNewItem(99, 98, 7, 1, 1, 44.9, 2.5, 123)"), "ok") << "leading surplus ignored";
    EXPECT_EQ(neighbours.requests, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 123}}));
    ASSERT_NE(hotbars->GetItem(7, 1), nullptr);
    EXPECT_EQ(hotbars->GetItem(7, 1)->GetId(), 44u) << "truncated";
    EXPECT_EQ(hotbars->GetItem(7, 1)->GetTargetType(), 2);
}

// Type 4's actions made as a class without a target type.
constexpr int32_t kUntargetedType = 4;
class UntargetedFactory final : public qm_actions::QMUserActionFactory
{
public:
    UserActionPtr Create() const override
    {
        auto action = std::make_shared<useractiontest::RecordingAction>(kUntargetedType);
        action->hasTargetType = false;
        return action;
    }
    const char* GetName() const override { return qm_actions::GetUserActionFactoryName(kUntargetedType); }
};

TEST_F(HotbarScriptTest, TargetTypeIsSetOnlyWhereTheClassHasOne)
{
    family.factories.erase(kUntargetedType);
    family.extraFactories.emplace_back(kUntargetedType, std::make_shared<UntargetedFactory>());
    qm_actions::DestroyUserActionRegistry();
    registry = &qm_actions::CreateUserActionRegistry();

    EXPECT_EQ(Run("HotbarCreateNewItem(1, 1, 4, 2, 3, 0)"), "ok");
    ASSERT_NE(hotbars->GetItem(1, 1), nullptr);
    EXPECT_EQ(hotbars->GetItem(1, 1)->GetTargetType(), 0);
    EXPECT_EQ(Run("HotbarCreateNewAction(4, 2, 5, 1, 2)"), "ok");
    ASSERT_NE(hotbars->GetItem(1, 2), nullptr);
    EXPECT_EQ(hotbars->GetItem(1, 2)->GetTargetType(), 2)
        << "the derived type is set whatever the class says";
}

TEST_F(HotbarScriptTest, TypesWithoutFactoryChangeNothing)
{
    auto kept = std::make_shared<useractiontest::RecordingAction>(qm_actions::kTypeSpell);
    hotbars->SetItem(1, 4, kept);
    neighbours.requestPending = true;
    EXPECT_EQ(Run("HotbarCreateNewItem(1, 4, 0, 1, 1, 1)"), "ok");
    EXPECT_EQ(Run("HotbarCreateNewItem(1, 4, 100000, 1, 1, 1)"), "ok");
    EXPECT_EQ(Run("HotbarCreateNewAction(0, 1, 1, 1, 4)"), "ok");
    EXPECT_EQ(hotbars->GetItem(1, 4), kept);
    EXPECT_TRUE(neighbours.requests.empty());
}

TEST_F(HotbarScriptTest, CreateNewActionTakesIconAndDerivedTargetType)
{
    const std::string abilities = "id,internal,text,name,1,2,3,4,5,6,7,8,mode\nsecond header\n"
                                  "12,x,Mends,Mend,0,0,0,0,0,0,0,0,Self\n"
                                  "14,x,Burns,Flare,0,0,0,0,0,0,0,0,Current\n"
                                  "15,x,Moves,Step,0,0,0,0,0,0,0,0,Area\n";
    ASSERT_TRUE(LoadGameDataTableFromText(GameDataTable::Abilities, abilities.data(), abilities.size()));
    struct Case
    {
        const char* call;
        uint32_t slot;
        uint32_t id;
        int32_t targetType;
    };
    const Case cases[] = {
        {"HotbarCreateNewAction(1, 12, 88, 2, 5)", 5, 12, 3},
        {"HotbarCreateNewAction(1, 14, 88, 2, 6)", 6, 14, 1},
        {"HotbarCreateNewAction(1, 15, 88, 2, 7)", 7, 15, 2},
        {"HotbarCreateNewAction(1, 13, 88, 2, 8)", 8, 13, 2},
        {"HotbarCreateNewAction(4, 12, 88, 2, 9)", 9, 12, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Run(c.call), "ok");
        const qm_actions::UserActionPtr& action = hotbars->GetItem(2, c.slot);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->GetId(), c.id);
        EXPECT_EQ(action->GetIconId(), 88u);
        EXPECT_EQ(action->GetTargetType(), c.targetType);
    }
    ClearGameDataTable(GameDataTable::Abilities);
}

TEST_F(HotbarScriptTest, ExecuteItemRunsOnlyInAClickAndNotWhileDisabled)
{
    auto action = std::make_shared<useractiontest::RecordingAction>(qm_actions::kTypeSpell);
    hotbars->SetItem(2, 4, action);
    hotbars->SetStaticPage(3);

    EXPECT_EQ(Run("HotbarExecuteItem(2, 4)"), "ok");
    EXPECT_EQ(Handed(), nullptr) << "not in a click handler";
    EXPECT_EQ(Run("HotbarExecuteItem()"), "ok") << "arguments are not read outside a click";

    neighbours.inClick = true;
    neighbours.showing.insert("Hotbar2Button4Disabled");
    EXPECT_EQ(Run("HotbarExecuteItem(2, 4)"), "ok");
    EXPECT_EQ(Handed(), nullptr) << "disabled";

    neighbours.showing.clear();
    EXPECT_EQ(Run("HotbarExecuteItem(2, 4)"), "ok");
    EXPECT_EQ(Handed(), action);

    hotbars->SetItem(1, 2, action);
    registry->SetActiveAction(nullptr);
    EXPECT_EQ(Run("HotbarExecuteItem(1, 2)"), "ok");
    EXPECT_NE(Handed(), nullptr) << "the page does not apply to a click";
}

TEST_F(HotbarScriptTest, UpdateBindingSetsOrRemovesWithoutTouchingTexts)
{
    EXPECT_EQ(Run("HotbarUpdateBinding(3, 13, towstring('K30+F3'))"), "ok");
    uint32_t hotbar = 0;
    uint32_t slot = 0;
    ASSERT_TRUE(hotbars->FindBinding(Keys({30, 0x3D}), hotbar, slot));
    EXPECT_EQ(std::make_pair(hotbar, slot), std::make_pair(3u, 13u));
    EXPECT_EQ(Wide("SystemData.Hotbar[3].Bindings[13]"), "(none)") << "no script variable changed";

    EXPECT_EQ(Run("HotbarUpdateBinding(3, 13, towstring('F1+F2+F3+F4+F5+F6+F7'))"), "ok");
    EXPECT_EQ(hotbars->GetBindings().at(3).at(13), Keys({0x3B, 0x3C, 0x3D, 0x3E, 0x3F})) << "five keys kept";

    const std::string longText(300, 'A');
    EXPECT_EQ(Run("HotbarUpdateBinding(3, 14, towstring('" + longText + "'))"), "ok");
    EXPECT_EQ(neighbours.parsed.back().size(), 255u) << "the parser sees at most 255 characters";

    EXPECT_EQ(Run("HotbarUpdateBinding(3, 13, towstring(''))"), "ok");
    EXPECT_EQ(hotbars->GetBindings().at(3).count(13), 0u);
}

TEST_F(HotbarScriptTest, RegisterUnregisterAndStaticPage)
{
    hotbars->SetDefaultBindings();
    hotbars->SetItem(1, 1, std::make_shared<useractiontest::RecordingAction>(qm_actions::kTypeSpell));
    EXPECT_EQ(Run("HotbarRegisterNew(1)"), "ok");
    EXPECT_EQ(hotbars->GetItem(1, 1), nullptr);
    EXPECT_EQ(Wide("SystemData.Hotbar[1].Bindings[1]"), "");
    EXPECT_EQ(hotbars->GetBindings().at(1).size(), 12u) << "the keys stay bound";

    EXPECT_EQ(Run("HotbarRegisterNew(6.7)"), "ok");
    hotbars->PublishPendingHotbarIds();
    EXPECT_EQ(Numbers("SystemData.Hotbar.HotbarIds"), (std::vector<double>{1, 6}));
    EXPECT_EQ(Run("HotbarUnregister(6)"), "ok");
    EXPECT_EQ(hotbars->GetHotbars().count(6), 0u);

    EXPECT_EQ(Run("SetStaticHotbarPage(3)"), "ok");
    EXPECT_EQ(hotbars->GetStaticPage(), 3);
}

// A mod registering thousands of hotbars in one update must not have the whole id list written
// again for each: the list is written once, with the frame.
TEST_F(HotbarScriptTest, RegisteringManyHotbarsPublishesTheIdsOnceAFrame)
{
    // Each registration still writes its own hotbar's variables: a loaded machine may take its
    // time over them, which is not what this test measures.
    host.SetTimeBudget(0);
    EXPECT_EQ(Run("for i = 1, 3000 do HotbarRegisterNew(300000 + i) end "
                  "if #SystemData.Hotbar.HotbarIds ~= 1 then error('written during the loop', 0) end"),
              "ok");
    EXPECT_EQ(hotbars->GetHotbars().size(), 3001u);
    qm_actions::UserActionInterfaceParts().UpdateActiveAction(0.0f);
    const std::vector<double> ids = Numbers("SystemData.Hotbar.HotbarIds");
    ASSERT_EQ(ids.size(), 3001u);
    EXPECT_EQ(ids.front(), 1.0);
    EXPECT_EQ(ids.back(), 303000.0);
}

struct BandageCase
{
    int32_t type;
    uint32_t id;
    bool bandage;
};

// Which slots the hotbar window starts a cooldown on when a bandage's delay arrives.
TEST_F(HotbarScriptTest, BandageItemsAreTheBandageActionsAndKinds)
{
    const BandageCase cases[] = {
        {qm_actions::kTypeBandageSelf, 0, true},
        {qm_actions::kTypeBandageSelectedTarget, 0, true},
        {qm_actions::kTypeUseObjectType, 0x0E210005, true},
        {qm_actions::kTypeUseObjectType, 0x0EE90000, true},
        {qm_actions::kTypeUseObjectType, 0x0E220000, false},
        {qm_actions::kTypeSpell, 0x0E210000, false},
        {qm_actions::kTypeUseItem, 0x40001234, false}, // no such item in the world
    };
    for (const BandageCase& c : cases)
    {
        hotbars->SetItem(1, 3, Action(c.type, c.id));
        EXPECT_EQ(hotbars->IsBandageItem(1, 3), c.bandage) << c.type << " " << c.id;
        EXPECT_EQ(Run("error(tostring(HotbarIsBandageItem(1, 3)), 0)"), c.bandage ? "true" : "false");
    }
    EXPECT_EQ(Run("error(tostring(HotbarIsBandageItem(1, 4)), 0)"), "false") << "an empty slot";
    EXPECT_EQ(Run("error(tostring(HotbarIsBandageItem(9, 3)), 0)"), "false") << "no such hotbar";
}

TEST_F(HotbarScriptTest, WrongArgumentsRaiseTheHostError)
{
    const char* calls[] = {
        "HotbarHasItem(1)",
        "HotbarHasItem(1, 'x')",
        "HotbarCreateNewItem(1, 2, 3, 4, 5)",
        "HotbarClearItem(1)",
        "HotbarUpdateBinding(1, 2, 3)",
        "HotbarRegisterNew()",
        "HotbarRegisterNew(1, 2)",
        "HotbarUnregister('a')",
        "SetStaticHotbarPage(1, 2)",
        "HotbarCreateNewAction(1, 2, 3, 4)",
        "HotbarIsBandageItem(1)",
    };
    for (const char* call : calls)
        EXPECT_NE(Run(call).find("Invalid Parameters to:"), std::string::npos) << call;
    EXPECT_EQ(hotbars->GetStaticPage(), 1);
}

TEST(HotbarFunctionNames, RegisteredInTheReferenceOrder)
{
    std::ifstream in(std::string(QM_UI_SOURCE_DIR) + "/ScriptApi.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const ScriptApiReference reference = ParseScriptApi(text);
    LuaScriptHost host;
    qm_hotbar::RegisterHotbarLuaFunctions(host);
    const LuaFunctionRegistry& table = host.GetRegistrationTable();
    std::vector<std::string> names;
    for (size_t i = 0; i < table.GetCount(); ++i)
        names.emplace_back(table.GetEntry(i).name);
    const NameDifferences differences = CompareRegisteredNames(reference, names, {"hotbar"});
    EXPECT_EQ(differences.missing, std::vector<std::string>{});
    EXPECT_EQ(differences.unexpected, std::vector<std::string>{});
    const auto section = std::find_if(reference.sections.begin(), reference.sections.end(),
                                      [](const ScriptApiSection& s) { return s.family == "Hotbar"; });
    ASSERT_NE(section, reference.sections.end());
    EXPECT_EQ(names, section->names) << "registered in the listed order";
}
} // namespace
