// The default interface's hotbar window against the test shard: its slots show the actions and
// keys of the character's hotbar, a key or a click runs a slot, a right click empties it, a
// dragged skill, spell or slot lands where it is let go or clicked down, a slot whose action the
// targeting mode rules out is dimmed, the shard's notices outline a spell's slots and start a
// bandage's cooldown, and the character's file keeps the slots and keys.
#include "DefaultInterfaceFixture.h"

#include "app/settings/CharacterSettingsFile.h"
#include "game_ui/hotbar/HotbarSystem.h"
#include "game_ui/items/DragSlot.h"
#include "tools/shardlib/HotbarMessageBuilders.h"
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

    static void PointAt(const std::string& name)
    {
        const CorvUi::UiRect rect = Find(name)->GetScreenRect();
        MoveMouse(static_cast<int>((rect.left + rect.right) / 2.0f),
                  static_cast<int>((rect.top + rect.bottom) / 2.0f));
    }

    static bool DraggingAction()
    {
        const qm_items::DragSlot* slot = qm_items::GetDragSlot();
        return slot != nullptr && slot->GetState() == qm_items::kDragAction;
    }

    // Presses the window, moves the pointer onto the target, and once the press became a drag
    // releases it there.
    static std::vector<Step> DragSteps(const std::string& from, const std::string& to)
    {
        return {
            {"the pointer on " + from, [] { return true; }, [from] { PointAt(from); }},
            {from + " pressed", [] { return true; }, [] { MouseButton(true, SDL_BUTTON_LEFT); }},
            {"the pointer on " + to, [] { return true; }, [to] { PointAt(to); }},
            {"a drag from " + from, [] { return DraggingAction(); },
             [] { MouseButton(false, SDL_BUTTON_LEFT); }},
        };
    }

    // No picture follows a drag in the default interface: the drag slot reports its missing
    // template once per drag.
    std::vector<std::string> ErrorsBesideTheDragPicture() const
    {
        std::vector<std::string> errors = UiLogErrors();
        std::erase_if(
            errors,
            [](const std::string& line)
            {
                return line.find("Unable to create window: DragWindow, from template DragWindowTemplate") !=
                       std::string::npos;
            });
        return errors;
    }
};

TEST_F(DefaultInterfaceHotbarTest, TheSavedSlotsShowRunByKeyAndClickAndAreEmptiedByRightClickAndMovedByDrag)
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
                     [] { Click("Hotbar1Button2", SDL_BUTTON_RIGHT); }});
    // F2 on the emptied slot sends nothing; F1 after it shows the keys were handled.
    steps.push_back({"slot 2 emptied", [] { return !HotbarSlotFilled(2) && HotbarIcon(2) == 0; },
                     []
                     {
                         Key(kKeyF2);
                         Key(kKeyF1);
                     }});
    steps.push_back({"the last skill request at the shard",
                     [this] { return shard->CountMessages(true, 0x12) >= 3; }, nullptr});
    // The attack dragged from slot 4 to slot 6 takes its shade along.
    steps = Join(steps, DragSteps("Hotbar1Button4", "Hotbar1Button6"));
    steps.push_back({"the attack on slot 6",
                     [] { return !DraggingAction() && HotbarSlotFilled(6) && !HotbarSlotFilled(4); },
                     [&seen]
                     {
                         seen["disabled after the drag"] =
                             std::string(Showing("Hotbar1Button4Disabled") ? "1" : "0") +
                             (Showing("Hotbar1Button6Disabled") ? "1" : "0");
                     }});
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
    EXPECT_EQ(seen["disabled after the drag"], "01");
    EXPECT_EQ(saved.items, (std::vector<std::string>{"1:UseSkill", "6:AttackCurrentTarget"}));
    EXPECT_EQ(saved.keys, (std::vector<std::string>{"1:F1", "2:F2", "4:F4"}));
    EXPECT_EQ(ErrorsBesideTheDragPicture(), std::vector<std::string>{});
}

