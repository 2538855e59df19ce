// The default interface's hotbar window against the test shard: its slots show the actions and
// keys of the character's hotbar, a key or a click runs a slot, a right click empties it, a slot
// whose action the targeting mode rules out is dimmed, and the character's file keeps the rest.
#include "DefaultInterfaceFixture.h"

#include "app/settings/CharacterSettingsFile.h"
#include "game_ui/hotbar/HotbarSystem.h"
#include "ui/widgets/ActionButtonGroup.h"
#include "ui/widgets/CooldownDisplay.h"

#include <tinyxml.h>

#include <map>

namespace defaultui
{
namespace
{
using Bytes = std::vector<uint8_t>;

// Game key codes of F1, F2 and F4.
constexpr uint8_t kKeyF1 = 0x3B;
constexpr uint8_t kKeyF2 = 0x3C;

// Herbcraft on F1, the spell Mend on F2 and an attack on the current target on F4, which the
// old targeting mode (on in these options) cannot run.
constexpr const char* kSavedHotbar = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<CharacterSettings>
  <Version Value="1.3"/>
  <Options><LegacyTargeting enabled="true"/></Options>
  <Interface>
    <Hotbars>
      <Hotbar id="1" locked="false">
        <HotbarItems>
          <HotbarItem itemIndex="1"><UserAction type="UseSkill" id="1" iconId="5001"/></HotbarItem>
          <HotbarItem itemIndex="2"><UserAction type="CastSpell" id="1" iconId="100"/></HotbarItem>
          <HotbarItem itemIndex="4"><UserAction type="AttackCurrentTarget" id="0" iconId="0"/></HotbarItem>
        </HotbarItems>
        <Keybindings>
          <Keybinding slot="1" key="F1"/>
          <Keybinding slot="2" key="F2"/>
          <Keybinding slot="4" key="F4"/>
        </Keybindings>
      </Hotbar>
    </Hotbars>
  </Interface>
</CharacterSettings>
)";

size_t SpellRequests(const TestShard& shard)
{
    size_t count = 0;
    for (const Bytes& message : SentGameMessages(shard, 0xBF))
    {
        if (message.size() >= 5 && ((message[3] << 8) | message[4]) == 0x1C)
            ++count;
    }
    return count;
}

// The saved hotbar 1: its items as "slot:type" and its keys as "slot:key".
struct SavedHotbar
{
    std::vector<std::string> items;
    std::vector<std::string> keys;
};

bool ReadSavedHotbar(const std::string& path, SavedHotbar& saved)
{
    TiXmlDocument document;
    if (!document.LoadFile(path.c_str()))
        return false;
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* interface = root != nullptr ? root->FirstChildElement("Interface") : nullptr;
    const TiXmlElement* hotbars = interface != nullptr ? interface->FirstChildElement("Hotbars") : nullptr;
    const TiXmlElement* hotbar = hotbars != nullptr ? hotbars->FirstChildElement("Hotbar") : nullptr;
    if (hotbar == nullptr || hotbar->Attribute("id") == nullptr ||
        std::string(hotbar->Attribute("id")) != "1")
        return false;
    if (const TiXmlElement* items = hotbar->FirstChildElement("HotbarItems"))
    {
        for (const TiXmlElement* item = items->FirstChildElement("HotbarItem"); item != nullptr;
             item = item->NextSiblingElement("HotbarItem"))
        {
            const TiXmlElement* action = item->FirstChildElement("UserAction");
            const char* type = action != nullptr ? action->Attribute("type") : nullptr;
            saved.items.push_back(
                std::string(item->Attribute("itemIndex") ? item->Attribute("itemIndex") : "?") + ":" +
                (type != nullptr ? type : "?"));
        }
    }
    if (const TiXmlElement* keys = hotbar->FirstChildElement("Keybindings"))
    {
        for (const TiXmlElement* key = keys->FirstChildElement("Keybinding"); key != nullptr;
             key = key->NextSiblingElement("Keybinding"))
        {
            saved.keys.push_back(std::string(key->Attribute("slot") ? key->Attribute("slot") : "?") + ":" +
                                 (key->Attribute("key") ? key->Attribute("key") : "?"));
        }
    }
    return true;
}

// The server's spell-icon notice (0xBF 0x25) and bandage delay (0xBF 0x31).
Bytes HighlightSpellNotice(uint16_t spell, uint8_t flag)
{
    return {0xBF, 0x00, 0x08, 0x00, 0x25, static_cast<uint8_t>(spell >> 8), static_cast<uint8_t>(spell),
            flag};
}

Bytes BandageDelayNotice(uint16_t kind, uint32_t type, uint32_t seconds)
{
    Bytes message{0xBF, 0x00, 0x0F, 0x00, 0x31, static_cast<uint8_t>(kind >> 8), static_cast<uint8_t>(kind)};
    for (const uint32_t value : {type, seconds})
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            message.push_back(static_cast<uint8_t>(value >> shift));
    }
    return message;
}

