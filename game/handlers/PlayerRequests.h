// Small requests of the player's: equip items, take off layers, change a stat or skill lock, use
// a skill (optionally on a target). Each Send* builds its message and sends it at once on the
// game connection; the Build* forms give the message without sending it.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <vector>

// The count byte says how many follow, so at most 255 serials are written.
constexpr size_t kMaxEquipItems = 255;
// A list of 26 layers or more is never sent.
constexpr size_t kMaxTakeOffLayers = 25;

QMNetMessageSendPtr BuildEquipItemsRequest(const std::vector<uint32_t>& serials);
QMNetMessageSendPtr BuildTakeOffLayersRequest(const std::vector<uint16_t>& layers);
QMNetMessageSendPtr BuildStatLockChange(uint8_t stat, uint8_t lockState);
QMNetMessageSendPtr BuildSkillLockChange(uint16_t skill, uint8_t lockState);
QMNetMessageSendPtr BuildUseSkillRequest(uint32_t skill);
QMNetMessageSendPtr BuildUseSkillOnTargetRequest(uint16_t skill, uint32_t target);
// The text command 0xF4: the virtue number in signed decimal and one blank.
QMNetMessageSendPtr BuildInvokeVirtueRequest(int32_t virtue);

// Each answers whether the request went to the game connection. Equip and take-off requests
// are dropped while the targeting cursor is shown; take-off lists longer than 25 are dropped.
bool SendEquipItemsRequest(const std::vector<uint32_t>& serials);
bool SendTakeOffLayersRequest(const std::vector<uint16_t>& layers);
bool SendStatLockChange(uint8_t stat, uint8_t lockState);
bool SendSkillLockChange(uint16_t skill, uint8_t lockState);
bool SendUseSkillRequest(uint32_t skill);
bool SendUseSkillOnTargetRequest(uint16_t skill, uint32_t target);
bool SendInvokeVirtueRequest(int32_t virtue);

// Sends on the game connection; false without one.
bool SendGameMessage(const QMNetMessageSendPtr& message);
