// The hotbar as the client wires it: made and ended with the interface, its key texts from the
// input layer, a pressed key running its slot, the character settings' hotbars and the server's
// request for the next hotbar action.
#include "tests/app/ShellTestFixture.h"

#include "app/settings/CharacterSettingsFile.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/SettingsXmlFile.h"
#include "app/shell/AppHotbarServices.h"
#include "app/shell/AppInterfaceShell.h"
#include "app/shell/PlayState.h"
#include "app/shell/ProcessServices.h"
#include "game_ui/actions/EquipmentActions.h"
#include "game_ui/actions/MacroSystem.h"
#include "game_ui/actions/QMUserActionMacro.h"
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/actions/UserActionServices.h"
#include "game_ui/hotbar/HotbarSystem.h"
#include "game_ui/interface/GameInterface.h"
#include "game_ui/interface/InterfaceInputNeighbours.h"
#include "game_ui/items/DragSlotServices.h"
#include "game_ui/scenes/UIActions.h"
#include "net/core/GameServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "tests/support/game_ui/RecordingUserActions.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tools/shardlib/DialogMessageBuilders.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
using namespace useractiontest;

constexpr int32_t kEquipItemsType = 8;

constexpr uint16_t kF1 = 59;
constexpr uint16_t kF12 = 88;
constexpr uint16_t kLeftControl = 29;
constexpr uint16_t kR = 19;

KeyBinding SettingsKeys(std::initializer_list<uint16_t> codes)
{
    KeyBinding binding;
    binding.device = KeyBinding::kKeyboard;
    for (const uint16_t code : codes)
        binding.keys[binding.keyCount++] = code;
    return binding;
}

qm_interface::KeyRecord Pressed(int32_t device, std::initializer_list<uint16_t> codes)
{
    qm_interface::KeyRecord record;
    record.device = device;
    for (const uint16_t code : codes)
        record.codes[record.count++] = code;
    return record;
}

class HotbarWiring : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        StartEngine();
        InstallProcessServices();
        InstallAppInterfaceShell();
        qm_interface::InitializeInterface();
    }
    void TearDown() override
    {
        qm_interface::ShutdownInterface();
        RemoveAppInterfaceShell();
        ShellTest::TearDown();
    }

    static qm_hotbar::HotbarSystem& Hotbars() { return *qm_hotbar::GetHotbarSystem(); }
    static ISettingsUserActions& Settings() { return GetService<ISettingsUserActions>(); }
    // "(none)" when the script variable is absent.
    static std::string Wide(const std::string& dottedName)
    {
        LuaScriptHost* host = GetScriptVarHost();
        LuaVariablePath path;
        std::u16string text;
        if (host == nullptr || !host->MakeVariablePath(0, path, dottedName.c_str()) ||
            !host->ReadWString(path, text))
            return "(none)";
        return std::string(text.begin(), text.end());
    }
    static qm_actions::UserActionPtr Handed()
    {
        const qm_actions::QMUserActionRegistry* registry = qm_actions::GetUserActionRegistry();
        return registry->GetPendingAction() != nullptr ? registry->GetPendingAction()
                                                       : registry->GetActiveAction();
    }

    RecordingFamily family;
    ScopedUserActionFamily plugged{&family};
};

TEST_F(HotbarWiring, TheInterfaceStartMakesTheHotbarAndItsShutdownEndsIt)
{
    ASSERT_NE(qm_hotbar::GetHotbarSystem(), nullptr);
    EXPECT_EQ(Hotbars().GetHotbars().count(1), 1u) << "hotbar 1 is made by the handlers' registration";
    Hotbars().SetItem(4, 1, std::make_shared<RecordingAction>(qm_actions::kTypeSpell));
    qm_interface::ReloadGameInterface();
    LuaVariablePath path;
    std::vector<double> ids;
    ASSERT_TRUE(GetScriptVarHost()->MakeVariablePath(0, path, "SystemData.Hotbar.HotbarIds"));
    ASSERT_TRUE(GetScriptVarHost()->ReadNumberTable(path, ids));
    EXPECT_EQ(ids, (std::vector<double>{1, 4})) << "the reload publishes the ids";

    qm_interface::ShutdownInterface();
    EXPECT_EQ(qm_hotbar::GetHotbarSystem(), nullptr);
}

