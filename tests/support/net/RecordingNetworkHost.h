// A network host for tests: records the events and script flags the connections post and
// counts the connection resets they ask for; installs itself while it lives.
#pragma once

#include "net/core/NetworkHost.h"

#include <string>
#include <utility>
#include <vector>

class RecordingNetworkHost final : public INetworkHost
{
public:
    RecordingNetworkHost() { ServiceSlot<INetworkHost>::Install(this); }
    ~RecordingNetworkHost() { ServiceSlot<INetworkHost>::Install(nullptr); }

    void DispatchEvent(uint32_t eventId) override { events.push_back(eventId); }
    void SetScriptBoolean(const char* name, bool value) override { flags.emplace_back(name, value); }
    void ResetConnections(bool clearLogin) override { resets.push_back(clearLogin); }

    std::vector<uint32_t> events;
    std::vector<std::pair<std::string, bool>> flags;
    std::vector<bool> resets;
};
