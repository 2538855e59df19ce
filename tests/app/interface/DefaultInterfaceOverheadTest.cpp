// What the default interface shows of other mobiles: against the shard's actions step their names
// over their heads, a friend taken by Ctrl+Tab with the name and health the shard
// answers to the status request, the request sent again when the shard sends the target again, and the speech
// of a mobile over its head; against the combat step the health bar over the attacked mobile.
#include "DefaultInterfaceFixture.h"

#include "engine/core/NiGeometryData.h"
#include "game_ui/actions/Targeting.h"
#include "render/components/QMHealthBarOverlayDisplay.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/WorldMessages.h"
#include "ui/widgets/StatusBar.h"
#include "world/objects/QMObjectManager.h"

#include <algorithm>
#include <cmath>

namespace defaultui
{
namespace
{
using namespace scripted_world;

constexpr uint8_t kKeyLeftControl = 29;

// The first friend of the target list, which the first cycling press sorted by distance.
uint64_t FirstFriendListed()
{
    for (const auto& [id, kind] : qm_actions::GetTargeting().GetTargetList())
    {
        if (kind == qm_actions::kListFriendly || kind == qm_actions::kListGroupMember ||
            kind == qm_actions::kListFollower)
            return id;
    }
    return 0;
}

// Ctrl held while Tab goes down and up.
void PressControlTab()
{
    for (const auto& [code, down] : {std::pair<uint8_t, bool>{kKeyLeftControl, true},
                                     {kKeyTab, true},
                                     {kKeyTab, false},
                                     {kKeyLeftControl, false}})
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = GetMainWindow();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = static_cast<SDL_Scancode>(plat::ScancodeFromKeyCode(code));
        event.key.keysym.mod = code == kKeyTab ? KMOD_LCTRL : KMOD_NONE;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
}

ScriptedMobileStatus StatusOf(uint32_t serial)
{
    for (const ScriptedMobileStatus& status : ScriptedMobileStatuses())
    {
        if (status.serial == serial)
            return status;
    }
    return {};
}

std::u16string Wide16(const char* text)
{
    const std::string narrow(text);
    return std::u16string(narrow.begin(), narrow.end());
}

// The client's status requests (0x34 type 4) for a serial.
size_t StatusRequestsFor(const TestShard& shard, uint32_t serial)
{
    size_t count = 0;
    for (const ShardRecord& record : shard.GetTranscript())
    {
        const std::vector<uint8_t>& b = record.bytes;
        if (record.game && b.size() == 10 && b[0] == 0x34 && b[5] == 4 &&
            (static_cast<uint32_t>(b[6]) << 24 | static_cast<uint32_t>(b[7]) << 16 |
             static_cast<uint32_t>(b[8]) << 8 | b[9]) == serial)
            ++count;
    }
    return count;
}

const CorvUi::StatusBar* HealthBar()
{
    CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get();
    return dynamic_cast<const CorvUi::StatusBar*>(
        ui != nullptr ? ui->FindWindow("CurrentTargetWindowHealthBar") : nullptr);
}

// The right end of the health bar drawn over a mobile's figure; false while it has none.
bool HealthBarOverMobile(uint32_t serial, float& right)
{
    QMObjectManager* objects = GetObjectManager();
    const QMObjectPtr mobile = objects != nullptr ? objects->FindObject(serial) : nullptr;
    const auto figure = mobile != nullptr ? std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(
                                                mobile->GetComponent(kComponentGraphics))
                                          : nullptr;
    NiNode* const sprite = figure != nullptr ? figure->GetSpriteNode() : nullptr;
    if (sprite == nullptr)
        return false;
    for (uint32_t i = 0; i < sprite->GetArrayCount(); ++i)
    {
        const auto* bar = dynamic_cast<const QMHealthBarOverlayDisplay*>(sprite->GetAt(i));
        if (bar != nullptr && bar->GetFill() != nullptr && bar->GetFill()->GetModelData() != nullptr)
        {
            right = bar->GetFill()->GetModelData()->GetVertices()[1].z;
            return true;
        }
    }
    return false;
}

std::string Numbered(const char* prefix, uint32_t serial)
{
    return prefix + std::to_string(static_cast<int32_t>(serial));
}

TEST_F(DefaultInterfaceTest, ControlTabShowsAFriendsNameAndHealthOverheadNamesAndSpeechShow)
{
    config.actionsStep = true;
    config.chatterSeconds = 1;
    StartShard();
    const ScriptedMobileStatus sitter = StatusOf(kSitter);
    const ScriptedMobileStatus walker = StatusOf(kWalker);
    ASSERT_NE(sitter.maxHits, 0);
    size_t asked = 0;
    uint64_t current = 0;
    uint64_t nearest = 0;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back(
        {"both names over their heads",
         [&]
         {
             return Showing(Numbered("OverheadTextWindow_", kSitter)) &&
                    LabelText(Numbered("OverheadTextWindow_", kSitter) + "Name") == Wide16(sitter.name) &&
                    Showing(Numbered("OverheadTextWindow_", kWalker)) &&
                    LabelText(Numbered("OverheadTextWindow_", kWalker) + "Name") == Wide16(walker.name);
         },
         [] { PressControlTab(); }});
    // The friend one Ctrl+Tab took, the first of the target list's friends, with the name and
    // health its status gives.
    ScriptedMobileStatus target;
    steps.push_back(
        {"a friend with its name and health in the current-target window",
         [&]
         {
             const CorvUi::StatusBar* bar = HealthBar();
             current = qm_actions::GetTargeting().GetCurrentTarget();
             nearest = FirstFriendListed();
             target = current == kSitter ? sitter : current == kWalker ? walker : ScriptedMobileStatus{};
             return target.serial != 0 && current == nearest && Showing("CurrentTargetWindowPlate") &&
                    LabelText("CurrentTargetWindowName") == Wide16(target.name) && bar != nullptr &&
                    bar->GetMaximumValue() == target.maxHits && bar->GetCurrentValue() == target.hits;
         },
         [&]
         {
             asked = StatusRequestsFor(*shard, target.serial);
             EXPECT_GE(asked, 1u) << "the window's registration asks";
             // The shard sends the target again where the client has it: the object manager asks
             // for the status of a listed mobile whose status a window shows.
             QMObjectManager* objects = GetObjectManager();
             const QMObjectPtr mobile = objects != nullptr ? objects->FindObject(target.serial) : nullptr;
             ASSERT_NE(mobile, nullptr);
             const QMCellPosition at = mobile->GetPosition();
             shard->SendToClients(BuildMobileMessage(WorldMobile{target.serial,
                                                                 kMobileBody,
                                                                 static_cast<uint16_t>(at.x),
                                                                 static_cast<uint16_t>(at.y),
                                                                 static_cast<int8_t>(at.z),
                                                                 4,
                                                                 0,
                                                                 0,
                                                                 1,
                                                                 {}}));
         }});
    steps.push_back({"the status asked again for the target sent again",
                     [&] { return StatusRequestsFor(*shard, target.serial) > asked; }, nullptr});
    std::u16string spoken;
    steps.push_back({"a line of speech over its speaker",
                     [&]
                     {
                         for (const uint32_t speaker : {kSitter, kWalker})
                         {
                             const std::string window = Numbered("OverheadChat_", speaker);
                             if (Showing(window))
                             {
                                 spoken = LabelText(window + "Text");
                                 return true;
                             }
                         }
                         return false;
                     },
                     nullptr});
    EXPECT_TRUE(RunClient(steps, 60))
        << "stopped before " << missing << " target " << current << " first friend " << nearest;
    const std::vector<ShardSpeech> lines = ChatterLines();
    EXPECT_TRUE(
        std::any_of(lines.begin(), lines.end(), [&](const ShardSpeech& line) { return line.text == spoken; }))
        << std::string(spoken.begin(), spoken.end());
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

TEST_F(DefaultInterfaceTest, TheAttackedMobileShowsTheHealthTheShardAnswersOverItsHead)
{
    config.combatStep = true;
    StartShard();
    const ScriptedMobileStatus foe = StatusOf(kCombatMobile);
    ASSERT_NE(foe.maxHits, 0);
    const float fraction = static_cast<float>(foe.hits) / static_cast<float>(foe.maxHits);
    float right = 0.0f;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the health bar over the attacked mobile, filled as its status gives",
                     [&]
                     {
                         return qm_actions::GetTargeting().GetAttackHighlight() == kCombatMobile &&
                                HealthBarOverMobile(kCombatMobile, right) &&
                                std::abs(right - (fraction * 1.2f - 0.6f)) < 1e-4f;
                     },
                     nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing << " (right end " << right << ")";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace
} // namespace defaultui
