// The macro list: ids and positions, announcements, key bindings, the "Macros" element, the
// look-up as hotbar 1001 and the script functions of the macro system and of macro editing.
#include "game_ui/actions/MacroSystem.h"

#include "game_ui/actions/UserActionItems.h"
#include "game_ui/actions/UserActionLuaFunctions.h"
#include "game_ui/actions/UserActionServices.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "tests/game_ui/actions/MacroFixture.h"
#include "tests/support/game_ui/RecordingNeighbours.h"
#include "tests/support/game_ui/ScriptCallResults.h"

#include <lua.hpp>
#include <tinyxml.h>

namespace
{
using namespace macrotest;
using qm_actions::kEventMacroChanged;

class MacroList : public MacroFixture
{
protected:
    std::vector<uint32_t> Ids() const
    {
        std::vector<uint32_t> ids;
        for (uint32_t i = 1; i <= System().GetNumMacros(); ++i)
            ids.push_back(System().GetMacroByIndex(i)->GetId());
        return ids;
    }
};

TEST_F(MacroList, ADeletedIdIsTheNextOneGiven)
{
    for (uint32_t expected = 1; expected <= 3; ++expected)
        EXPECT_EQ(System().AddMacro(), expected);
    System().DeleteMacro(2);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(System().AddMacro(), 3u);
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1, 3, 2}));
    EXPECT_EQ(System().GetMacroIndexById(2), 3u);
    EXPECT_EQ(System().GetMacroById(3), System().GetMacroByIndex(2));
    EXPECT_EQ(System().GetMacroIndexById(7), 0u);
    EXPECT_EQ(System().GetMacroById(7), nullptr);
    EXPECT_EQ(System().GetMacroByIndex(0), nullptr);
    EXPECT_EQ(System().GetMacroByIndex(4), nullptr);
}

TEST_F(MacroList, DeletingAnnouncesTheIdAtOnceAndAddingAnnouncesNothing)
{
    System().AddMacro();
    System().AddMacro();
    EXPECT_TRUE(world.events.empty());
    System().DeleteMacro(0);
    System().DeleteMacro(3);
    EXPECT_TRUE(world.events.empty()) << "0 and past the end change nothing";
    System().DeleteMacro(2);
    EXPECT_EQ(world.events, std::vector<uint32_t>{kEventMacroChanged});
    EXPECT_EQ(world.numbers["WindowData.UpdateInstanceId"], 2.0);
    EXPECT_EQ(System().GetNumMacros(), 1u);
}

TEST_F(MacroList, WithEveryIdTakenANewMacroGetsZero)
{
    for (uint32_t i = 0; i < qm_actions::kMaxMacroId; ++i)
        System().AddMacro();
    EXPECT_EQ(System().NextFreeMacroId(), 0u);
    EXPECT_EQ(System().AddMacro(), 1000u) << "still appended";
    EXPECT_EQ(System().GetMacroByIndex(1000)->GetId(), 0u);
}

TEST_F(MacroList, TheListIsHotbar1001ForTheLookUps)
{
    System().AddMacro();
    auto macro = MacroAt(1);
    auto step = AddStep(*macro);
    EXPECT_EQ(qm_actions::FindUserAction(qm_actions::kStaticMacroId, 1, 0), System().GetMacroByIndex(1));
    EXPECT_EQ(qm_actions::FindUserAction(qm_actions::kStaticMacroId, 1, 1), step);
    EXPECT_EQ(qm_actions::FindUserAction(qm_actions::kStaticMacroId, 2, 0), nullptr);
    qm_actions::DestroyMacroSystem();
    EXPECT_EQ(qm_actions::FindUserAction(qm_actions::kStaticMacroId, 1, 0), nullptr) << "unplugged";
    qm_actions::CreateMacroSystem();
}

TEST_F(MacroList, AKeyStartsTheFirstBoundMacroAndWaitsBehindARunningAction)
{
    auto unbound = NewMacro();
    auto first = NewMacro();
    auto second = NewMacro();
    first->SetBindingText(u"Control+F3");
    second->SetBindingText(u"Control+F3");
    qm_actions::MacroKeyBinding pressed = keys.TextToBinding("Control+F3");
    EXPECT_EQ(System().FindMacroByBinding(pressed), first);
    EXPECT_EQ(System().FindMacroByBinding(keys.TextToBinding("F3")), nullptr);

    // A hotbar slot bound to the same keys was offered them first and started its action.
    auto slotAction = std::make_shared<RecordingAction>(kBowType);
    Registry().SetActiveAction(slotAction);
    System().ExecuteBinding(pressed);
    EXPECT_EQ(Registry().GetActiveAction(), slotAction);
    EXPECT_EQ(Registry().GetPendingAction(), first);
    System().ExecuteBinding(keys.TextToBinding("F5"));
    EXPECT_EQ(Registry().GetPendingAction(), first) << "an unbound key starts nothing";
}

