// The test shard's scripted world: after the login confirm it sets the facet, places the player,
// shows mobiles with their equipment, items on the ground, a backpack with contents and a
// corpse, then moves and deletes some of them, and gives the player's status, skills and a
// tracking arrow; with the party step (ShardConfig::partyStep) it ends with a party and pets,
// with the combat step (ShardConfig::combatStep) with targeting and combat, with the gump step
// (ShardConfig::gumpStep) with server gumps, with the properties step (ShardConfig::propertiesStep)
// with the revisions of the scripted objects' property lists.
// Each step is a list of whole messages.
#pragma once

#include "tools/shardlib/SpeechMessageBuilders.h"
#include "tools/shardlib/WorldMessages.h"

#include <string>
#include <vector>

struct ShardConfig;

struct ScriptedWorldStep
{
    std::string name;
    std::vector<MessageBytes> messages;
};

// Serials and graphics of the scripted objects, for the tests that check them.
namespace scripted_world
{
// The demonstration world's ground height of a cell (tools/datalib lays its sectors so). Items lie
// on the ground of their cell: one placed lower is drawn under the terrain.
inline int8_t DemoGroundZ(uint16_t x, uint16_t y)
{
    return static_cast<int8_t>((x + y) % 5);
}

constexpr uint32_t kMobile = 0x00002000;
constexpr uint16_t kMobileBody = 0x190;
constexpr uint32_t kShirt = 0x40000001;
constexpr uint16_t kShirtGraphic = 0x1517;
constexpr uint8_t kShirtLayer = 5;
// The shirt is dyed in a hue of the demo data's hue list.
constexpr uint16_t kShirtHue = 0x21;
constexpr uint32_t kMount = 0x40000002;
constexpr uint16_t kMountGraphic = 16040;
constexpr uint32_t kGroundItem = 0x40000010;
constexpr uint16_t kGroundItemGraphic = 0x0EED;
constexpr uint32_t kStack = 0x40000011;
constexpr uint16_t kStackGraphic = 0x0EEF;
constexpr uint16_t kStackAmount = 5;
// The stack lies in a hue of the demo data's hue list.
constexpr uint16_t kStackHue = 0x21;
constexpr uint32_t kRecordItem = 0x40000012;
constexpr uint16_t kRecordItemGraphic = 0x0E76;
// The demo data's animated brazier.
constexpr uint32_t kAnimatedItem = 0x40000013;
constexpr uint16_t kAnimatedItemGraphic = 7100;
constexpr uint32_t kBackpack = 0x40000031;
constexpr uint16_t kBackpackGraphic = 0x0E75;
constexpr uint32_t kBackpackContent = 0x40000030;
// The shirt the player wears.
constexpr uint32_t kPlayerShirt = 0x40000034;
constexpr uint16_t kPlayerShirtHue = kShirtHue;
constexpr uint16_t kBackpackContentGraphic = 0x0F3F;
constexpr uint32_t kCorpse = 0x40000040;
constexpr uint16_t kCorpseBody = 0x190;
constexpr uint32_t kCorpseItem = 0x40000041;
constexpr uint16_t kPlayerHealth = 80;
constexpr uint16_t kPlayerStrength = 75;
constexpr uint32_t kPlayerGold = 1500;
constexpr uint16_t kSkillCount = 58;
constexpr uint16_t kSkillValue = 500;
// The party step: an invitation from the leader, the member list with the player second, chat
// from the leader and from a stranger, and the player's pets.
constexpr uint32_t kPartyLeader = 0x00002100;
constexpr uint32_t kPartyStranger = 0x00002200;
constexpr uint32_t kPet = 0x00002300;
constexpr uint32_t kPetListValue = 7;
// The combat step: a server target request answered by the client, a multi target request for
// the demo tent, an attack on a mobile placed beside the player, a buff
// added, refreshed and removed, and damage on the player and on the mobile.
constexpr uint32_t kCombatMobile = 0x00002400;
constexpr uint8_t kCombatNotoriety = 5;
constexpr uint32_t kTargetCursor = 0x00C0FFEE;
constexpr uint8_t kTargetKind = 1;
constexpr uint8_t kTargetFlag = 1;
constexpr uint32_t kMultiCursor = 0x00C0FFEF;
// The demo world's tent (demo_placement::kTentMulti) and the reference point of its parts.
constexpr uint16_t kTentMulti = 9002;
constexpr int16_t kTentReferenceX = 1;
constexpr int16_t kTentReferenceY = -2;
constexpr int16_t kTentReferenceZ = 5;
constexpr uint32_t kTentHue = 0x00010021;
constexpr uint16_t kBuffId = 1010;
constexpr uint32_t kBuffNameId = 1075655;
constexpr uint32_t kBuffTooltipId = 1075656;
constexpr uint16_t kBuffSeconds = 30;
constexpr uint16_t kRefreshedBuffSeconds = 60;
constexpr uint16_t kPlayerDamage = 12;
constexpr uint16_t kMobileDamage = 34;
// The character step.
constexpr uint16_t kRaceChangeCommand = 0x2A;
constexpr uint8_t kRaceChangeGender = 1;
constexpr uint8_t kRaceChangeRace = 2;
constexpr uint8_t kRaceChangeClose = 255;
constexpr char kPaperdollTitle[] = "Tamsin the Wanderer";
constexpr size_t kPaperdollTitleBytes = 60;
constexpr uint8_t kPaperdollFlags = 2;
// The chart step: a sea chart of kChartCellsWide x kChartCellsHigh cells centred on the player
// (moved inside the facet's first cells when the player stands nearer its edge), shown at one
// pixel per cell.
constexpr uint32_t kChart = 0x40000050;
constexpr uint16_t kChartCellsWide = 300;
constexpr uint16_t kChartCellsHigh = 200;
// The actions step: the demo data's chair (demo_mobiles::kChairGraphic) beside the player with a
// mobile on it, and a walker that walks kWalkerSteps cells east and back, kWalkerLegs times.
constexpr uint32_t kChair = 0x40000070;
constexpr uint16_t kChairGraphic = 0x0B5E;
constexpr uint32_t kSitter = 0x00002500;
constexpr uint32_t kWalker = 0x00002600;
constexpr int32_t kWalkerSteps = 2;
constexpr int32_t kWalkerLegs = 6;
// The flood step: ground items with serials from kFloodFirst up, kFloodSide cells a row.
constexpr uint32_t kFloodFirst = 0x41000000;
constexpr uint16_t kFloodGraphic = 0x0EED;
constexpr uint32_t kFloodSide = 16;
// The sound step: the demo data's shard track and the sound it places one cell east of the player.
constexpr uint16_t kSoundTrack = 12;
constexpr uint16_t kSoundEffect = 302;
// The waypoints step: a waypoint following the scripted mobile (named by its one argument) and
// one fixed 20 cells north of the player (named by a text with two arguments), then that one
// moved 10 cells east. Both are of the demo data's landmark type, which both maps show.
constexpr uint32_t kFollowingWaypoint = kMobile;
constexpr uint32_t kPlaceWaypoint = 0x40000090;
constexpr uint16_t kServerWaypointType = 0;
constexpr uint32_t kFollowingWaypointNameId = 1050000;
constexpr uint32_t kPlaceWaypointNameId = 1075080;
// The death step's death screen: any action but 1 starts the player's death presentation.
constexpr uint8_t kPlayerDeathAction = 0;
// The body a dead player walks in until he is resurrected (ShardConfig::resurrectSeconds).
constexpr uint16_t kGhostBody = 402;
} // namespace scripted_world

