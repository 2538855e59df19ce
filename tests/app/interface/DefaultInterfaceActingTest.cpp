// The default interface's skills and spells windows: opened from the menu bar, a click on a row
// uses the skill or casts the spell, pressing a row and moving the pointer drags it as a new
// action; a double click on an item in the world uses it. The shard receives the requests and
// the interface sees their use events.
#include "DefaultInterfaceFixture.h"

#include "game_ui/actions/QMUserAction.h"
#include "game_ui/actions/TargetingWorld.h"
#include "game_ui/interface/GameInterface.h"
#include "game_ui/items/DragSlot.h"
#include "render/world/QMWorldViewer.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/QMObjectManager.h"

#include <lua.hpp>

namespace defaultui
{
namespace
{
using Bytes = std::vector<uint8_t>;

// Records the three use events in the order the interface sees them, each with the request's
// value from GameData.UseRequests.
constexpr const char* kUseProbe = R"lua(
ActingProbe = { Seen = "" }
function ActingProbe.Note(kind, value)
    ActingProbe.Seen = ActingProbe.Seen .. kind .. " " .. tostring(value) .. ";"
end
function ActingProbe.OnSkill() ActingProbe.Note("skill", GameData.UseRequests.UseSkill) end
function ActingProbe.OnSpell() ActingProbe.Note("spell", GameData.UseRequests.UseSpellcast) end
function ActingProbe.OnItem() ActingProbe.Note("item", GameData.UseRequests.UseItem) end
WindowRegisterEventHandler("MenuBarWindow", SystemData.Events.SKILL_USE_REQUEST, "ActingProbe.OnSkill")
WindowRegisterEventHandler("MenuBarWindow", SystemData.Events.SPELL_USE_REQUEST, "ActingProbe.OnSpell")
WindowRegisterEventHandler("MenuBarWindow", SystemData.Events.ITEM_USE_REQUEST, "ActingProbe.OnItem")
)lua";

// The use requests the probe saw, as the probe's script wrote them.
bool ReadSeenUses(std::string& out)
{
    LuaScriptHost* host = GetScriptVarHost();
    if (host == nullptr)
        return false;
    lua_State* state = host->GetState();
    lua_getglobal(state, "ActingProbe");
    lua_getfield(state, -1, "Seen");
    const char* text = lua_tostring(state, -1);
    out = text != nullptr ? text : "";
    lua_pop(state, 2);
    return true;
}

std::string SeenUses()
{
    std::string seen;
    return ReadSeenUses(seen) ? seen : std::string("<no script host>");
}

// The action the drag slot carries, as "type id icon"; empty when it carries none.
std::string DraggedAction()
{
    const qm_items::DragSlot* slot = qm_items::GetDragSlot();
    if (slot == nullptr || slot->GetState() != qm_items::kDragAction || slot->GetRecord().action == nullptr)
        return std::string();
    const qm_actions::UserActionPtr& action = slot->GetRecord().action;
    return std::to_string(action->GetType()) + " " + std::to_string(action->GetId()) + " " +
           std::to_string(action->GetIconId());
}

// The window pixel the stack lies on: the middle of its picture's bounds, then points around it
// one frame each, until the world's pick under the pointer finds the stack first.
class StackFinder
{
public:
    bool Found() const
    {
        qm_actions::TargetingPick pick;
        GetService<qm_actions::ITargetingWorld>().GetPick(pick);
        for (const qm_actions::TargetingObject& object : pick.objects)
        {
            if (object.dynamic)
                return static_cast<uint32_t>(object.id) == scripted_world::kStack;
        }
        return false;
    }
    // The next candidate; false while the stack is not drawn.
    bool Next(int32_t& x, int32_t& y)
    {
        QMObjectManager* objects = GetObjectManager();
        const QMObjectPtr stack = objects != nullptr ? objects->FindObject(scripted_world::kStack) : nullptr;
        const auto graphics = stack != nullptr ? stack->GetComponent(kComponentGraphics) : nullptr;
        IQMObjectGraphics* picture = graphics != nullptr ? graphics->AsGraphics() : nullptr;
        const NiAVObject* node = picture != nullptr ? picture->GetAttachedPickNode() : nullptr;
        const QMWorldViewer* viewer = QMWorldViewer::GetInstance();
        if (node == nullptr || viewer == nullptr ||
            !viewer->WorldToScreen(node->GetWorldBound().GetCenter(), x, y))
            return false;
        // Rings of eight points 3 pixels apart around the middle.
        constexpr int kOffsets[8][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}};
        const int ring = m_tries / 8 + 1;
        const int* offset = kOffsets[m_tries % 8];
        m_tries = (m_tries + 1) % 48;
        x += offset[0] * ring * 3;
        y += offset[1] * ring * 3;
        return true;
    }

private:
    int m_tries = 0;
};

