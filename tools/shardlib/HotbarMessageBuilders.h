// Builders of the game server's hotbar notices (whole messages, id first, big-endian): the spell
// icon highlight and the bandage delay, both general commands (0xBF), for the test shard's hotbar
// notices and the tests of the hotbar.
#pragma once

#include "tools/shardlib/WorldMessages.h"

#include <cstdint>

// The graphic of a bandage, whose delay the hotbar shows.
constexpr uint32_t kShardBandageGraphic = 0x0E21;

// 0xBF 0x25: flag 0 unhighlights the spell's icons, any other value highlights them.
MessageBytes BuildHighlightSpellIconMessage(uint16_t spellId, uint8_t flag);
// 0xBF 0x31: the delay of an item of that graphic; kind 1 is a bandage's.
MessageBytes BuildBandageDelayMessage(uint16_t kind, uint32_t objectType, uint32_t delay);
