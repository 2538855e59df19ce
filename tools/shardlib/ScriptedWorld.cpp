// The messages of the test shard's scripted world, placed around the configured player.
#include "tools/shardlib/ScriptedWorld.h"

#include "tools/shardlib/CombatMessageBuilders.h"
#include "tools/shardlib/GumpMessageBuilders.h"
#include "tools/shardlib/MapMessageBuilders.h"
#include "tools/shardlib/PropertyMessageBuilders.h"
#include "tools/shardlib/ScriptedDialogs.h"
#include "tools/shardlib/ScriptedWorldMultis.h"
#include "tools/shardlib/ScriptedWorldState.h"
#include "tools/shardlib/TestShard.h"
#include "tools/shardlib/WaypointMessageBuilders.h"
#include "tools/shardlib/WorldStateMessageBuilders.h"

#include <algorithm>

using namespace scripted_world;

std::vector<ScriptedWorldStep> BuildScriptedWorld(const ShardConfig& config)
{
    const uint16_t x = config.playerX;
    const uint16_t y = config.playerY;
    const int8_t z = static_cast<int8_t>(config.playerZ);
    std::vector<ScriptedWorldStep> steps;

    steps.push_back({"enter",
                     {BuildSetFacetMessage(0),
                      BuildPlayerUpdateMessage(config.playerSerial, config.playerBody, config.playerHue, 0, x,
                                               y, config.playerDirection, z)}});

    WorldMobile mobile{kMobile,
                       kMobileBody,
                       static_cast<uint16_t>(x + 1),
                       y,
                       z,
                       2,
                       0,
                       0,
                       1,
                       {{kShirt, kShirtGraphic, kShirtLayer, kShirtHue}, {kMount, kMountGraphic, 25, 0}}};
    steps.push_back({"mobiles", {BuildMobileMessage(mobile)}});

    // The items lie on their cells' ground.
    const auto cell = [&](int dx, int dy)
    {
        const auto cellX = static_cast<uint16_t>(x + dx);
        const auto cellY = static_cast<uint16_t>(y + dy);
        return WorldItem{0, 0, 1, cellX, cellY, DemoGroundZ(cellX, cellY), 0};
    };
    const auto item = [&](uint32_t serial, uint16_t graphic, uint16_t amount, int dx, int dy, uint16_t hue)
    {
        WorldItem placed = cell(dx, dy);
        placed.serial = serial;
        placed.graphic = graphic;
        placed.amount = amount;
        placed.hue = hue;
        return BuildItemMessage(placed);
    };
    MessageBytes record{0xF3};
    const WorldItem recordCell = cell(-2, 0);
    const MessageBytes body = BuildWorldObjectRecord(0, kRecordItem, kRecordItemGraphic, 1, recordCell.x,
                                                     recordCell.y, recordCell.z, 0, 1);
    record.insert(record.end(), body.begin(), body.end());
    steps.push_back({"items",
                     {item(kGroundItem, kGroundItemGraphic, 1, 2, 1, 0),
                      item(kStack, kStackGraphic, kStackAmount, -1, 2, kStackHue), record,
                      item(kAnimatedItem, kAnimatedItemGraphic, 1, -2, -2, 0)}});

    BigEndianWriter content;
    content.U32(kBackpackContent).U16(kBackpackContentGraphic).U8(0).U16(1).U16(50).U16(60).U8(0);
    content.U32(kBackpack).U16(0);
    steps.push_back({"backpack",
                     {BuildWornItemMessage(kBackpack, kBackpackGraphic, 21, config.playerSerial, 0),
                      BuildWornItemMessage(kPlayerShirt, kShirtGraphic, kShirtLayer, config.playerSerial,
                                           kPlayerShirtHue),
                      FrameMessage(0x25, content.bytes, false)}});

    BigEndianWriter corpseEquipment;
    corpseEquipment.U32(kCorpse).U8(kShirtLayer).U32(kCorpseItem).U8(0);
    MessageBytes corpse = FrameMessage(0x1A,
                                       BigEndianWriter()
                                           .U32(kCorpse | 0x80000000u)
                                           .U16(0x2006)
                                           .U16(kCorpseBody)
                                           .U16(x)
                                           .U16(static_cast<uint16_t>(y - 2))
                                           .U8(static_cast<uint8_t>(z))
                                           .bytes,
                                       true);
    steps.push_back({"corpse", {corpse, FrameMessage(0x89, corpseEquipment.bytes, true)}});

    steps.push_back(
        {"moves",
         {BuildMobileUpdateMessage(kMobile, kMobileBody, static_cast<uint16_t>(x + 2), y, z, 2, 0, 0, 1),
          item(kGroundItem, kGroundItemGraphic, 1, 3, 1, 0)}});

    steps.push_back({"deletes", {BuildDeleteMessage(kGroundItem), BuildDeleteMessage(kMobile)}});

    // The player's character sheet (status version 3), skills with caps, and a tracking arrow.
    BigEndianWriter status;
    status.U32(config.playerSerial);
    for (size_t i = 0; i < 30; ++i)
    {
        status.U8(i < config.characters.front().name.size() ? config.characters.front().name[i] : 0);
    }
    status.U16(kPlayerHealth).U16(kPlayerHealth).U8(0).U8(3);
    status.U8(0)
        .U16(kPlayerStrength)
        .U16(60)
        .U16(50)
        .U16(70)
        .U16(70)
        .U16(50)
        .U16(50)
        .U32(kPlayerGold)
        .U16(10)
        .U16(150);
    status.U16(225).U8(1).U8(5);
    BigEndianWriter skills;
    skills.U8(0x02);
    for (uint16_t n = 0; n < kSkillCount; ++n)
    {
        skills.U16(n + 1).U16(kSkillValue).U16(kSkillValue).U8(0).U16(1000);
    }
    BigEndianWriter tracking;
    tracking.U8(1).U16(static_cast<uint16_t>(x + 20)).U16(static_cast<uint16_t>(y - 20)).U32(kMobile);
    steps.push_back({"status",
                     {FrameMessage(0x11, status.bytes, true), FrameMessage(0x3A, skills.bytes, true),
                      FrameMessage(0xBA, tracking.bytes, false)}});
    AppendWorldStateSteps(config, steps);
    if (config.houseStep)
    {
        AppendMultiSteps(config, steps);
    }
    if (config.partyStep)
    {
        steps.push_back({"party",
                         {BuildPartyInvitationMessage(kPartyLeader),
                          BuildPartyMemberListMessage({kPartyLeader, config.playerSerial}),
                          BuildPartyChatMessage(kPartyLeader, u"well met"),
                          BuildPartyChatMessage(kPartyStranger, u"let me in"),
                          BuildPetListMessage(kPetListValue, {kPet, kMobile})}});
    }
    if (config.combatStep)
    {
        const BuffEntryBytes buff{kBuffSeconds, kBuffNameId, kBuffTooltipId, u"", u"Strength\t10"};
        BuffEntryBytes refreshed = buff;
        refreshed.duration = kRefreshedBuffSeconds;
        steps.push_back(
            {"combat",
             {// The mobile attacked stands beside the player, so that its health shows over it.
              BuildMobileMessage(WorldMobile{kCombatMobile,
                                             kMobileBody,
                                             static_cast<uint16_t>(x - 1),
                                             static_cast<uint16_t>(y - 1),
                                             z,
                                             2,
                                             0,
                                             0,
                                             kCombatNotoriety,
                                             {}}),
              BuildTargetRequestMessage(kTargetKind, kTargetCursor, kTargetFlag),
              BuildMultiTargetRequestMessage(kTargetKind, kMultiCursor, kTentMulti, kTentReferenceX,
                                             kTentReferenceY, kTentReferenceZ, kTentHue),
              BuildAttackConfirmedMessage(kCombatMobile),
              BuildBuffMessage(config.playerSerial, kBuffId, {buff}),
              BuildBuffMessage(config.playerSerial, kBuffId, {refreshed, buff}),
              BuildBuffMessage(config.playerSerial, kBuffId, {}), BuildAbilityResetMessage(),
              BuildWarModeMessage(1), BuildDamageMessage(config.playerSerial, kPlayerDamage),
              BuildDamageMessage(kCombatMobile, kMobileDamage)}});
    }
    if (config.characterStep)
    {
        BigEndianWriter paperdoll;
        paperdoll.U32(config.playerSerial);
        for (size_t i = 0; i < kPaperdollTitleBytes; ++i)
            paperdoll.U8(i < sizeof(kPaperdollTitle) - 1 ? static_cast<uint8_t>(kPaperdollTitle[i]) : 0);
        paperdoll.U8(kPaperdollFlags);
        steps.push_back({"character",
                         {FrameGeneralCommand(kRaceChangeCommand, {kRaceChangeGender, kRaceChangeRace}),
                          FrameGeneralCommand(kRaceChangeCommand, {0, kRaceChangeClose}),
                          FrameMessage(0x88, paperdoll.bytes, false)}});
    }
    if (config.gumpStep)
    {
        steps.push_back({"gumps", BuildGumpStepMessages()});
    }
    if (config.dialogsStep)
    {
        steps.push_back({"dialogs", BuildDialogStepMessages(config)});
    }
    if (config.boatStep)
    {
        AppendBoatSteps(config, steps);
    }
    if (config.propertiesStep)
    {
        ScriptedWorldStep properties{"properties", {}};
        for (const uint32_t serial : ScriptedPropertySerials())
            properties.messages.push_back(BuildPropertyRevisionMessage(serial, kPropertyRevision));
        steps.push_back(std::move(properties));
    }
    if (config.actionsStep)
    {
        // The chair two cells south of the player, its sitter on it facing north; the walker
        // starts three cells west and three south and paces east and back.
        const auto cellX = [x](int32_t dx) { return static_cast<uint16_t>(x + dx); };
        const auto cellY = [y](int32_t dy) { return static_cast<uint16_t>(y + dy); };
        ScriptedWorldStep actions{"actions", {}};
        actions.messages.push_back(
            BuildItemMessage(WorldItem{kChair, kChairGraphic, 1, cellX(1), cellY(2), z, 0}));
        actions.messages.push_back(
            BuildMobileMessage(WorldMobile{kSitter, kMobileBody, cellX(1), cellY(2), z, 0, 0, 0, 1, {}}));
        actions.messages.push_back(
            BuildMobileMessage(WorldMobile{kWalker, kMobileBody, cellX(-3), cellY(3), z, 2, 0, 0, 1, {}}));
        // Their names come with their property lists, which the client asks for.
        for (const uint32_t mobile : {kSitter, kWalker})
            actions.messages.push_back(BuildPropertyRevisionMessage(mobile, kPropertyRevision));
        int32_t at = -3;
        for (int32_t leg = 0; leg < kWalkerLegs; ++leg)
        {
            const bool east = leg % 2 == 0;
            for (int32_t step = 0; step < kWalkerSteps; ++step)
            {
                at += east ? 1 : -1;
                actions.messages.push_back(BuildMobileUpdateMessage(kWalker, kMobileBody, cellX(at), cellY(3),
                                                                    z, east ? 2 : 6, 0, 0, 1));
            }
        }
        steps.push_back(std::move(actions));
    }
    if (config.soundStep)
    {
        BigEndianWriter music;
        music.U16(kSoundTrack);
        BigEndianWriter sound;
        sound.U8(1)
            .U16(kSoundEffect)
            .U16(0)
            .U16(static_cast<uint16_t>(x + 1))
            .U16(static_cast<uint16_t>(y))
            .U16(static_cast<uint16_t>(z));
        steps.push_back(
            {"sounds", {FrameMessage(0x6D, music.bytes, false), FrameMessage(0x54, sound.bytes, false)}});
    }
    if (config.floodItems != 0)
    {
        // Rows of kFloodSide cells from the player's cell, several items to a cell when there are
        // more than a square holds.
        ScriptedWorldStep flood{"flood", {}};
        flood.messages.reserve(config.floodItems);
        for (uint32_t i = 0; i < config.floodItems; ++i)
        {
            const uint32_t cell = i % (kFloodSide * kFloodSide);
            flood.messages.push_back(BuildItemMessage(
                WorldItem{kFloodFirst + i, kFloodGraphic, 1, static_cast<uint16_t>(x + cell % kFloodSide),
                          static_cast<uint16_t>(y + cell / kFloodSide), z, 0}));
        }
        steps.push_back(std::move(flood));
    }
    if (config.chartStep)
    {
        ShardChart chart;
        chart.serial = kChart;
        // The chart's corner, kept where the whole chart fits the 16-bit coordinates.
        const auto corner = [](uint16_t centre, uint16_t cells)
        {
            const int32_t start = std::clamp(static_cast<int32_t>(centre) - cells / 2, 0, 0xFFFF - cells);
            return static_cast<uint16_t>(start);
        };
        chart.x1 = corner(x, kChartCellsWide);
        chart.y1 = corner(y, kChartCellsHigh);
        chart.x2 = static_cast<uint16_t>(chart.x1 + kChartCellsWide);
        chart.y2 = static_cast<uint16_t>(chart.y1 + kChartCellsHigh);
        chart.width = kChartCellsWide;
        chart.height = kChartCellsHigh;
        steps.push_back({"chart", {BuildMapDetailsWithFacetMessage(chart, 0)}});
    }
    if (config.waypointStep)
    {
        ShardWaypoint following{
            kFollowingWaypoint,       static_cast<uint16_t>(x + 1), y, z, 0, kServerWaypointType, 0,
            kFollowingWaypointNameId, {u"Wandering trader"}};
        ShardWaypoint place{kPlaceWaypoint,
                            x,
                            static_cast<uint16_t>(y - 20),
                            z,
                            0,
                            kServerWaypointType,
                            1,
                            kPlaceWaypointNameId,
                            {u"Maren", u"the pond"}};
        ShardWaypoint moved = place;
        moved.x = static_cast<uint16_t>(x + 10);
        steps.push_back({"waypoints",
                         {BuildWaypointAddMessage(following), BuildWaypointAddMessage(place),
                          BuildWaypointAddMessage(moved)}});
    }
    if (config.deathStep && config.deathSeconds == 0)
    {
        steps.push_back({"player death", BuildPlayerDeath(config)});
    }
    return steps;
}

