// The messages a house design sends the server: the house-design command 0xD7 with its
// sub-commands, each for the player object, and the housing command 0xBF sub-command 0x2F. Each
// Send* builds its message and sends it at once on the game connection; the Build* forms give the
// message without sending it.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <vector>

constexpr uint8_t kHouseDesignMessageId = 0xD7;
constexpr uint16_t kHousingCommandSubCommand = 0x2F;
// SendHouseFloorView takes floor indexes 0 to 3.
constexpr uint32_t kHighestHouseFloorIndex = 3;

// 0xD7 for the player serial: the sub-command, each value as a 0 byte and the 32-bit value, then
// the closing word(s) of all ones (two without values, one otherwise).
QMNetMessageSendPtr BuildHouseDesignMessage(uint32_t playerSerial, uint16_t subCommand,
                                            const std::vector<uint32_t>& values);
QMNetMessageSendPtr BuildHousingCommand(uint32_t userId, uint32_t houseId, uint32_t command, uint32_t value);

// Without a player object none of the 0xD7 senders sends anything.
void SendHousingCommand02();
void SendHousingCommand03();
void SendHousingCommand04();
void SendHousingCommand0C();
void SendHousingCommand0E();
// After a house design the multi builder asked for has been built.
void SendHousingCommand0F();
void SendHousingCommand10();
void SendHousingCommand1A();
// Removes a component (0x05).
void SendHousingCommand05(uint32_t componentId, int32_t x, int32_t y, int32_t z);
// Places a component (0x06).
void SendHousingCommand06(uint32_t componentId, int32_t x, int32_t y);
// Places a multi (0x0D).
void SendHousingCommand0D(uint32_t multiId, int32_t x, int32_t y);
// Places a roof at its height in the floor (0x13).
void SendHousingCommand13(uint32_t componentId, int32_t x, int32_t y, int32_t z);
// No caller sends it.
void SendHousingCommand14(uint32_t value);
// The floor in view, index 0 to 3, travels as 1 to 4 (0x12); a higher index sends nothing.
void SendHouseFloorView(uint32_t floorIndex);

// 0xBF sub-command 0x2F: the user id, house id, the command's low 16 bits and the value.
void SendHousingCommand(uint32_t userId, uint32_t houseId, uint32_t command, uint32_t value);
