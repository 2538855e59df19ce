// The hotbar system: its script variables from start-up on, the slots and bindings, the running of
// a slot by key (with hotbar 1's pages) and its "Disabled" window, the saved form in both
// directions and the general command's highlight and bandage notices.
#include "game_ui/hotbar/HotbarSystem.h"

#include "game_ui/hotbar/HotbarUserActionItems.h"
#include "net/core/QMNetMessage.h"
#include "tests/game_ui/hotbar/HotbarFixture.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tools/shardlib/HotbarMessageBuilders.h"

#include <tinyxml.h>

namespace
{
using namespace hotbartest;

class HotbarSystemTest : public HotbarFixture
{
protected:
    // The hotbar 1 of a character without settings.
    void StartWithoutSettings()
    {
        hotbars->RegisterHandlers();
        hotbars->SetDefaultBindings();
        hotbars->PublishHotbarIds();
    }
    std::string Saved()
    {
        TiXmlElement element("Hotbars");
        hotbars->Save(element);
        TiXmlPrinter printer;
        printer.SetStreamPrinting();
        element.Accept(&printer);
        return printer.CStr();
    }
    void LoadText(const std::string& text)
    {
        TiXmlDocument document;
        document.Parse(text.c_str());
        ASSERT_NE(document.RootElement(), nullptr) << text;
        hotbars->Load(*document.RootElement());
    }
};

TEST_F(HotbarSystemTest, StartUpPublishesConstantsAndAnEmptyHotbarOne)
{
    hotbars->RegisterHandlers();
    const std::pair<const char*, const char*> expected[] = {
        {"SystemData.Hotbar.TargetType.TARGETTYPE_NONE", "0"},
        {"SystemData.Hotbar.TargetType.TARGETTYPE_CURRENT", "1"},
        {"SystemData.Hotbar.TargetType.TARGETTYPE_CURSOR", "2"},
        {"SystemData.Hotbar.TargetType.TARGETTYPE_SELF", "3"},
        {"SystemData.Hotbar.TargetType.TARGETTYPE_OBJECT_ID", "4"},
        {"SystemData.Hotbar.ActiveHotbar", "0"},
        {"SystemData.Hotbar.ActiveSlot", "0"},
        {"SystemData.Hotbar.SetPage", "0"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(Number(name), value) << name;
    EXPECT_EQ(Numbers("SystemData.Hotbar.HotbarIds"), std::vector<double>{1});
    EXPECT_EQ(Boolean("SystemData.Hotbar[1].Locked"), "false");
    for (int slot = 1; slot <= 12; ++slot)
        EXPECT_EQ(Wide("SystemData.Hotbar[1].Bindings[" + std::to_string(slot) + "]"), "") << slot;
    EXPECT_TRUE(hotbars->GetBindings().empty()) << "no key runs anything before the settings load";
    EXPECT_EQ(Run("return HotbarHasItem(1, 1)"), "ok") << "the script functions are registered";
}

TEST_F(HotbarSystemTest, DefaultBindingsRunHotbarOneByFunctionKey)
{
    StartWithoutSettings();
    auto first = Action();
    auto last = Action();
    hotbars->SetItem(1, 1, first);
    hotbars->SetItem(1, 12, last);

    hotbars->ExecuteBinding(Keys({0x3B}));
    EXPECT_EQ(Handed(), first);
    hotbars->ExecuteBinding(Keys({0x58}));
    EXPECT_EQ(Handed(), last);
    EXPECT_EQ(Wide("SystemData.Hotbar[1].Bindings[1]"), "F1");
    EXPECT_EQ(Wide("SystemData.Hotbar[1].BindingDisplayStrings[1]"), "F1");
    EXPECT_EQ(Wide("SystemData.Hotbar[1].BindingDisplayStrings[11]"), "F11");
}

TEST_F(HotbarSystemTest, KeyFindsTheFirstBindingAndHotbarOneIsPaged)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<uint32_t, uint32_t>> boundAt; // in binding order
        int32_t page;
        std::pair<uint32_t, uint32_t> runs;
    };
    const Case cases[] = {
        {"page 3 shifts hotbar 1", {{1, 2}}, 3, {1, 26}},
        {"other hotbars are not paged", {{2, 2}}, 3, {2, 2}},
        {"the lower hotbar wins", {{5, 1}, {1, 9}}, 1, {1, 9}},
        {"the lower slot wins", {{4, 7}, {4, 3}}, 1, {4, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hotbars->Clear();
        hotbars->SetStaticPage(c.page);
        std::map<std::pair<uint32_t, uint32_t>, qm_actions::UserActionPtr> stored;
        for (const auto& [hotbar, slot] : c.boundAt)
            hotbars->SetBinding(Keys({0x1D, 0x13}), hotbar, slot);
        for (uint32_t hotbar : {1u, 2u, 4u, 5u})
        {
            for (uint32_t slot = 1; slot <= 30; ++slot)
            {
                stored[{hotbar, slot}] = Action();
                hotbars->SetItem(hotbar, slot, stored[{hotbar, slot}]);
            }
        }
        hotbars->ExecuteBinding(Keys({0x1D, 0x13}));
        EXPECT_EQ(Handed(), stored[c.runs]);
    }
}

TEST_F(HotbarSystemTest, BindingEqualityIsDeviceCountAndCodes)
{
    qm_hotbar::HotbarKeyBinding mouse;
    mouse.device = qm_hotbar::HotbarKeyBinding::kMouse;
    mouse.keyCount = 1;
    mouse.keys[0] = 0x3B;
    qm_hotbar::HotbarKeyBinding indexed = Keys({0x3B});
    indexed.index = 9;
    qm_hotbar::HotbarKeyBinding stale = Keys({0x3B});
    stale.keys[3] = 0x44; // past the count
    struct Case
    {
        const char* name;
        qm_hotbar::HotbarKeyBinding other;
        bool equal;
    };
    const Case cases[] = {
        {"same", Keys({0x3B}), true},
        {"first word ignored", indexed, true},
        {"codes past the count ignored", stale, true},
        {"other device", mouse, false},
        {"other count", Keys({0x3B, 0x3C}), false},
        {"other code", Keys({0x3C}), false},
        {"order matters", Keys({0x3C, 0x3B}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Keys({0x3B}) == c.other, c.equal) << c.name;
    EXPECT_FALSE(Keys({0x3B, 0x3C}) == Keys({0x3C, 0x3B}));
}

TEST_F(HotbarSystemTest, ShowingDisabledWindowOrEmptySlotRunsNothing)
{
    auto action = Action();
    hotbars->SetItem(2, 4, action);
    hotbars->SetBinding(Keys({0x20}), 2, 4);

    neighbours.showing.insert("Hotbar2Button4Disabled");
    EXPECT_FALSE(hotbars->ExecuteItem(2, 4));
    hotbars->ExecuteBinding(Keys({0x20}));
    EXPECT_EQ(Handed(), nullptr);

    neighbours.showing.clear();
    EXPECT_FALSE(hotbars->ExecuteItem(2, 5)) << "empty slot";
    EXPECT_FALSE(hotbars->ExecuteItem(3, 4)) << "no such hotbar";
    hotbars->ExecuteBinding(Keys({0x21}));
    EXPECT_EQ(Handed(), nullptr) << "an unbound key";
    hotbars->ExecuteBinding(Keys({0x20}));
    EXPECT_EQ(Handed(), action);
}

TEST_F(HotbarSystemTest, SlotsAndBindingTables)
{
    auto first = Action();
    auto second = Action();
    hotbars->SetItem(7, 3, first);
    EXPECT_EQ(hotbars->GetItem(7, 3), first);
    hotbars->SetItem(7, 3, second);
    EXPECT_EQ(first.use_count(), 1) << "the replaced action is released";
    hotbars->ClearItem(7, 3);
    hotbars->ClearItem(7, 3);
    hotbars->ClearItem(8, 1);
    EXPECT_EQ(hotbars->GetItem(7, 3), nullptr);
    EXPECT_EQ(hotbars->GetHotbars().count(7), 1u) << "the hotbar stays without items";

    hotbars->SetBinding(Keys({0x10}), 3, 1);
    hotbars->SetBinding(Keys({0x11}), 3, 1);
    uint32_t hotbar = 0;
    uint32_t slot = 0;
    EXPECT_FALSE(hotbars->FindBinding(Keys({0x10}), hotbar, slot)) << "replaced";
    ASSERT_TRUE(hotbars->FindBinding(Keys({0x11}), hotbar, slot));
    EXPECT_EQ(std::make_pair(hotbar, slot), std::make_pair(3u, 1u));
    hotbars->RemoveBinding(3, 1);
    hotbars->RemoveBinding(3, 1);
    EXPECT_TRUE(hotbars->GetBindings().empty()) << "the emptied hotbar entry goes too";
}

TEST_F(HotbarSystemTest, CreateDeleteAndResetKeepTheirTables)
{
    StartWithoutSettings();
    hotbars->SetItem(1, 1, Action());
    hotbars->SetItem(7, 1, Action());
    EXPECT_EQ(Numbers("SystemData.Hotbar.HotbarIds"), std::vector<double>{1}) << "stored, not published";

    hotbars->CreateHotbar(1);
    EXPECT_EQ(hotbars->GetItem(1, 1), nullptr);
    EXPECT_EQ(Wide("SystemData.Hotbar[1].Bindings[1]"), "") << "texts cleared";
    uint32_t hotbar = 0;
    uint32_t slot = 0;
    EXPECT_TRUE(hotbars->FindBinding(Keys({0x3B}), hotbar, slot)) << "the keys stay bound";
    EXPECT_EQ(Numbers("SystemData.Hotbar.HotbarIds"), std::vector<double>{1}) << "published once a frame";
    hotbars->PublishPendingHotbarIds();
    EXPECT_EQ(Numbers("SystemData.Hotbar.HotbarIds"), (std::vector<double>{1, 7}));

    hotbars->DeleteHotbar(7);
    EXPECT_EQ(hotbars->GetHotbars().count(7), 0u);
    EXPECT_EQ(Boolean("SystemData.Hotbar[7].Locked"), "(none)");
    EXPECT_EQ(Numbers("SystemData.Hotbar.HotbarIds"), (std::vector<double>{1, 7})) << "not republished";

    hotbars->SetStaticPage(4);
    hotbars->CreateHotbar(3);
    hotbars->Reset();
    EXPECT_TRUE(hotbars->GetBindings().empty());
    EXPECT_EQ(hotbars->GetHotbars().size(), 1u);
    EXPECT_EQ(Boolean("SystemData.Hotbar[3].Locked"), "(none)");
    EXPECT_EQ(Boolean("SystemData.Hotbar[1].Locked"), "false");
    EXPECT_EQ(Numbers("SystemData.Hotbar.HotbarIds"), std::vector<double>{1});
    EXPECT_EQ(hotbars->GetStaticPage(), 4) << "the page survives";
}

TEST_F(HotbarSystemTest, SavedExampleLoadsAndSavesBackUnchanged)
{
    const std::string saved = "<Hotbars><Hotbar id=\"1\" locked=\"false\"><HotbarItems>"
                              "<HotbarItem itemIndex=\"3\"><UserAction type=\"CastSpell\" id=\"4\" "
                              "iconId=\"4\" targetType=\"Self\" /></HotbarItem></HotbarItems>"
                              "<Keybindings><Keybinding slot=\"1\" key=\"F1\" /></Keybindings>"
                              "</Hotbar></Hotbars>";
    LoadText(saved);
    ASSERT_NE(hotbars->GetItem(1, 3), nullptr);
    EXPECT_EQ(hotbars->GetItem(1, 3)->GetId(), 4u);
    EXPECT_EQ(Wide("SystemData.Hotbar[1].Bindings[1]"), "F1");
    EXPECT_EQ(Saved(), saved);
}

TEST_F(HotbarSystemTest, LoadSkipsWhatItCannotReadAndKeepsTheRest)
{
    LoadText("<Hotbars>"
             "<Hotbar id=\"5x\"><HotbarItems><HotbarItem itemIndex=\"1\"><UserAction type=\"CastSpell\" "
             "id=\"1\"/></HotbarItem></HotbarItems></Hotbar>"
             "<Hotbar id=\"\"/>"
             "<Hotbar locked=\"true\"/>"
             "<Hotbar id=\"2\" locked=\"YES\"><HotbarItems>"
             "<HotbarItem itemIndex=\"03\"><UserAction type=\"CastSpell\" id=\"7\"/></HotbarItem>"
             "<HotbarItem itemIndex=\"4x\"><UserAction type=\"CastSpell\" id=\"8\"/></HotbarItem>"
             "<HotbarItem><UserAction type=\"CastSpell\" id=\"9\"/></HotbarItem>"
             "<HotbarItem itemIndex=\"5\"><UserAction type=\"NoSuchType\" id=\"9\"/></HotbarItem>"
             "<HotbarItem itemIndex=\"6\"/>"
             "</HotbarItems><Keybindings>"
             "<Keybinding slot=\"2junk\" key=\"K30+F3\"/><Keybinding key=\"F4\"/><Keybinding slot=\"7\"/>"
             "</Keybindings></Hotbar>"
             "<Hotbar id=\"3\" locked=\"maybe\"/>"
             "</Hotbars>");
    EXPECT_EQ(Numbers("SystemData.Hotbar.HotbarIds"), (std::vector<double>{2, 3}));
    ASSERT_NE(hotbars->GetItem(2, 3), nullptr);
    EXPECT_EQ(hotbars->GetItem(2, 3)->GetId(), 7u);
    EXPECT_EQ(hotbars->GetHotbars().at(2).size(), 1u);
    EXPECT_EQ(Boolean("SystemData.Hotbar[2].Locked"), "true");
    EXPECT_EQ(Boolean("SystemData.Hotbar[3].Locked"), "false");

    const std::map<uint32_t, qm_hotbar::HotbarKeyBinding> bound = {
        {2, Keys({30, 0x3D})}, {0, Keys({0x3E})}, {7, Keys({})}};
    EXPECT_EQ(hotbars->GetBindings().at(2), bound);
    EXPECT_EQ(Wide("SystemData.Hotbar[2].Bindings[2]"), "K30+F3");
    EXPECT_EQ(Wide("SystemData.Hotbar[2].BindingDisplayStrings[2]"), "F3");
}

TEST_F(HotbarSystemTest, SaveWritesScriptTextsOfSlotsOneToTwelve)
{
    hotbars->RegisterHandlers();
    hotbars->SetItem(7, 2, Action(qm_actions::kTypeSpell, 11)); // never registered
    hotbars->SetBinding(Keys({0x20}), 1, 13);
    hotbars->SetBinding(Keys({0x21}), 1, 5);
    // The scripts keep the texts; each character is saved as its low byte.
    ScriptVarSetWString(Path("SystemData.Hotbar[1].Bindings[3]"), u"K30+\u0165");
    ScriptVarSetWString(Path("SystemData.Hotbar[1].Bindings[13]"), u"K32");
    ASSERT_EQ(Run("SystemData.Hotbar[1].Locked = true"), "ok");
    EXPECT_EQ(Saved(), "<Hotbars><Hotbar id=\"1\" locked=\"true\"><HotbarItems /><Keybindings>"
                       "<Keybinding slot=\"3\" key=\"K30+e\" /></Keybindings></Hotbar>"
                       "<Hotbar id=\"7\" locked=\"false\"><HotbarItems><HotbarItem itemIndex=\"2\">"
                       "<UserAction type=\"CastSpell\" id=\"11\" iconId=\"0\" />"
                       "</HotbarItem></HotbarItems><Keybindings /></Hotbar></Hotbars>");
}

TEST_F(HotbarSystemTest, UserActionLookUpFindsHotbarItems)
{
    auto action = Action();
    hotbars->SetItem(4, 2, action);
    qm_hotbar::HotbarUserActionItems items;
    ScopedService<qm_actions::IUserActionHotbarItems> plugged{&items};
    EXPECT_EQ(qm_actions::FindUserAction(4, 2, 0), action);
    EXPECT_EQ(qm_actions::FindUserAction(4, 3, 0), nullptr);
    qm_hotbar::DestroyHotbarSystem();
    EXPECT_EQ(qm_actions::FindUserAction(4, 2, 0), nullptr);
}

// A received 0xBF with its read position behind the sub-command.
QMNetMessageReceivePtr HotbarCommand(uint16_t subCommand, const Bytes& payload)
{
    Bytes bytes{0xBF, 0, static_cast<uint8_t>(5 + payload.size()), static_cast<uint8_t>(subCommand >> 8),
                static_cast<uint8_t>(subCommand)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return std::make_shared<QMNetMessageReceive>(MakeBuffer(bytes), 5, 0xBF);
}

TEST_F(HotbarSystemTest, HighlightSpellIconWritesItsInputAndQueuesItsEvent)
{
    struct Case
    {
        const char* name;
        Bytes payload;
        const char* base;
        const char* spell;
        const char* enabled;
        uint32_t event;
    };
    const Case cases[] = {
        {"flag 2", {0x01, 0x02, 0x02}, "HighlightSpellIconInput", "258", "2", 0x10037},
        {"flag 0", {0x00, 0x05, 0x00}, "UnhighlightSpellIconInput", "5", "0", 0x10038},
        {"no flag byte", {0x00, 0x06}, "UnhighlightSpellIconInput", "6", "0", 0x10038},
        {"one byte", {0x07}, "UnhighlightSpellIconInput", "1792", "0", 0x10038},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        neighbours.events.clear();
        hotbars->OnHighlightSpellIcon(HotbarCommand(0x25, c.payload));
        const std::string base = std::string("SystemData.HotbarSystem.") + c.base;
        EXPECT_EQ(Number(base + ".highlightSpellID"), c.spell);
        EXPECT_EQ(Number(base + ".highlightSpellEnabled"), c.enabled);
        EXPECT_EQ(neighbours.events, std::vector<uint32_t>{c.event});
    }
}

TEST_F(HotbarSystemTest, BandageDelayOnlyForKindOneAndBandages)
{
    struct Case
    {
        const char* name;
        Bytes payload;
        const char* time;
    };
    const Case cases[] = {
        {"first bandage", {0, 1, 0, 0, 0x0E, 0x21, 0, 0, 0x01, 0x2C}, "300"},
        {"second bandage", {0, 1, 0, 0, 0x0E, 0xE9, 0, 1, 0, 0}, "65536"},
        {"kind 2", {0, 2, 0, 0, 0x0E, 0x21, 0, 0, 0, 9}, "(none)"},
        {"another item", {0, 1, 0, 0, 0x0E, 0x22, 0, 0, 0, 9}, "(none)"},
        {"time cut short", {0, 1, 0, 0, 0x0E, 0x21, 0x01}, "16777216"},
        {"empty", {}, "(none)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LuaVariablePath path = Path("SystemData.Hotbar.BandageDelay");
        ScriptVarRemove(path);
        neighbours.events.clear();
        hotbars->OnBandageDelay(HotbarCommand(0x31, c.payload));
        EXPECT_EQ(Number("SystemData.Hotbar.BandageDelay.time"), c.time);
        const bool acted = std::string(c.time) != "(none)";
        EXPECT_EQ(neighbours.events, acted ? std::vector<uint32_t>{0x30015} : std::vector<uint32_t>{});
    }
}
// What the hotbar window reads: plain Lua values under SystemData, as the setters publish them.
TEST_F(HotbarSystemTest, TheScriptsReadTheHotbarsUnderSystemData)
{
    StartWithoutSettings();
    hotbars->OnHighlightSpellIcon(HotbarCommand(0x25, {0x00, 0x02, 0x01}));
    hotbars->OnBandageDelay(HotbarCommand(0x31, {0, 1, 0, 0, 0x0E, 0x21, 0, 0, 0, 12}));
    const std::pair<const char*, const char*> reads[] = {
        {"SystemData.Hotbar.TargetType.TARGETTYPE_SELF", "3"},
        {"SystemData.Hotbar.HotbarIds[1]", "1"},
        {"#SystemData.Hotbar.HotbarIds", "1"},
        {"type(SystemData.Hotbar[1].Locked)", "boolean"},
        {"wstring.len(SystemData.Hotbar[1].BindingDisplayStrings[12])", "3"},
        {"SystemData.HotbarSystem.HighlightSpellIconInput.highlightSpellID", "2"},
        {"SystemData.HotbarSystem.HighlightSpellIconInput.highlightSpellEnabled", "1"},
        {"SystemData.Hotbar.BandageDelay.time", "12"},
    };
    for (const auto& [expression, value] : reads)
        EXPECT_EQ(Run(std::string("error(tostring(") + expression + "), 0)"), value) << expression;
}

// The test shard's notices, as framed on the wire, read by the handlers of their sub-commands.
TEST_F(HotbarSystemTest, TheShardsNoticesReachTheScripts)
{
    hotbars->RegisterHandlers();
    const auto received = [](const MessageBytes& message)
    { return std::make_shared<QMNetMessageReceive>(MakeBuffer(message), 5, message[0]); };
    hotbars->OnHighlightSpellIcon(received(BuildHighlightSpellIconMessage(1, 1)));
    hotbars->OnBandageDelay(received(BuildBandageDelayMessage(1, kShardBandageGraphic, 10)));
    hotbars->OnHighlightSpellIcon(received(BuildHighlightSpellIconMessage(1, 0)));
    EXPECT_EQ(Number("SystemData.HotbarSystem.HighlightSpellIconInput.highlightSpellID"), "1");
    EXPECT_EQ(Number("SystemData.HotbarSystem.UnhighlightSpellIconInput.highlightSpellID"), "1");
    EXPECT_EQ(Number("SystemData.Hotbar.BandageDelay.time"), "10");
    EXPECT_EQ(neighbours.events, (std::vector<uint32_t>{0x10037, 0x30015, 0x10038}));
}
} // namespace