TEST_F(HotbarWiring, ACharacterWithoutSettingsGetsF1ToF12WithTheInputLayersTexts)
{
    Settings().ResetHotbars();
    EXPECT_EQ(Wide("SystemData.Hotbar[1].Bindings[1]"), "F1");
    EXPECT_EQ(Wide("SystemData.Hotbar[1].BindingDisplayStrings[1]"), "F1");
    EXPECT_EQ(Wide("SystemData.Hotbar[1].Bindings[12]"), "F12");
    int32_t hotbarId = 0;
    int32_t itemIndex = 0;
    ASSERT_TRUE(Settings().FindHotbarKeyBinding(SettingsKeys({kF12}), hotbarId, itemIndex));
    EXPECT_EQ(hotbarId, 1);
    EXPECT_EQ(itemIndex, 12);
    EXPECT_FALSE(Settings().FindHotbarKeyBinding(SettingsKeys({kLeftControl, kF12}), hotbarId, itemIndex));
}

TEST_F(HotbarWiring, BindingTextsAndTheirParsingAreTheInputLayers)
{
    qm_hotbar::IHotbarNeighbours& neighbours = qm_hotbar::GetHotbarNeighbours();
    const qm_hotbar::HotbarKeyBinding chord = neighbours.ParseBindingText("Left Control+R");
    EXPECT_EQ(chord.device, qm_hotbar::HotbarKeyBinding::kKeyboard);
    ASSERT_EQ(chord.keyCount, 2);
    EXPECT_EQ(chord.keys[0], kLeftControl);
    EXPECT_EQ(chord.keys[1], kR);
    EXPECT_EQ(neighbours.GetBindingText(chord), u"Left Control+R");
    EXPECT_EQ(neighbours.GetBindingShortText(chord), u"R");

    const qm_hotbar::HotbarKeyBinding mouse = neighbours.ParseBindingText("Mouse 3");
    EXPECT_EQ(mouse.device, qm_hotbar::HotbarKeyBinding::kMouse);
    ASSERT_EQ(mouse.keyCount, 1);
    EXPECT_EQ(mouse.keys[0], 2);
    EXPECT_EQ(neighbours.GetBindingShortText(mouse), u"M3");
    EXPECT_EQ(neighbours.ParseBindingText("Mouse 9").keyCount, 0) << "no such button";
    EXPECT_EQ(neighbours.ParseBindingText("F1+F2+F3+F4+F5+F6+F7").keyCount, 5) << "the first five keys";
}

TEST_F(HotbarWiring, APressedBoundKeyRunsItsSlotThroughTheStaticPage)
{
    Settings().ResetHotbars();
    auto first = std::make_shared<RecordingAction>(qm_actions::kTypeSpell);
    auto second = std::make_shared<RecordingAction>(qm_actions::kTypeSpell);
    auto mouseSlot = std::make_shared<RecordingAction>(qm_actions::kTypeSpell);
    Hotbars().SetItem(1, 1, first);
    Hotbars().SetItem(1, 13, second);
    Hotbars().SetItem(2, 3, mouseSlot);
    qm_hotbar::HotbarKeyBinding middle;
    middle.device = qm_hotbar::HotbarKeyBinding::kMouse;
    middle.keyCount = 1;
    middle.keys[0] = 2;
    Hotbars().SetBinding(middle, 2, 3);
    qm_interface::IInterfaceInputHotbar& keys = GetService<qm_interface::IInterfaceInputHotbar>();

    EXPECT_FALSE(keys.OfferKeyToHotbar(Pressed(1, {kF1}), false)) << "a release runs nothing";
    EXPECT_EQ(Handed(), nullptr);
    EXPECT_TRUE(keys.OfferKeyToHotbar(Pressed(1, {kF1}), true));
    EXPECT_EQ(Handed(), first);
    EXPECT_FALSE(keys.OfferKeyToHotbar(Pressed(1, {kLeftControl, kF1}), true)) << "another chord";

    Hotbars().SetStaticPage(2);
    qm_interface::UpdateInterface(0.05f);
    EXPECT_TRUE(keys.OfferKeyToHotbar(Pressed(1, {kF1}), true));
    EXPECT_EQ(Handed(), second);
    qm_interface::UpdateInterface(0.05f);
    EXPECT_TRUE(keys.OfferKeyToHotbar(Pressed(2, {2}), true));
    EXPECT_EQ(Handed(), mouseSlot) << "hotbar 2 has no pages";
    EXPECT_TRUE(keys.OfferKeyToHotbar(Pressed(1, {kF12}), true)) << "bound, though slot 24 is empty";
}