class DefaultInterfaceHotbarTest : public DefaultInterfaceTest
{
protected:
    static CorvUi::ActionButtonGroup* HotbarGroup() { return CorvUi::AsActionButtonGroup(Find("Hotbar1")); }

    static int HotbarIcon(int32_t slot)
    {
        const CorvUi::ActionButtonGroup* group = HotbarGroup();
        return group != nullptr ? group->GetIcon(slot) : -1;
    }

    // Remaining and total seconds of a slot's cooldown part, "none" without one.
    static std::string HotbarCooldown(int slot)
    {
        const auto* cooldown = dynamic_cast<const CorvUi::CooldownDisplay*>(
            Find("Hotbar1Button" + std::to_string(slot) + "Cooldown"));
        if (cooldown == nullptr)
            return "none";
        return std::to_string(cooldown->GetRemaining() > 0.0f) + " " + std::to_string(cooldown->GetTotal());
    }

    // Which of slots 1 to 4 show their outline, as "0100".
    static std::string OutlinedSlots()
    {
        std::string shown;
        for (int slot = 1; slot <= 4; ++slot)
            shown += Showing("Hotbar1Button" + std::to_string(slot) + "Highlight") ? "1" : "0";
        return shown;
    }

    static bool HotbarSlotFilled(uint32_t slot)
    {
        const qm_hotbar::HotbarSystem* system = qm_hotbar::GetHotbarSystem();
        return system != nullptr && system->GetItem(1, slot) != nullptr;
    }

    // A right click where the pointer is.
    static void HotbarRightClick(const std::string& name)
    {
        const CorvUi::UiRect rect = Find(name)->GetScreenRect();
        const int x = static_cast<int>((rect.left + rect.right) / 2.0f);
        const int y = static_cast<int>((rect.top + rect.bottom) / 2.0f);
        SDL_WarpMouseInWindow(SDL_GetWindowFromID(GetMainWindow()), x, y);
        for (const bool down : {true, false})
        {
            SDL_Event event{};
            event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.windowID = GetMainWindow();
            event.button.button = SDL_BUTTON_RIGHT;
            event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = x;
            event.button.y = y;
            SDL_PushEvent(&event);
        }
    }
};

TEST_F(DefaultInterfaceHotbarTest,
       TheHotbarWindowShowsTheSavedSlotsRunsThemByKeyAndClickAndEmptiesOneByRightClick)
{
    StartShard();
    std::string settingsPath;
    std::map<std::string, std::string> seen;
    qm::test::Image frame;
    bool framed = false;
    CorvUi::UiRect shown;
    std::vector<Step> steps = LogInSteps("tester", "secret");
    // The character's file is written before the login reads it.
    steps.front().act = [&settingsPath, act = steps.front().act]
    {
        settingsPath = GetCharacterSettingsPath("tester", "Loopback", "Tester");
        ASSERT_FALSE(settingsPath.empty());
        std::filesystem::create_directories(std::filesystem::path(settingsPath).parent_path());
        std::ofstream(settingsPath) << kSavedHotbar;
        act();
    };
    steps = Join(steps, EnterWorldSteps());
    steps.push_back(
        {"the hotbar with its saved slots",
         [] { return Showing("Hotbar1Button12") && HotbarIcon(1) == 5001 && HotbarIcon(2) == 100; },
         [&]
         {
             seen["keys"] = "";
             for (int slot = 1; slot <= 4; ++slot)
             {
                 const std::u16string text = LabelText("Hotbar1Button" + std::to_string(slot) + "Text");
                 seen["keys"] += std::string(text.begin(), text.end()) + ";";
             }
             framed = ReadFrame(frame);
             shown = Find("Hotbar1")->GetScreenRect();
             seen["disabled"] = "";
             for (int slot = 1; slot <= 4; ++slot)
                 seen["disabled"] += Showing("Hotbar1Button" + std::to_string(slot) + "Disabled") ? "1" : "0";
             Key(kKeyF1);
         }});
    steps.push_back({"F1's skill request at the shard",
                     [this] { return shard->CountMessages(true, 0x12) >= 1; },
                     [] { Click("Hotbar1Button1"); }});
    steps.push_back({"the click's skill request at the shard",
                     [this] { return shard->CountMessages(true, 0x12) >= 2; }, [] { Key(kKeyF2); }});
    steps.push_back({"F2's spell request at the shard", [this] { return SpellRequests(*shard) >= 1; },
                     [] { HotbarRightClick("Hotbar1Button2"); }});
    // F2 on the emptied slot sends nothing; F1 after it shows the keys were handled.
    steps.push_back({"slot 2 emptied", [] { return !HotbarSlotFilled(2) && HotbarIcon(2) == 0; },
                     []
                     {
                         Key(kKeyF2);
                         Key(kKeyF1);
                     }});
    steps.push_back({"the last skill request at the shard",
                     [this] { return shard->CountMessages(true, 0x12) >= 3; }, nullptr});
    EXPECT_TRUE(RunClient(steps, 60)) << "stopped before " << missing;

    EXPECT_EQ(seen["keys"], "F1;F2;;F4;") << "each slot shows its key's short text";
    EXPECT_EQ(seen["disabled"], "0001") << "only the attack is ruled out by the old targeting";
    ASSERT_TRUE(framed);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/app/interface/golden"), "hotbar_slots",
                                        CropTo(frame, shown)));
    const Bytes skill{0x12, 0x00, 0x08, 0x24, '1', ' ', '0', 0x00};
    EXPECT_EQ(SentGameMessages(*shard, 0x12), (std::vector<Bytes>{skill, skill, skill}));
    EXPECT_EQ(SpellRequests(*shard), 1u) << "the emptied slot cast nothing";

    SavedHotbar saved;
    ASSERT_TRUE(ReadSavedHotbar(settingsPath, saved)) << settingsPath;
    EXPECT_EQ(saved.items, (std::vector<std::string>{"1:UseSkill", "4:AttackCurrentTarget"}));
    EXPECT_EQ(saved.keys, (std::vector<std::string>{"1:F1", "2:F2", "4:F4"}));
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