std::vector<ScriptedWorldStep> BuildScriptedWorld(const ShardConfig& config);
// The step of that name; null when there is none.
const ScriptedWorldStep* FindScriptedWorldStep(const std::vector<ScriptedWorldStep>& steps,
                                               const std::string& name);
// The player's death: the death screen (0x2C), and when he is to be resurrected, his ghost's body
// (0x20).
std::vector<MessageBytes> BuildPlayerDeath(const ShardConfig& config);
// His resurrection: his own body again (0x20).
MessageBytes BuildPlayerResurrection(const ShardConfig& config);
// A scripted mobile's name and health, as its status (0x11) gives them.
struct ScriptedMobileStatus
{
    uint32_t serial = 0;
    const char* name = "";
    uint16_t hits = 0;
    uint16_t maxHits = 0;
};
std::vector<ScriptedMobileStatus> ScriptedMobileStatuses();
// The answer to a status request (0x34 type 4): the scripted mobile's short status (name and
// health), or empty for a serial the shard does not describe (the player's sheet is sent on
// entering).
MessageBytes AnswerStatusRequest(const MessageBytes& request);
// The waypoints step's removal of the following waypoint (0xE6), which the shard sends
// ShardConfig::waypointRemovalSeconds after the world.
MessageBytes BuildScriptedWaypointRemoval();

// What the actions step's sitter and walker say now and then (ShardConfig::chatterSeconds), in
// turn, as plain speech.
std::vector<ShardSpeech> ChatterLines();
