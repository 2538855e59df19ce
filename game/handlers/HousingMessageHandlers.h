// Three small handlers of the general command 0xBF: the house information change (sub-command
// 0x2F), which fills the housing system's house record and publishes it; the multi-template edit
// (0x20), bound at start-up and then replaced by the multi manager's own binding; and the stat
// lock, whose binding of 0xBF on the game connection the start-up never makes and which never
// replaces the general command dispatcher's.
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>

constexpr uint16_t kHouseInfoChangeSubCommand = 0x2F;
constexpr uint16_t kMultiTemplateEditSubCommand = 0x20;
// The house-info mini-model ("WindowData.HouseInfoChange").
constexpr int32_t kHouseInfoChangeMiniModel = 19;

class GC_HouseInfoChangeMessageHandler
{
public:
    void RegisterHandlers();
    // Reads user id, house id, command and value; without a housing system they are dropped.
    void OnHouseInfoChange(QMNetMessageReceivePtr message);
};

class GC_MultiTemplateEditMessageHandler
{
public:
    void RegisterHandlers();
    void OnMultiTemplateEdit(QMNetMessageReceivePtr message);
};

class GC_SetStatLockMessageHandler
{
public:
    void RegisterHandlers();
    void OnSetStatLock(QMNetMessageReceivePtr message);
};