// The key input offers every pressed binding to the hotbar, then to the macros.
TEST_F(MacroList, TheKeyInputsOfferStartsTheBoundMacroOnAPress)
{
    auto bound = NewMacro();
    bound->SetBindingText(u"Control+F3");
    qm_interface::RecordingNeighbours hotbar;
    qm_actions::MacroInputBindings bindings(&hotbar);
    // Control is key 14 and F3 key 3 of the fixture's key names.
    qm_interface::KeyRecord record;
    record.device = 1;
    record.count = 2;
    record.codes[0] = 14;
    record.codes[1] = 3;

    EXPECT_FALSE(bindings.OfferKeyToHotbar(record, true)) << "the hotbar's offer goes on";
    EXPECT_EQ(hotbar.GetCallLog(), std::vector<std::string>{"OfferKeyToHotbar"});
    EXPECT_FALSE(qm_actions::MacroInputBindings().OfferKeyToHotbar(record, true)) << "no hotbar";
    EXPECT_FALSE(bindings.OfferKeyToMacros(record, false)) << "a release runs nothing";
    EXPECT_EQ(Registry().GetActiveAction(), nullptr);
    EXPECT_TRUE(bindings.OfferKeyToMacros(record, true));
    EXPECT_EQ(Registry().GetActiveAction(), bound);

    qm_interface::KeyRecord other = record;
    other.codes[1] = 4;
    EXPECT_FALSE(bindings.OfferKeyToMacros(other, true)) << "Control+F4 names no macro";
    qm_interface::KeyRecord mouse = record;
    mouse.device = 2;
    EXPECT_FALSE(bindings.OfferKeyToMacros(mouse, true)) << "the same codes of another device";
    EXPECT_FALSE(bindings.OfferKeyToMacros(qm_interface::KeyRecord{}, true)) << "Escape has no keys";
    EXPECT_EQ(Registry().GetPendingAction(), nullptr);

    qm_actions::DestroyMacroSystem();
    EXPECT_FALSE(bindings.OfferKeyToMacros(record, true)) << "no macro list";
    qm_actions::CreateMacroSystem();
}

// A hotbar slot's action as the drag slot sees it, counting what reaches the hotbar.
class CountingHotbarSlots final : public qm_items::IDragSlotHotbar
{
public:
    UserActionPtr GetHotbarItem(int32_t, int32_t) override { return item; }
    void SetHotbarItem(int32_t, int32_t, const UserActionPtr& action) override { item = action; }
    void RemoveHotbarItem(int32_t, int32_t) override { item = nullptr; }
    UserActionPtr item;
};

TEST_F(MacroList, TheDragSlotTakesAndPutsTheStepsOfTheMacroAtAPosition)
{
    NewMacro();
    auto macro = NewMacro();
    auto bow = AddStep(*macro);
    auto say = AddStep(*macro, {}, kSayType);
    CountingHotbarSlots hotbar;
    qm_actions::MacroDragSlotSteps steps(&hotbar);

    EXPECT_TRUE(steps.IsMacro(1));
    EXPECT_TRUE(steps.IsMacro(2));
    EXPECT_FALSE(steps.IsMacro(0));
    EXPECT_FALSE(steps.IsMacro(3));
    EXPECT_EQ(steps.GetMacroStep(2, 2), say);
    EXPECT_EQ(steps.GetMacroStep(2, 3), nullptr);
    EXPECT_EQ(steps.GetMacroStep(3, 1), nullptr);

    steps.RemoveMacroStep(2, 1);
    ASSERT_EQ(macro->GetNumActions(), 1u);
    EXPECT_EQ(macro->GetSubAction(1), say);
    EXPECT_TRUE(steps.InsertMacroStep(2, 1, bow)) << "back in front";
    EXPECT_EQ(macro->GetSubAction(1), bow);
    auto appended = std::make_shared<RecordingAction>(kBowType);
    EXPECT_TRUE(steps.InsertMacroStep(2, 0, appended));
    EXPECT_EQ(macro->GetSubAction(3), appended);
    EXPECT_FALSE(steps.InsertMacroStep(2, 0, System().GetMacroByIndex(1))) << "no macro in a macro";
    EXPECT_FALSE(steps.InsertMacroStep(2, 0, nullptr));
    EXPECT_FALSE(steps.InsertMacroStep(5, 0, appended)) << "no macro there";
    steps.RemoveMacroStep(5, 1);
    EXPECT_EQ(macro->GetNumActions(), 3u);

    // The hotbars' slots are not the macros'.
    steps.SetHotbarItem(1, 4, bow);
    EXPECT_EQ(hotbar.item, bow);
    EXPECT_EQ(steps.GetHotbarItem(1, 4), bow);
    steps.RemoveHotbarItem(1, 4);
    EXPECT_EQ(hotbar.item, nullptr);
    EXPECT_EQ(macro->GetNumActions(), 3u);

    qm_actions::DestroyMacroSystem();
    EXPECT_FALSE(steps.IsMacro(2)) << "no macro list";
    EXPECT_EQ(steps.GetMacroStep(2, 1), nullptr);
    qm_actions::CreateMacroSystem();
}

