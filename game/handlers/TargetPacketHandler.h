// The server's target requests (0x6C, and 0x99 with a multi placement preview) and attack
// confirmations (0xAA), handed to the user actions' targeting; and the small requests that name
// a target or an object: the target response, the attack and use requests and the 0xBF
// commands "use an item on a target" and "target by resource".
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>

constexpr uint8_t kTargetMessageId = 0x6C;
constexpr uint8_t kMultiTargetMessageId = 0x99;
constexpr uint8_t kAttackConfirmedMessageId = 0xAA;
constexpr uint8_t kAttackRequestMessageId = 0x05;
constexpr uint8_t kUseRequestMessageId = 0x06;
constexpr uint16_t kUseItemOnTargetSubCommand = 0x2C;
constexpr uint16_t kTargetByResourceSubCommand = 0x30;
// A request with this cursor flag cancels the open one.
constexpr uint8_t kCancelTargetFlag = 3;
// Attacks are confirmed within this many tiles on each axis.
constexpr int32_t kAttackConfirmRange = 18;
// The target kind of a mobile that an attack made the current target.
constexpr int32_t kAttackTargetKind = 2;

class TargetPacketHandler
{
public:
    // Binds 0x6C, 0x99 and 0xAA on the game connection, in that order.
    void RegisterHandlers();

    void OnTargetRequest(QMNetMessageReceivePtr message);
    void OnMultiTargetRequest(QMNetMessageReceivePtr message);
    void OnAttackConfirmed(QMNetMessageReceivePtr message);
    // Clears the current target when the message names it. Nothing binds it.
    void OnClearTarget(QMNetMessageReceivePtr message);

    // Each sends at once on the game connection; false without one. The target response carries
    // the cursor id of the targeting's open request (0 without targeting).
    static bool SendTargetResponse(uint8_t targetKind, uint8_t cursorFlag, uint32_t targetId, uint16_t x,
                                   uint16_t y, int16_t z, uint16_t value);
    static bool SendAttackRequest(uint32_t objectId);
    static bool SendUseItemOnTarget(uint32_t itemId, uint32_t targetId);
    static bool SendTargetByResource(uint32_t objectId, uint16_t resource);

    static QMNetMessageSendPtr BuildTargetResponse(uint8_t targetKind, uint32_t cursorId, uint8_t cursorFlag,
                                                   uint32_t targetId, uint16_t x, uint16_t y, int16_t z,
                                                   uint16_t value);
    static QMNetMessageSendPtr BuildAttackRequest(uint32_t objectId);
    static QMNetMessageSendPtr BuildUseItemOnTarget(uint32_t itemId, uint32_t targetId);
    static QMNetMessageSendPtr BuildTargetByResource(uint32_t objectId, uint16_t resource);
};

QMNetMessageSendPtr BuildUseObjectRequest(uint32_t objectId);
bool SendUseObjectRequest(uint32_t objectId);
