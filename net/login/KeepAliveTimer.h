// The keep-alive of the game connection (0x73 at most once a minute while in the world) and
// the builders of the two small game-connection messages 0xE1 and 0xE4.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>
#include <vector>

class KeepAliveTimer
{
public:
    static constexpr uint64_t kInterval100us = 600000; // 60 seconds

    // Once per main-loop pass: sends 0x73 on the game connection when the login manager has
    // been in the world for more than a minute since the last one.
    static void Update(KeepAliveTimer& timer);

    uint64_t GetStamp() const { return m_stamp; }

private:
    uint64_t m_stamp = 0;
};

// Create-if-absent accessor; the shutdown deletes the timer.
KeepAliveTimer* CreateKeepAliveTimer();
KeepAliveTimer* GetKeepAliveTimer();
void DestroyKeepAliveTimer();

QMNetMessageSendPtr CreateKeepAliveMessage();
QMNetMessageSendPtr CreateKeepAliveMessage(uint8_t value);

QMNetMessageSendPtr CreateNumberListMessage();
// Appends the count (16 bits) and the numbers; the message is finished and ready to send.
bool WriteNumberList(QMNetMessageSend& message, const std::vector<uint32_t>& numbers);

QMNetMessageSendPtr CreateKeyExchangeReplyMessage();
bool WriteKeyExchangeReply(QMNetMessageSend& message, const std::vector<uint8_t>& bytes);