TEST_F(HotbarWiring, TheCharacterSettingsKeepTheHotbarsAndTheirKeys)
{
    Settings().ResetHotbars();
    const qm_actions::UserActionPtr spell =
        qm_actions::GetUserActionRegistry()->GetFactory(qm_actions::kTypeSpell)->Create();
    spell->SetId(7);
    Hotbars().SetItem(1, 2, spell);
    // The player's own key for slot 2, as the hotbar reads it.
    TiXmlElement chosen("Keybindings");
    for (const auto& [slot, text] : {std::pair{"1", "F1"}, std::pair{"2", "Left Control+R"}})
    {
        TiXmlElement key("Keybinding");
        key.SetAttribute("slot", slot);
        key.SetAttribute("key", text);
        chosen.InsertEndChild(key);
    }
    Hotbars().LoadBindings(chosen, 1);
    TiXmlElement saved("Hotbars");
    Settings().WriteHotbars(saved);
    const TiXmlElement* hotbar = saved.FirstChildElement("Hotbar");
    ASSERT_NE(hotbar, nullptr);
    const TiXmlElement* keybindings = hotbar->FirstChildElement("Keybindings");
    ASSERT_NE(keybindings, nullptr);
    const TiXmlElement* binding = keybindings->FirstChildElement("Keybinding");
    ASSERT_NE(binding, nullptr);
    EXPECT_STREQ(binding->Attribute("key"), "F1");
    binding = binding->NextSiblingElement("Keybinding");
    ASSERT_NE(binding, nullptr);
    EXPECT_STREQ(binding->Attribute("slot"), "2");
    EXPECT_STREQ(binding->Attribute("key"), "Left Control+R");

    Hotbars().Reset();
    EXPECT_EQ(Hotbars().GetItem(1, 2), nullptr);
    int32_t hotbarId = 0;
    int32_t itemIndex = 0;
    EXPECT_FALSE(Settings().FindHotbarKeyBinding(SettingsKeys({kF1}), hotbarId, itemIndex));

    Settings().ReadHotbars(&saved);
    const qm_actions::UserActionPtr loaded = Hotbars().GetItem(1, 2);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetId(), 7u);
    ASSERT_TRUE(Settings().FindHotbarKeyBinding(SettingsKeys({kF1}), hotbarId, itemIndex));
    EXPECT_EQ(itemIndex, 1);
    ASSERT_TRUE(Settings().FindHotbarKeyBinding(SettingsKeys({kLeftControl, kR}), hotbarId, itemIndex));
    EXPECT_EQ(itemIndex, 2);
    EXPECT_EQ(Wide("SystemData.Hotbar[1].Bindings[2]"), "Left Control+R");
}

TEST_F(HotbarWiring, DragAndDropReachesTheHotbarsBehindTheMacroList)
{
    qm_items::IDragSlotHotbar& slots = GetService<qm_items::IDragSlotHotbar>();
    const auto spell = std::make_shared<RecordingAction>(qm_actions::kTypeSpell);
    slots.SetHotbarItem(1, 2, spell);
    EXPECT_EQ(Hotbars().GetItem(1, 2), spell);
    EXPECT_EQ(slots.GetHotbarItem(1, 2), spell);
    slots.RemoveHotbarItem(1, 2);
    EXPECT_EQ(Hotbars().GetItem(1, 2), nullptr);
    EXPECT_FALSE(slots.IsMacro(1)) << "the macro list is still the macros' (and empty)";
}

// The folder and the logged-in names the settings save under.
class LoggedInShell final : public ISettingsShell
{
public:
    explicit LoggedInShell(std::string folder) : m_folder(std::move(folder)) {}
    std::string GetSettingsFolder() override { return m_folder; }
    void GetLoginNames(std::string& account, std::string& shard, std::string& character) override
    {
        account = "tester";
        shard = "Brightmoor";
        character = "Wren";
    }

private:
    std::string m_folder;
};