MessageBytes BuildScriptedWaypointRemoval()
{
    return BuildWaypointRemoveMessage(kFollowingWaypoint);
}

std::vector<ShardSpeech> ChatterLines()
{
    constexpr uint16_t kChatterHue = 52;
    const auto line = [](uint32_t speaker, const char* name, const char16_t* text)
    { return ShardSpeech{speaker, kMobileBody, 0, kChatterHue, 3, name, text}; };
    return {line(kSitter, "Maren", u"A fine day for sitting by the pond."),
            line(kWalker, "Tobin", u"Two steps east, two steps back. It keeps the legs awake."),
            line(kSitter, "Maren", u"The lamp by the water burns all night, you know."),
            line(kWalker, "Tobin", u"Have you seen the house to the north-east? Someone is building.")};
}

std::vector<ScriptedMobileStatus> ScriptedMobileStatuses()
{
    return {{kMobile, "Ansel Brook", 40, 50},
            {kPartyLeader, "Hedda Quill", 60, 60},
            {kPet, "Bramble", 25, 30},
            {kCombatMobile, "Corvin Hale", 36, 70},
            {kSitter, "Maren", 45, 60},
            {kWalker, "Tobin", 20, 50},
            {scripted_dialogs::kVendor, "Osric Penn", 50, 50},
            {scripted_dialogs::kPartner, scripted_dialogs::kPartnerName, 55, 55}};
}