TEST_F(MacroList, SaveAndLoadKeepTheListInOrder)
{
    // The saved form of a legacy "Say hello", "Bow" macro.
    const char* saved = R"(<Macros><UserAction type="Macro" id="1" iconId="632" name="Say hello" )"
                        R"(repeatEnabled="false" repeatCount="0" binding="">)"
                        R"(<UserAction type="Say" id="0" iconId="632" text="hello" />)"
                        R"(<UserAction type="Bow" id="0" iconId="622" />)"
                        R"(</UserAction><UserAction type="Macro" id="7" name="second" repeatEnabled="true" )"
                        R"(repeatCount="3" binding="F3" /></Macros>)";
    TiXmlDocument document;
    document.Parse(saved);
    ASSERT_FALSE(document.Error());
    System().Load(*document.RootElement());
    ASSERT_EQ(System().GetNumMacros(), 2u);
    EXPECT_EQ(MacroAt(1)->GetName(), u"Say hello");
    EXPECT_EQ(MacroAt(2)->GetId(), 7u);
    EXPECT_EQ(MacroAt(2)->GetBindingText(), u"F3");

    TiXmlElement out("Macros");
    System().Save(out);
    const TiXmlElement* first = out.FirstChildElement("UserAction");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Attribute("name"), "Say hello");
    EXPECT_STREQ(first->Attribute("iconId"), "632");
    EXPECT_STREQ(first->NextSiblingElement("UserAction")->Attribute("id"), "7");
    EXPECT_STREQ(first->NextSiblingElement("UserAction")->Attribute("repeatCount"), "3");
}

TEST_F(MacroList, ASavedMacroOfRealStepsComesBackWithItsCountKeptInRange)
{
    // The game's own Say and Bow actions, not the recording ones.
    family.factories.erase(kSayType);
    family.factories.erase(kBowType);
    qm_actions::DestroyUserActionRegistry();
    qm_actions::CreateUserActionRegistry();
    const char* saved = R"(<Macros><UserAction type="Macro" id="1" iconId="632" name="Say hello" )"
                        R"(repeatEnabled="false" repeatCount="0" binding="">)"
                        R"(<UserAction type="Say" id="0" iconId="632" text="hello" />)"
                        R"(<UserAction type="Bow" id="0" iconId="622" /></UserAction></Macros>)";
    TiXmlDocument document;
    document.Parse(saved);
    ASSERT_FALSE(document.Error());
    System().Load(*document.RootElement());
    TiXmlElement out("Macros");
    System().Save(out);
    TiXmlPrinter before;
    TiXmlPrinter after;
    before.SetStreamPrinting();
    after.SetStreamPrinting();
    document.RootElement()->Accept(&before);
    out.Accept(&after);
    // A fresh macro saves a repeat count of 0, which loads as the lowest count kept, 1.
    std::string expected = before.Str();
    const size_t count = expected.find("repeatCount=\"0\"");
    ASSERT_NE(count, std::string::npos);
    expected.replace(count, 15, "repeatCount=\"1\"");
    EXPECT_EQ(after.Str(), expected);
}

TEST_F(MacroList, LoadAppendsOnlyMacros)
{
    System().AddMacro();
    TiXmlDocument document;
    document.Parse(R"(<Macros><UserAction type="Bow" id="0"/><UserAction type="Macro"/>)"
                   R"(<Other type="Macro" id="4"/><UserAction type="Macro" id="1"/></Macros>)");
    ASSERT_FALSE(document.Error());
    System().Load(*document.RootElement());
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{1, 1})) << "appended, the saved id taken over unchecked";
}

