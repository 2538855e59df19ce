// Keeps the status of mobiles (the player's character sheet included) up to date from the
// server's status messages, and republishes what changed through the mini-models. Also the
// status query, the close-status notice and the Lua function "UpdateStatLock".
#pragma once

#include "net/core/QMNetMessage.h"

#include <cstdint>

class LuaScriptHost;
struct lua_State;

class MobileStatusPacketHandler
{
public:
    // Binds 0x11, 0x2D, 0xA1-0xA3, 0x16, 0x17 and 0x98 on the game connection, 0xBF 0x19 and
    // 0x27 on the general-command dispatcher, and "UpdateStatLock" on the host (when given).
    void RegisterHandlers(LuaScriptHost* interfaceHost);

    void HandleStatus(QMNetMessageReceivePtr message);
    void HandleMobileAttributes(QMNetMessageReceivePtr message);
    void HandleHealthUpdate(QMNetMessageReceivePtr message);
    void HandleManaUpdate(QMNetMessageReceivePtr message);
    void HandleStaminaUpdate(QMNetMessageReceivePtr message);
    void HandleMobileName(QMNetMessageReceivePtr message);
    void HandleHealthBarStatus(QMNetMessageReceivePtr message);
    void HandleHealthBarUpdate(QMNetMessageReceivePtr message);
    void HandleExtendedStatus(QMNetMessageReceivePtr message);
    void HandleStatusByte(QMNetMessageReceivePtr message);

    static int UpdateStatLock(lua_State* state);

private:
    // 0xA1-0xA3: which of health, mana, stamina.
    void HandleVitalUpdate(const QMNetMessageReceivePtr& message, int vital);
    void HandleHealthBar(const QMNetMessageReceivePtr& message, bool clearFirst);
};

// 0x34 with request type 4; the interface asks when a window first shows a mobile's status.
bool SendStatusRequest(uint32_t serial);
// 0xBF sub-command 0x0C; the interface no longer shows the mobile's status.
bool SendCloseStatusRequest(uint32_t serial);