TEST_F(DefaultInterfaceHotbarTest,
       ANewCharacterDragsASkillAndASpellOntoTheHotbarWhereTheServersNoticesReachThem)
{
    StartShard();
    std::string settingsPath;
    std::map<std::string, std::string> seen;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the hotbar with the default keys and the menu bar",
                     []
                     {
                         return Showing("Hotbar1Button12") && LabelText("Hotbar1Button1Text") == u"F1" &&
                                Showing("MenuBarSkills");
                     },
                     [&]
                     {
                         settingsPath = GetCharacterSettingsPath("tester", "Loopback", "Tester");
                         const std::u16string last = LabelText("Hotbar1Button12Text");
                         seen["last key"] = std::string(last.begin(), last.end());
                         Click("MenuBarSkills");
                     }});
    steps.push_back(
        {"the skills", [] { return LabelText("SkillsWindowRow1Name") == u"Herbcraft"; }, nullptr});
    steps = Join(steps, DragSteps("SkillsWindowRow1", "Hotbar1Button1"));
    steps.push_back({"Herbcraft on slot 1", [] { return !DraggingAction() && HotbarIcon(1) == 5001; },
                     [] { Key(kKeyF1); }});
    steps.push_back({"F1's skill request at the shard",
                     [this] { return shard->CountMessages(true, 0x12) >= 1; },
                     [] { Click("Hotbar1Button1"); }});
    steps.push_back({"the click's skill request at the shard",
                     [this] { return shard->CountMessages(true, 0x12) >= 2; },
                     [] { Click("SkillsWindowClose"); }});
    steps.push_back(
        {"the skills closed", [] { return !Showing("SkillsWindow"); }, [] { Click("MenuBarSpells"); }});
    steps.push_back({"the spells", [] { return LabelText("SpellsWindowRow1Name") == u"Mend"; }, nullptr});
    // Mend is picked up and let go over its own window, then put down by a click on slot 2.
    steps = Join(steps, DragSteps("SpellsWindowRow1", "SpellsWindowRow3"));
    steps.push_back({"Mend carried", [] { return DraggingAction(); }, [] { Click("Hotbar1Button2"); }});
    steps.push_back({"Mend on slot 2", [] { return !DraggingAction() && HotbarIcon(2) == 100; },
                     [this]
                     {
                         Key(kKeyF2);
                         // Another kind of delay than a bandage's starts nothing; the outline
                         // that follows it shows it was handled.
                         shard->SendToClients(BuildBandageDelayMessage(2, kShardBandageGraphic, 9));
                         shard->SendToClients(BuildHighlightSpellIconMessage(1, 1));
                     }});
    steps.push_back({"F2's spell request and the outline",
                     [this] { return SpellRequests(*shard) >= 1 && OutlinedSlots() != "0000"; },
                     [&seen]
                     {
                         seen["outlined"] = OutlinedSlots();
                         ASSERT_TRUE(RunInterfaceScript("HotbarCreateNewItem(1, 3, 102, 0, 0, 0)"));
                     }});
    steps.push_back({"the bandage on slot 3", [] { return HotbarSlotFilled(3); },
                     [&seen, this]
                     {
                         seen["before the delay"] = HotbarCooldown(3);
                         shard->SendToClients(BuildBandageDelayMessage(1, kShardBandageGraphic, 6));
                     }});
    steps.push_back({"the bandage's cooldown", [] { return HotbarCooldown(3) != "0 0.000000"; },
                     [&seen, this]
                     {
                         seen["cooldowns"] =
                             HotbarCooldown(1) + ", " + HotbarCooldown(2) + ", " + HotbarCooldown(3);
                         shard->SendToClients(BuildHighlightSpellIconMessage(1, 0));
                     }});
    steps.push_back({"the outline gone", [] { return OutlinedSlots() == "0000"; }, nullptr});
    EXPECT_TRUE(RunClient(steps, 60)) << "stopped before " << missing;

    EXPECT_EQ(seen["last key"], "F12") << "a new character's slots take F1 to F12";
    const Bytes skill{0x12, 0x00, 0x08, 0x24, '1', ' ', '0', 0x00};
    EXPECT_EQ(SentGameMessages(*shard, 0x12), (std::vector<Bytes>{skill, skill}));
    EXPECT_EQ(SpellRequests(*shard), 1u);
    EXPECT_EQ(seen["outlined"], "0100") << "only the slot holding spell 1";
    EXPECT_EQ(seen["before the delay"], "0 0.000000");
    EXPECT_EQ(seen["cooldowns"], "0 0.000000, 0 0.000000, 1 6.000000") << "only the bandage's slot, for 6 s";

    SavedHotbar saved;
    ASSERT_TRUE(ReadSavedHotbar(settingsPath, saved)) << settingsPath;
    EXPECT_EQ(saved.items, (std::vector<std::string>{"1:UseSkill", "2:CastSpell", "3:BandageSelf"}));
    std::vector<std::string> keys;
    for (int slot = 1; slot <= 12; ++slot)
        keys.push_back(std::to_string(slot) + ":F" + std::to_string(slot));
    EXPECT_EQ(saved.keys, keys);
    EXPECT_EQ(ErrorsBesideTheDragPicture(), std::vector<std::string>{});
}