class MacroScripts : public MacroFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.OpenState());
        SetScriptVarHost(&host);
        MacroFixture::SetUp();
        qm_actions::RegisterUserActionLuaFunctions(host);
        System().Initialize();
    }
    void TearDown() override
    {
        MacroFixture::TearDown();
        SetScriptVarHost(nullptr);
    }
    std::string Call(const std::string& expression) { return ScriptCallResults(host, expression); }

    LuaScriptHost host;
};

TEST_F(MacroScripts, TheMacroSystemFunctions)
{
    EXPECT_EQ(Call("SystemData.MacroSystem.STATIC_MACRO_ID"), "1001");
    const std::pair<const char*, const char*> calls[] = {
        {"MacroSystemGetNumMacros()", "0"},
        {"MacroSystemAddMacroItem()", "1"},
        {"MacroSystemAddMacroItem(99)", "2"},
        {"MacroSystemAddMacroItem()", "3"},
        {"MacroSystemDeleteMacroItem(2.9)", ""},
        {"MacroSystemGetNumMacros()", "2"},
        {"MacroSystemAddMacroItem()", "3"},
        {"MacroSystemGetMacroIndexById(2)", "3"},
        {"MacroSystemGetMacroIndexById(42)", "0"},
        {"MacroSystemDeleteMacroItem(0)", ""},
        {"MacroSystemDeleteMacroItem(-1)", ""},
        {"MacroSystemGetNumMacros()", "3"},
        {"MacroSystemDoLegacyMacrosExist()", "false"},
    };
    for (const auto& [call, expected] : calls)
        EXPECT_EQ(Call(call), expected) << call;
    for (const char* call : {"MacroSystemDeleteMacroItem()", "MacroSystemDeleteMacroItem(1, 2)",
                             "MacroSystemGetMacroIndexById('x')"})
        EXPECT_EQ(Call(call), "<error>") << call;
    EXPECT_EQ(System().GetNumMacros(), 3u);
}

TEST_F(MacroScripts, TheMacroEditingFunctions)
{
    System().AddMacro();
    auto macro = MacroAt(1);
    const std::pair<const char*, const char*> calls[] = {
        {"UserActionMacroAddNewAction(1001, 1, 22, 5, 3)", "1"},
        {"UserActionMacroAddNewAction(1001, 1, 97, 0, 0)", ""},
        {"UserActionMacroAddNewAction(1001, 1, 96, 0, 0)", ""},
        {"UserActionMacroAddNewAction(1001, 1, 52, 0, 0)", "2"},
        {"UserActionMacroGetNumActions(1001, 1)", "2"},
        {"UserActionMacroRemoveAction(1001, 1, 2)", ""},
        {"UserActionMacroGetNumActions(1001, 1)", "1"},
        {"UserActionMacroSetName(1001, 1, towstring('Greet'))", ""},
        {"tostring(UserActionMacroGetName(1001, 1))", "Greet"},
        {"UserActionMacroUpdateBinding(1001, 1, towstring('Alt+F2'))", ""},
        {"tostring(UserActionMacroGetBinding(1001, 1))", "Alt+F2"},
        {"UserActionMacroSetRepeatEnabled(1001, 1, true)", ""},
        {"UserActionMacroGetRepeatEnabled(1001, 1)", "true"},
        {"UserActionMacroSetRepeatCount(1001, 1, 0)", ""},
        {"UserActionMacroGetRepeatCount(1001, 1)", "1"},
        {"UserActionMacroSetRepeatCount(1001, 1, 25)", ""},
        {"UserActionMacroGetRepeatCount(1001, 1)", "10"},
        {"UserActionMacroGetNumActions(1001, 2)", ""},
        {"UserActionMacroGetName(1, 1)", ""},
    };
    for (const auto& [call, expected] : calls)
        EXPECT_EQ(Call(call), expected) << call;
    const UserActionPtr& step = macro->GetSubAction(1);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->GetId(), 5u);
    EXPECT_EQ(step->GetTargetType(), 3);
    EXPECT_TRUE(world.events.empty()) << "the editing functions announce nothing";
    for (const char* call :
         {"UserActionMacroSetName(1001, 1, 5, 6)", "UserActionMacroSetRepeatEnabled(1001, 1, 1)",
          "UserActionMacroGetNumActions(1001)"})
        EXPECT_EQ(Call(call), "<error>") << call;
}
} // namespace
