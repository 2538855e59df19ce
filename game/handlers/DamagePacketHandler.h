// The damage a mobile took (0x0B), shown as a damage number over it.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>

constexpr uint8_t kDamageMessageId = 0x0B;

class DamagePacketHandler
{
public:
    void RegisterHandlers();
    void OnDamage(QMNetMessageReceivePtr message);
};