// A drag at hand speed: the moves and the release come in one frame, before the frame's own look
// at the pointer. The skill lands on the slot and is not used; F1 then uses it.
TEST_F(DefaultInterfaceHotbarTest, AQuickDragOfASkillFillsTheSlotWithoutUsingTheSkill)
{
    StartShard();
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the menu bar", [] { return Showing("Hotbar1Button12") && Showing("MenuBarSkills"); },
                     [] { Click("MenuBarSkills"); }});
    steps.push_back({"the skills", [] { return LabelText("SkillsWindowRow1Name") == u"Herbcraft"; },
                     [] { PointAt("SkillsWindowRow1"); }});
    steps.push_back({"Herbcraft pressed", [] { return true; }, [] { MouseButton(true, SDL_BUTTON_LEFT); }});
    steps.push_back({"six moves onto slot 1 and the release, at once", [] { return true; },
                     []
                     {
                         const CorvUi::UiRect from = Find("SkillsWindowRow1")->GetScreenRect();
                         const CorvUi::UiRect to = Find("Hotbar1Button1")->GetScreenRect();
                         const float fromX = (from.left + from.right) / 2.0f;
                         const float fromY = (from.top + from.bottom) / 2.0f;
                         const float toX = (to.left + to.right) / 2.0f;
                         const float toY = (to.top + to.bottom) / 2.0f;
                         for (int move = 1; move <= 6; ++move)
                         {
                             const float share = static_cast<float>(move) / 6.0f;
                             MoveMouse(static_cast<int>(fromX + (toX - fromX) * share),
                                       static_cast<int>(fromY + (toY - fromY) * share));
                         }
                         MouseButton(false, SDL_BUTTON_LEFT);
                     }});
    // The icon on the slot is drawn in the colours of the skills window's own.
    std::vector<uint8_t> onSlot;
    std::vector<uint8_t> inWindow;
    steps.push_back({"Herbcraft on slot 1", [] { return !DraggingAction() && HotbarIcon(1) == 5001; },
                     [&]
                     {
                         qm::test::Image frame;
                         ASSERT_TRUE(ReadFrame(frame));
                         const auto pixel = [&frame](const std::string& name)
                         {
                             const CorvUi::UiRect rect = Find(name)->GetScreenRect();
                             const uint8_t* at = frame.At(static_cast<uint32_t>(rect.left) + 4,
                                                          static_cast<uint32_t>(rect.top) + 4);
                             return std::vector<uint8_t>(at, at + 3);
                         };
                         onSlot = pixel("Hotbar1Button1Icon");
                         inWindow = pixel("SkillsWindowRow1Icon");
                         Key(kKeyF1);
                     }});
    steps.push_back({"F1's skill request at the shard",
                     [this] { return shard->CountMessages(true, 0x12) >= 1; }, nullptr});
    EXPECT_TRUE(RunClient(steps, 60)) << "stopped before " << missing;
    EXPECT_EQ(shard->CountMessages(true, 0x12), 1u) << "only F1 used the skill, not the drag";
    // The window draws the row a shade darker; swapped channels would differ by over 100.
    ASSERT_EQ(inWindow.size(), 3u);
    ASSERT_EQ(onSlot.size(), 3u);
    EXPECT_GT(std::abs(inWindow[0] - inWindow[2]), 60) << "a colour whose red and blue differ";
    for (size_t channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(onSlot[channel], inWindow[channel], 16) << channel;
    EXPECT_EQ(ErrorsBesideTheDragPicture(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
