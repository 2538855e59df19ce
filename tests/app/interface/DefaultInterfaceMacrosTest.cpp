// Macros end to end in the default interface: a macro the character's settings file holds runs
// from the hotbar slot that refers to it, step by step and through its delay, the cancel key stops
// it in its delay, and the file keeps the macro and the slot after the client ends; the macros
// window from the menu bar makes, names, fills and deletes a macro.
#include "DefaultInterfaceFixture.h"

#include "app/settings/CharacterSettingsFile.h"
#include "game_ui/actions/MacroSystem.h"
#include "game_ui/actions/QMUserActionMacro.h"
#include "game_ui/actions/QMUserActionSpeech.h"
#include "game_ui/items/DragSlot.h"

namespace defaultui
{
namespace
{
constexpr uint8_t kKeyCancel = 1; // Escape
constexpr uint8_t kKeyF3 = 61;

// Macro "Greet" says "one", waits 1.5 s and says "two"; hotbar 1 slot 3 refers to it on F3.
constexpr const char* kGreetSettings =
    "<?xml version=\"1.0\" ?>\n"
    "<CharacterSettings><Version Value=\"1.3\" /><Interface>"
    "<Hotbars><Hotbar id=\"1\" locked=\"false\"><HotbarItems>"
    "<HotbarItem itemIndex=\"3\"><UserAction type=\"MacroReference\" id=\"1\" iconId=\"0\"/></HotbarItem>"
    "</HotbarItems><Keybindings><Keybinding slot=\"3\" key=\"F3\"/></Keybindings></Hotbar></Hotbars>"
    "<Macros><UserAction type=\"Macro\" id=\"1\" iconId=\"632\" name=\"Greet\" repeatEnabled=\"false\" "
    "repeatCount=\"1\" binding=\"\">"
    "<UserAction type=\"Say\" id=\"0\" iconId=\"632\" text=\"one\"/>"
    "<UserAction type=\"Delay\" id=\"0\" iconId=\"623\" delay=\"1.50\"/>"
    "<UserAction type=\"Say\" id=\"0\" iconId=\"632\" text=\"two\"/>"
    "</UserAction></Macros>"
    "</Interface></CharacterSettings>";

// The texts of the plain speech requests (0xAD) the shard received, in order.
std::vector<std::u16string> SaidTexts(const TestShard& shard)
{
    std::vector<std::u16string> texts;
    for (const ShardRecord& record : shard.GetTranscript())
    {
        const std::vector<uint8_t>& bytes = record.bytes;
        if (!record.game || bytes.size() < 14 || bytes[0] != 0xAD)
            continue;
        std::u16string text;
        for (size_t at = 12; at + 1 < bytes.size(); at += 2)
        {
            const auto unit = static_cast<char16_t>(bytes[at] << 8 | bytes[at + 1]);
            if (unit == 0)
                break;
            text.push_back(unit);
        }
        texts.push_back(text);
    }
    return texts;
}

std::string ReadSettingsText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

TEST_F(DefaultInterfaceTest, AMacroOnAHotbarSlotSpeaksThroughItsDelayAndTheCancelKeyStopsIt)
{
    StartShard();
    using Clock = std::chrono::steady_clock;
    std::string settingsPath;
    Clock::time_point firstPress;
    Clock::time_point lastWithoutTwo;
    Clock::time_point cancelled;
    const auto said = [this] { return SaidTexts(*shard); };

    std::vector<Step> steps = LogInSteps("tester", "secret");
    // Before the login the character's settings file is in place, as a previous session left it.
    steps.insert(steps.begin(), Step{"the settings folder", [] { return Showing("LoginWindowAccount"); },
                                     [&]
                                     {
                                         settingsPath =
                                             GetCharacterSettingsPath("tester", "Loopback", "Tester");
                                         std::filesystem::create_directories(
                                             std::filesystem::path(settingsPath).parent_path());
                                         std::ofstream(settingsPath, std::ios::binary) << kGreetSettings;
                                     }});
    steps = Join(steps, EnterWorldSteps());
    steps.push_back({"the world drawn for a moment", [] { return true; },
                     [&]
                     {
                         firstPress = Clock::now();
                         Key(kKeyF3);
                     }});
    steps.push_back({"one said", [&] { return said().size() == 1; }, nullptr});
    steps.push_back({"two said after the delay",
                     [&]
                     {
                         if (said().size() >= 2)
                             return true;
                         lastWithoutTwo = Clock::now();
                         return false;
                     },
                     [] { Key(kKeyF3); }});
    steps.push_back({"one said again", [&] { return said().size() >= 3; },
                     [&]
                     {
                         cancelled = Clock::now();
                         Key(kKeyCancel);
                     }});
    steps.push_back(
        {"the delay long past", [&] { return Clock::now() - cancelled > std::chrono::seconds(3); }, nullptr});
    EXPECT_TRUE(RunClient(steps, 60)) << "stopped before " << missing;

    EXPECT_EQ(said(), (std::vector<std::u16string>{u"one", u"two", u"one"}))
        << "the cancel key ends the macro in its delay";
    // The frame clock counts whole milliseconds, so the frames' sum may fall short by one.
    EXPECT_GE(lastWithoutTwo - firstPress, std::chrono::milliseconds(1499))
        << "two came before the delay ended";

    const std::string saved = ReadSettingsText(settingsPath);
    EXPECT_NE(saved.find("name=\"Greet\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("text=\"two\""), std::string::npos) << saved;
    const size_t slot = saved.find("<HotbarItem itemIndex=\"3\">");
    ASSERT_NE(slot, std::string::npos) << saved;
    EXPECT_EQ(saved.find("type=\"MacroReference\" id=\"1\"", slot), saved.find("<UserAction", slot) + 12)
        << "the slot holds the reference: " << saved;
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
// What the macro list holds at a moment of the run.
struct MacroListView
{
    uint32_t count = 0;
    std::u16string name;
    std::vector<int32_t> stepTypes;
    std::u16string sayText;
};

MacroListView ViewMacroList()
{
    MacroListView view;
    const qm_actions::MacroSystem* macros = qm_actions::GetMacroSystem();
    if (macros == nullptr)
        return view;
    view.count = macros->GetNumMacros();
    const auto first = std::dynamic_pointer_cast<qm_actions::QMUserActionMacro>(macros->GetMacroByIndex(1));
    if (first == nullptr)
        return view;
    view.name = first->GetName();
    for (uint32_t step = 1; step <= first->GetNumActions(); ++step)
    {
        const qm_actions::UserActionPtr action = first->GetSubAction(step);
        view.stepTypes.push_back(action->GetType());
        if (const auto* say = dynamic_cast<const qm_actions::QMUserActionSpeech*>(action.get()))
            view.sayText = say->GetText();
    }
    return view;
}

TEST_F(DefaultInterfaceTest, TheMacrosWindowMakesNamesFillsBindsDragsAndDeletesAMacro)
{
    StartShard();
    constexpr uint8_t kKeyF5 = 63;
    const auto pointAt = [](const std::string& name)
    {
        const CorvUi::UiRect rect = Find(name)->GetScreenRect();
        MoveMouse(static_cast<int>((rect.left + rect.right) / 2.0f),
                  static_cast<int>((rect.top + rect.bottom) / 2.0f));
    };
    const auto dragging = []
    {
        const qm_items::DragSlot* slot = qm_items::GetDragSlot();
        return slot != nullptr && slot->GetState() == qm_items::kDragAction;
    };
    MacroListView filled;
    MacroListView deleted;
    std::u16string binding;
    std::pair<int32_t, int32_t> reference;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back(
        {"the menu bar", [] { return Showing("MenuBarMacros"); }, [] { Click("MenuBarMacros"); }});
    steps.push_back(
        {"the macros window", [] { return Showing("MacrosWindowNew"); }, [] { Click("MacrosWindowNew"); }});
    steps.push_back({"the new macro in the list", [] { return Showing("MacrosWindowRow1"); },
                     [] { Click("MacrosWindowName"); }});
    steps.push_back({"the name box focused",
                     [] { return Ui()->GetFocusWindow() == Find("MacrosWindowName"); },
                     [] { Type("Hail"); }});
    steps.push_back({"the list shows the name", [] { return LabelText("MacrosWindowRow1Name") == u"Hail"; },
                     [] { Click("MacrosWindowAddSay"); }});
    steps.push_back({"the steps show the Say step",
                     []
                     { return Showing("MacrosWindowStep1") && LabelText("MacrosWindowStep1Name") == u"Say"; },
                     [] { Click("MacrosWindowStep1Value"); }});
    steps.push_back({"the step's text box focused",
                     [] { return Ui()->GetFocusWindow() == Find("MacrosWindowStep1Value"); },
                     [] { Type("well met"); }});
    // A spell pressed in the spells window and dragged away follows the pointer once the button
    // is up; a click on the steps puts it there.
    steps.push_back({"the text typed", [] { return ViewMacroList().sayText == u"well met"; },
                     [] { Click("MenuBarSpells"); }});
    steps.push_back({"the spells", [] { return Showing("SpellsWindowRow1"); },
                     [pointAt] { pointAt("SpellsWindowRow1"); }});
    steps.push_back(
        {"the pointer on the first spell", [] { return true; }, [] { MouseButton(true, SDL_BUTTON_LEFT); }});
    steps.push_back({"the spell pressed", [] { return true; }, [pointAt] { pointAt("MacrosWindowSteps"); }});
    steps.push_back({"the spell dragged", dragging, [] { MouseButton(false, SDL_BUTTON_LEFT); }});
    steps.push_back({"the button up", [] { return true; }, [] { Click("MacrosWindowSteps"); }});
    steps.push_back({"the spell the second step",
                     [] { return Showing("MacrosWindowStep2") && ViewMacroList().stepTypes.size() == 2; },
                     [] { Click("MacrosWindowKey"); }});
    steps.push_back({"the key recorder waiting", [] { return true; }, [] { Key(kKeyF5); }});
    steps.push_back({"the key recorded",
                     [&]
                     {
                         const qm_actions::MacroSystem* macros = qm_actions::GetMacroSystem();
                         const auto macro = std::dynamic_pointer_cast<qm_actions::QMUserActionMacro>(
                             macros != nullptr ? macros->GetMacroByIndex(1) : nullptr);
                         binding = macro != nullptr ? macro->GetBindingText() : std::u16string();
                         return !binding.empty();
                     },
                     [] { Key(kKeyF5); }});
    // Pressing the macro and moving away drags a reference to it, as the hotbar takes it.
    steps.push_back({"the macro spoke on its key", [this] { return !SaidTexts(*shard).empty(); },
                     [pointAt] { pointAt("MacrosWindowRow1"); }});
    steps.push_back(
        {"the pointer on the macro", [] { return true; }, [] { MouseButton(true, SDL_BUTTON_LEFT); }});
    steps.push_back({"the macro pressed", [] { return true; }, [pointAt] { pointAt("MacrosWindowSteps"); }});
    steps.push_back({"the macro dragged", dragging,
                     [&]
                     {
                         const qm_actions::UserActionPtr& carried =
                             qm_items::GetDragSlot()->GetRecord().action;
                         reference = {carried->GetType(), static_cast<int32_t>(carried->GetId())};
                         MouseButton(false, SDL_BUTTON_LEFT);
                         MouseButton(true, SDL_BUTTON_RIGHT);
                         MouseButton(false, SDL_BUTTON_RIGHT);
                     }});
    steps.push_back({"the drag let go", [dragging] { return !dragging(); },
                     [&]
                     {
                         filled = ViewMacroList();
                         Click("MacrosWindowDelete");
                     }});
    steps.push_back(
        {"the list empty", [] { return !Showing("MacrosWindowRow1"); }, [&] { deleted = ViewMacroList(); }});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;

    EXPECT_EQ(filled.count, 1u);
    EXPECT_EQ(filled.name, u"Hail");
    EXPECT_EQ(filled.stepTypes, (std::vector<int32_t>{52, 1})) << "Say, then the dropped spell";
    EXPECT_EQ(binding, u"F5");
    EXPECT_EQ(reference, std::make_pair(96, 1)) << "a reference to macro 1";
    EXPECT_EQ(SaidTexts(*shard), std::vector<std::u16string>{u"well met"});
    EXPECT_EQ(deleted.count, 0u);
    EXPECT_EQ(UiLogErrorsBesideTheDragPicture(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