TEST_F(DefaultInterfaceHotbarTest, ANewCharactersHotbarTakesTheServersSpellOutlineAndBandageDelay)
{
    StartShard();
    std::string settingsPath;
    std::map<std::string, std::string> seen;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the hotbar with the default keys",
                     [] { return Showing("Hotbar1Button12") && LabelText("Hotbar1Button1Text") == u"F1"; },
                     [&]
                     {
                         settingsPath = GetCharacterSettingsPath("tester", "Loopback", "Tester");
                         const std::u16string last = LabelText("Hotbar1Button12Text");
                         seen["last key"] = std::string(last.begin(), last.end());
                         // Mend on slot 2 with its icon, a bandage on slot 3.
                         ASSERT_TRUE(RunInterfaceScript("HotbarCreateNewAction(1, 1, 100, 1, 2)\n"
                                                        "HotbarCreateNewItem(1, 3, 102, 0, 0, 0)"));
                     }});
    steps.push_back({"the new slots shown", [] { return HotbarIcon(2) == 100; },
                     [this]
                     {
                         Key(kKeyF2);
                         // Another kind of delay than a bandage's starts nothing; the outline
                         // that follows it shows it was handled.
                         shard->SendToClients(BandageDelayNotice(2, 0x0E21, 9));
                         shard->SendToClients(HighlightSpellNotice(1, 1));
                     }});
    steps.push_back({"F2's spell request and the outline",
                     [this] { return SpellRequests(*shard) >= 1 && OutlinedSlots() != "0000"; },
                     [&]
                     {
                         seen["outlined"] = OutlinedSlots();
                         seen["before the delay"] = HotbarCooldown(3);
                         shard->SendToClients(BandageDelayNotice(1, 0x0E21, 6));
                     }});
    steps.push_back({"the bandage's cooldown", [] { return HotbarCooldown(3) != "0 0.000000"; },
                     [&]
                     {
                         seen["cooldowns"] =
                             HotbarCooldown(1) + ", " + HotbarCooldown(2) + ", " + HotbarCooldown(3);
                         shard->SendToClients(HighlightSpellNotice(1, 0));
                     }});
    steps.push_back({"the outline gone", [] { return OutlinedSlots() == "0000"; }, nullptr});
    EXPECT_TRUE(RunClient(steps, 60)) << "stopped before " << missing;

    EXPECT_EQ(seen["last key"], "F12") << "a new character's slots take F1 to F12";
    EXPECT_EQ(seen["outlined"], "0100") << "only the slot holding spell 1";
    EXPECT_EQ(seen["before the delay"], "0 0.000000");
    EXPECT_EQ(seen["cooldowns"], "0 0.000000, 0 0.000000, 1 6.000000") << "only the bandage's slot, for 6 s";
    EXPECT_EQ(SpellRequests(*shard), 1u);

    SavedHotbar saved;
    ASSERT_TRUE(ReadSavedHotbar(settingsPath, saved)) << settingsPath;
    EXPECT_EQ(saved.items, (std::vector<std::string>{"2:CastSpell", "3:BandageSelf"}));
    std::vector<std::string> keys;
    for (int slot = 1; slot <= 12; ++slot)
        keys.push_back(std::to_string(slot) + ":F" + std::to_string(slot));
    EXPECT_EQ(saved.keys, keys);
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
