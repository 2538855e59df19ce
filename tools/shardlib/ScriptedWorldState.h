// The container and world-state part of the test shard's scripted world: a chest with contents
// beside the player, the backpack's contents listed again with one changed graphic and a pouch,
// a mobile that is animated by the server, server effects (among them a sparkle that stays on the
// animated brazier and a lightning flash beside the player), the mobile's death and corpse, the
// light, night sight, and rain that stops. The player's own death (0x2C) ends the world only
// with the death step (ShardConfig::deathStep). A use request (0x06) for one of these containers is answered
// with its contents.
#pragma once

#include "tools/shardlib/ScriptedWorld.h"
#include "world/objects/WorldStateMessages.h"

namespace scripted_world
{
constexpr uint32_t kChest = 0x40000050;
constexpr uint16_t kChestGraphic = 0x0E42;
constexpr uint32_t kChestGem = 0x40000051;
constexpr uint16_t kGemGraphic = 0x0F26;
constexpr uint32_t kChestCoins = 0x40000052;
constexpr uint16_t kCoinsGraphic = 0x0EED;
constexpr uint16_t kChestCoinsAmount = 120;
constexpr uint32_t kPouch = 0x40000032;
constexpr uint16_t kPouchGraphic = 0x0E79;
constexpr uint32_t kPouchGem = 0x40000033;
// The backpack's first item comes back with this graphic in the second list.
constexpr uint16_t kBackpackContentNewGraphic = 0x0F40;
constexpr uint32_t kDyingMobile = 0x00002400;
constexpr uint32_t kDeathCorpse = 0x40000060;
constexpr uint32_t kDeathVariant = 1;
constexpr uint16_t kSpellAction = 205;
constexpr uint16_t kNewAnimationType = 2;
constexpr uint16_t kNewAnimationAction = 3;
constexpr uint8_t kNewAnimationVariant = 1;
constexpr uint16_t kEffectGraphic = 0x36D4;
constexpr uint32_t kEffectHue = 0x0481;
constexpr uint32_t kEffectRenderMode = 3;
// The demo data's burning fire (effect id 2999) plus one, played at a place beside the player.
constexpr uint16_t kParticleEffect = 0x0BB8;
// The demo data's looping sparkle (effect id 3001) plus one: played on the animated brazier.
constexpr uint16_t kSparkleEffect = 3002;
// The demo data's short earthquake (effect id 2991) plus one, played at the player's cell.
constexpr uint16_t kEarthquakeEffect = 2992;
// The slow bolt's blast as it explodes (ShardConfig::slowBoltCells): the demo data's blast sound.
constexpr uint16_t kBoltBlastSound = 519;
constexpr uint8_t kLightLevel = 12;
constexpr uint8_t kNightSightLevel = 1;
} // namespace scripted_world

// The steps, placed around the configured player.
void AppendWorldStateSteps(const ShardConfig& config, std::vector<ScriptedWorldStep>& steps);
// The effect requests of the effects step, as the client reads them: a moving effect (0x70), a
// hued one on an object (0xC0), a particle effect at a location (0xC7), the sparkle on the
// animated brazier (0xC7), lightning beside the player (0x70) and a short earthquake (0xC7); then,
// with ShardConfig::slowBoltCells, the slow bolt (0xC7).
std::vector<QMEffectRequest> ScriptedEffects(const ShardConfig& config);
// The contents message (0x3C) of a scripted container; empty for any other serial.
MessageBytes ScriptedContainerContents(uint32_t serial);