TEST_F(HotbarWiring, LeavingThePlaySavesTheHotbarsThenStartsAfresh)
{
    Settings().ResetHotbars();
    const qm_actions::UserActionPtr spell =
        qm_actions::GetUserActionRegistry()->GetFactory(qm_actions::kTypeSpell)->Create();
    spell->SetId(9);
    Hotbars().SetItem(1, 3, spell);
    Hotbars().SetItem(5, 1, spell);
    std::string path;
    {
        LoggedInShell shell((m_root / "settings").string());
        ScopedService<ISettingsShell> loggedIn{&shell};
        PlayState().Exit(nullptr);
        path = GetCharacterSettingsPath("tester", "Brightmoor", "Wren");
    }
    std::ifstream file(path);
    ASSERT_TRUE(file.is_open());
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("<HotbarItem itemIndex=\"3\">"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("<Hotbar id=\"5\""), std::string::npos);
    EXPECT_NE(text.str().find("key=\"F12\""), std::string::npos);

    EXPECT_EQ(Hotbars().GetHotbars().size(), 1u);
    EXPECT_EQ(Hotbars().GetItem(1, 3), nullptr);
    EXPECT_TRUE(Hotbars().GetBindings().empty());
}

// The largest action a character file holds: an equipment list full of ids at their longest text.
qm_actions::UserActionPtr FullEquipmentList()
{
    qm_actions::UserActionPtr action =
        qm_actions::GetUserActionRegistry()->GetFactory(kEquipItemsType)->Create();
    auto* list = dynamic_cast<qm_actions::QMUserActionEquipItems*>(action.get());
    for (uint32_t i = 0; list != nullptr && i < qm_actions::kMaxEquipListItems; ++i)
        list->AddItem(0x80000000u + i);
    return action;
}

size_t CountText(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Macros and equipment lists as the game makes them, beside the recording family's other rows.
class CharacterFileLimits : public HotbarWiring
{
protected:
    void SetUp() override
    {
        for (const int32_t type : {qm_actions::kTypeMacro, qm_actions::kTypeMacroReference, kEquipItemsType})
            family.factories.erase(type);
        HotbarWiring::SetUp();
    }
};

TEST_F(CharacterFileLimits, ACharacterFileKeepsWhatFitsAndAlwaysReadsBack)
{
    // Hotbars, items, macros and steps far past what a file the reader takes can hold.
    Settings().ResetHotbars();
    for (uint32_t hotbar = 1; hotbar <= 10; ++hotbar)
    {
        for (uint32_t slot = 1; slot <= 100; ++slot)
            Hotbars().SetItem(hotbar, slot, FullEquipmentList());
    }
    qm_actions::MacroSystem& macros = *qm_actions::GetMacroSystem();
    macros.Clear();
    constexpr size_t kStepsEach = 60;
    for (uint32_t m = 1; m <= 10; ++m)
    {
        macros.AddMacro();
        auto* macro = dynamic_cast<qm_actions::QMUserActionMacro*>(macros.GetMacroByIndex(m).get());
        ASSERT_NE(macro, nullptr);
        for (size_t step = 0; step < kStepsEach; ++step)
            ASSERT_TRUE(macro->InsertAction(0, FullEquipmentList()));
    }

    std::string path;
    std::string text;
    {
        LoggedInShell shell((m_root / "settings").string());
        ScopedService<ISettingsShell> loggedIn{&shell};
        PlayState().Exit(nullptr);
        path = GetCharacterSettingsPath("tester", "Brightmoor", "Wren");
        std::ifstream file(path, std::ios::binary);
        ASSERT_TRUE(file.is_open());
        text.assign(std::istreambuf_iterator<char>(file), {});
        ASSERT_LE(text.size(), kMaxSettingsFileBytes);
        // Whole items and steps, each share full to within one action.
        const size_t items = CountText(text, "<HotbarItem ");
        const size_t steps = CountText(text, "<UserAction type=\"EquipItems\"") - items;
        EXPECT_GT(items, 300u);
        EXPECT_LT(items, 1000u);
        // Whole macros: some, not all.
        EXPECT_EQ(steps % kStepsEach, 0u);
        EXPECT_GE(steps, 2 * kStepsEach);
        EXPECT_LT(steps, 10 * kStepsEach);

        // The next log-in reads it back whole.
        macros.Clear();
        LoadCharacterSettings("tester", "Brightmoor", "Wren");
        size_t loadedItems = 0;
        for (const auto& [id, slots] : Hotbars().GetHotbars())
            loadedItems += slots.size();
        EXPECT_EQ(loadedItems, items);
        size_t loadedSteps = 0;
        for (uint32_t m = 1; m <= macros.GetNumMacros(); ++m)
        {
            const auto* macro =
                dynamic_cast<const qm_actions::QMUserActionMacro*>(macros.GetMacroByIndex(m).get());
            ASSERT_NE(macro, nullptr);
            loadedSteps += macro->GetNumActions();
        }
        EXPECT_EQ(loadedSteps, steps);
        EXPECT_EQ(macros.GetNumMacros(), steps / kStepsEach);
    }
}

class HotbarActionRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallAppHotbarServices();
        ownsDefinitions = !MessageDefinitionTableExists();
        ASSERT_TRUE(CreateMessageDefinitionTable());
        ASSERT_TRUE(CreateGameServerConnection());
    }
    void TearDown() override
    {
        qm_scenes::DestroyUIActions();
        DestroyGameServerConnection();
        if (ownsDefinitions)
            DestroyMessageDefinitionTable();
        RemoveAppHotbarServices();
    }
    bool ownsDefinitions = false;
};

