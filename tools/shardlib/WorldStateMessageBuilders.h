// Builders of the game server's container and world-state messages (whole messages, id first,
// big-endian): items into containers and container contents, graphical effects, mobile
// animations, deaths, light and weather.
#pragma once

#include "tools/shardlib/WorldMessages.h"
#include "world/objects/WorldStateMessages.h"

#include <vector>

// 0x25 and 0x3C.
MessageBytes BuildAddToContainerMessage(const ContainerItemRecord& item);
MessageBytes BuildContainerContentsMessage(const std::vector<ContainerItemRecord>& items);
// 0x70 (28 bytes), 0xC0 (36) and 0xC7 (49) from the fields each carries.
MessageBytes BuildGraphicalEffectMessage(const QMEffectRequest& effect);
MessageBytes BuildHuedEffectMessage(const QMEffectRequest& effect);
MessageBytes BuildParticleEffectMessage(const QMEffectRequest& effect);
// 0x6E with the unused bytes set, 0xE2.
MessageBytes BuildAnimationMessage(uint32_t serial, uint16_t action);
MessageBytes BuildNewAnimationMessage(uint32_t serial, uint16_t type, uint16_t action, uint8_t variant);
// 0xAF, 0x2C.
MessageBytes BuildDeathMessage(uint32_t mobile, uint32_t corpse, uint32_t variant);
MessageBytes BuildDeathScreenMessage(uint8_t action);
// 0x4F, 0x4E, 0x65.
MessageBytes BuildGlobalLightMessage(uint8_t level);
MessageBytes BuildPersonalLightMessage(uint32_t serial, uint8_t level);
MessageBytes BuildWeatherMessage(int8_t type, uint8_t count, uint8_t temperature);
