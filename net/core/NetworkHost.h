// What the network layer needs from the application above it: posting connection events,
// setting a script flag and resetting the login. The shell installs one host at start-up; with
// none installed events go nowhere and a reset touches only the two connections.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>

class INetworkHost
{
public:
    // Delivers a plain event with only its id to every handler of that id, at once.
    virtual void DispatchEvent(uint32_t eventId) = 0;
    // Sets a bound boolean script variable, e.g. "SystemData.PlayState.isConnected".
    virtual void SetScriptBoolean(const char* name, bool value) = 0;
    // Resets the login and game connections and the login state.
    virtual void ResetConnections(bool clearLogin) = 0;

protected:
    ~INetworkHost() = default;
};

// The installed host is `ServiceSlot<INetworkHost>::GetInstalled()`; null keeps the built-in
// behaviour.

// Connection events posted through the host.
constexpr uint32_t kEventLoginConnectFailed = 0x20024;
constexpr uint32_t kEventLoginConnectLost = 0x20025;
constexpr uint32_t kEventGameServerConnectFailed = 0x20026;
constexpr uint32_t kEventGameServerConnectLost = 0x20027;