TEST_F(HotbarActionRequests, TheHotbarAnswersTheServersArmedRequestOnce)
{
    qm_hotbar::IHotbarNeighbours& neighbours = qm_hotbar::GetHotbarNeighbours();
    EXPECT_FALSE(neighbours.IsActionRequestPending()) << "no requests yet";
    neighbours.SendActionRequest(6, 1);
    qm_scenes::UIActions* requests = qm_scenes::CreateUIActions();
    requests->RegisterHandler();
    EXPECT_FALSE(neighbours.IsActionRequestPending());
    const MessageBytes arm = BuildUIActionRequestMessage(1);
    DispatchMessage(GetGameServerConnection()->GetHandlerMap(), arm[0], ReceiveBuilt(arm, false));
    EXPECT_TRUE(neighbours.IsActionRequestPending());
    neighbours.SendActionRequest(6, 0x01020304);
    EXPECT_FALSE(neighbours.IsActionRequestPending());
    EXPECT_EQ(ContainerBytes(GetGameServerConnection()->GetSendQueue()),
              (Bytes{0xEB, 0x00, 0x0D, 0x00, 0x01, 0x00, 0x06, 0x06, 0x00, 0x04, 0x03, 0x02, 0x01}));
}

TEST_F(HotbarActionRequests, AnItemDroppedOnAHotbarAnswersThroughTheSameRequest)
{
    qm_actions::InstallUserActionServices();
    qm_items::IDragSlotUserActions& drops = GetService<qm_items::IDragSlotUserActions>();
    qm_scenes::UIActions* requests = qm_scenes::CreateUIActions();
    requests->RegisterHandler();
    EXPECT_FALSE(drops.IsUiActionRequestPending());
    const MessageBytes arm = BuildUIActionRequestMessage(1);
    DispatchMessage(GetGameServerConnection()->GetHandlerMap(), arm[0], ReceiveBuilt(arm, false));
    EXPECT_TRUE(drops.IsUiActionRequestPending());
    drops.SendUiActionRequest(qm_actions::kTypeUseObjectType, 0x0000000740001234ull);
    EXPECT_FALSE(drops.IsUiActionRequestPending());
    EXPECT_EQ(ContainerBytes(GetGameServerConnection()->GetSendQueue()),
              (Bytes{0xEB, 0x00, 0x0D, 0x00, 0x01, 0x00, 0x06, 0x06, 0x00, 0x34, 0x12, 0x00, 0x40}))
        << "the item id's low half";
    qm_actions::RemoveUserActionServices();
}
} // namespace