Bytes SentGeneral(const TestShard& shard, uint16_t subCommand)
{
    for (const Bytes& message : SentGameMessages(shard, 0xBF))
    {
        if (message.size() >= 5 && ((message[3] << 8) | message[4]) == subCommand)
            return message;
    }
    return {};
}

TEST_F(DefaultInterfaceTest, TheSkillsAndSpellsWindowsStartTheirActionsAndADoubleClickUsesAnItem)
{
    config.scriptedWorld = true;
    StartShard();
    // The skill icon is read before the spells window opens over it.
    qm::test::Image frames[2];
    bool read[2] = {false, false};
    CorvUi::UiRect icons[2];
    std::string textures[2];
    std::string skillDrag;
    std::string spellDrag;
    StackFinder stack;
    std::string seen;
    const auto pointAt = [](const std::string& name)
    {
        const CorvUi::UiRect rect = Find(name)->GetScreenRect();
        MoveMouse(static_cast<int>((rect.left + rect.right) / 2.0f),
                  static_cast<int>((rect.top + rect.bottom) / 2.0f));
    };
    const auto pointBy = [](int dx, int dy)
    { MoveMouse(static_cast<int>(Ui()->GetMouseX()) + dx, static_cast<int>(Ui()->GetMouseY()) + dy); };
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the menu bar", [] { return Showing("MenuBarSkills") && Showing("MenuBarSpells"); },
                     []
                     {
                         ASSERT_TRUE(RunInterfaceScript(kUseProbe));
                         Click("MenuBarSkills");
                     }});
    steps.push_back({"the skills with the shard's values",
                     []
                     {
                         return Showing("SkillsWindowRow1") &&
                                LabelText("SkillsWindowRow1Name") == u"Herbcraft" &&
                                LabelText("SkillsWindowRow1Value") == u"50.0" &&
                                LabelText("SkillsWindowRow58Name") == u"Wayfinding";
                     },
                     [&]
                     {
                         read[0] = ReadFrame(frames[0]);
                         icons[0] = Find("SkillsWindowRow1Icon")->GetScreenRect();
                         textures[0] = PictureTexture("SkillsWindowRow1Icon");
                         Click("SkillsWindowRow1");
                     }});
    steps.push_back({"the skill request at the shard",
                     [this] { return shard->CountMessages(true, 0x12) >= 1; },
                     [] { Click("MenuBarSpells"); }});
    steps.push_back({"the spells",
                     []
                     {
                         return Showing("SpellsWindowRow1") && LabelText("SpellsWindowRow1Name") == u"Mend" &&
                                LabelText("SpellsWindowRow3Name") == u"Beacon" &&
                                !Showing("SpellsWindowRow4");
                     },
                     [&]
                     {
                         read[1] = ReadFrame(frames[1]);
                         icons[1] = Find("SpellsWindowRow1Icon")->GetScreenRect();
                         textures[1] = PictureTexture("SpellsWindowRow1Icon");
                         Click("SpellsWindowRow1");
                     }});
    // Pressing a row and moving the pointer drags the row's action; a right click drops it.
    steps.push_back({"the spell request at the shard", [this] { return !SentGeneral(*shard, 0x1C).empty(); },
                     [pointAt] { pointAt("SpellsWindowRow2"); }});
    steps.push_back(
        {"the pointer on Strike", [] { return true; }, [] { MouseButton(true, SDL_BUTTON_LEFT); }});
    steps.push_back({"Strike pressed", [] { return true; }, [pointBy] { pointBy(0, 30); }});
    steps.push_back({"Strike dragged", [] { return !DraggedAction().empty(); },
                     [&]
                     {
                         spellDrag = DraggedAction();
                         MouseButton(false, SDL_BUTTON_LEFT);
                         MouseButton(true, SDL_BUTTON_RIGHT);
                         MouseButton(false, SDL_BUTTON_RIGHT);
                     }});
    steps.push_back({"the spell drag dropped", [] { return DraggedAction().empty(); },
                     [] { Click("SpellsWindowClose"); }});
    steps.push_back({"the spells window closed", [] { return !Showing("SpellsWindow"); },
                     [pointAt] { pointAt("SkillsWindowRow2"); }});
    steps.push_back(
        {"the pointer on Smithing", [] { return true; }, [] { MouseButton(true, SDL_BUTTON_LEFT); }});
    steps.push_back({"Smithing pressed", [] { return true; }, [pointBy] { pointBy(30, 0); }});
    steps.push_back({"Smithing dragged", [] { return !DraggedAction().empty(); },
                     [&]
                     {
                         skillDrag = DraggedAction();
                         MouseButton(false, SDL_BUTTON_LEFT);
                         MouseButton(true, SDL_BUTTON_RIGHT);
                         MouseButton(false, SDL_BUTTON_RIGHT);
                     }});
    steps.push_back({"the skill drag dropped", [] { return DraggedAction().empty(); },
                     [] { Click("SkillsWindowClose"); }});
    // The stack beside the player, found by the pointer; then two clicks on it.
    steps.push_back({"the stack under the pointer",
                     [&] { return !Showing("SkillsWindow") && !Showing("SpellsWindow") && stack.Found(); },
                     []
                     {
                         for (int click = 0; click < 2; ++click)
                         {
                             MouseButton(true, SDL_BUTTON_LEFT);
                             MouseButton(false, SDL_BUTTON_LEFT);
                         }
                     }});
    steps.push_back({"the use request at the shard", [this] { return shard->CountMessages(true, 0x06) >= 1; },
                     [&seen] { seen = SeenUses(); }});
    // Until the stack is found the pointer moves on each frame.
    steps[steps.size() - 2].ready = [&, ready = steps[steps.size() - 2].ready]
    {
        if (ready())
            return true;
        int32_t x = 0;
        int32_t y = 0;
        if (stack.Next(x, y))
            MoveMouse(x, y);
        return false;
    };
    EXPECT_TRUE(RunClient(steps, 60)) << "stopped before " << missing;

    EXPECT_EQ(SentGameMessages(*shard, 0x12),
              (std::vector<Bytes>{{0x12, 0x00, 0x08, 0x24, '1', ' ', '0', 0x00}}))
        << "the skill's table number and 0";
    EXPECT_EQ(SentGeneral(*shard, 0x1C), (Bytes{0xBF, 0x00, 0x09, 0x00, 0x1C, 0x00, 0x02, 0x00, 0x01}))
        << "a spell without a target and its request number";
    const uint32_t serial = scripted_world::kStack;
    EXPECT_EQ(
        SentGameMessages(*shard, 0x06),
        (std::vector<Bytes>{{0x06, static_cast<uint8_t>(serial >> 24), static_cast<uint8_t>(serial >> 16),
                             static_cast<uint8_t>(serial >> 8), static_cast<uint8_t>(serial)}}));
    EXPECT_EQ(seen, "skill 1;spell 1;item " + std::to_string(serial) + ";");
    EXPECT_EQ(spellDrag, "1 2 101") << "a new spell action: Strike with its icon";
    EXPECT_EQ(skillDrag, "4 2 5002") << "a new skill action: Smithing with its icon";

    // Each row shows the icon of its id from the interface's icon list.
    EXPECT_EQ(textures[0], "icon005001");
    EXPECT_EQ(textures[1], "icon000100");
    ASSERT_TRUE(read[0] && read[1]);
    // The icons' quads are placed by float arithmetic that the clang sanitizer build rounds a
    // sub-texel apart from gcc's; filtering the 32-texel pictures into 16 pixels then moves edge
    // pixels by a few levels.
    qm::test::GoldenOptions filtering;
    filtering.tolerance = 3;
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/app/interface/golden"), "skill_icon",
                                        CropTo(frames[0], icons[0]), filtering));
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/app/interface/golden"), "spell_icon",
                                        CropTo(frames[1], icons[1]), filtering));
    EXPECT_EQ(UiLogErrorsBesideTheDragPicture(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