MessageBytes AnswerStatusRequest(const MessageBytes& request)
{
    // 0x34, a fixed pattern, the request type and the serial; type 4 asks for the status.
    constexpr uint8_t kStatusRequestType = 4;
    if (request.size() < 10 || request[0] != 0x34 || request[5] != kStatusRequestType)
        return {};
    const uint32_t serial = static_cast<uint32_t>(request[6]) << 24 |
                            static_cast<uint32_t>(request[7]) << 16 | static_cast<uint32_t>(request[8]) << 8 |
                            request[9];
    for (const ScriptedMobileStatus& mobile : ScriptedMobileStatuses())
    {
        if (mobile.serial != serial)
            continue;
        // The short form (version 0): name and health only.
        BigEndianWriter status;
        status.U32(serial);
        const std::string name = mobile.name;
        for (size_t i = 0; i < 30; ++i)
            status.U8(i < name.size() ? name[i] : 0);
        status.U16(mobile.hits).U16(mobile.maxHits).U8(0).U8(0);
        return FrameMessage(0x11, status.bytes, true);
    }
    return {};
}

std::vector<MessageBytes> BuildPlayerDeath(const ShardConfig& config)
{
    std::vector<MessageBytes> messages = {BuildDeathScreenMessage(scripted_world::kPlayerDeathAction)};
    if (config.resurrectSeconds != 0)
        messages.push_back(BuildPlayerUpdateMessage(
            config.playerSerial, scripted_world::kGhostBody, config.playerHue, 0, config.playerX,
            config.playerY, config.playerDirection, static_cast<int8_t>(config.playerZ)));
    return messages;
}

MessageBytes BuildPlayerResurrection(const ShardConfig& config)
{
    return BuildPlayerUpdateMessage(config.playerSerial, config.playerBody, config.playerHue, 0,
                                    config.playerX, config.playerY, config.playerDirection,
                                    static_cast<int8_t>(config.playerZ));
}

const ScriptedWorldStep* FindScriptedWorldStep(const std::vector<ScriptedWorldStep>& steps,
                                               const std::string& name)
{
    const auto found = std::find_if(steps.begin(), steps.end(),
                                    [&](const ScriptedWorldStep& step) { return step.name == name; });
    return found != steps.end() ? &*found : nullptr;
}
