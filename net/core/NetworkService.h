// The program's one network object: socket start-up and the reactor that the main loop polls
// once per pass; and the lookup of this machine's own address.
#pragma once

#include "net/core/BasicReactor.h"

#include <cstdint>
#include <memory>

class NetworkService
{
public:
    // Socket start-up; always succeeds here, and its result is not looked at anyway.
    int Startup(uint16_t version);
    void AddConnection(const std::shared_ptr<IConnection>& connection)
    {
        m_reactor.AddConnection(connection);
    }
    void Poll() { m_reactor.Poll(); }
    BasicReactor& GetReactor() { return m_reactor; }

private:
    uint16_t m_version = 0;
    BasicReactor m_reactor;
};

// Create-if-absent; true when the service exists afterwards.
bool CreateNetworkService();
NetworkService* GetNetworkService();
bool NetworkServiceExists();
void DestroyNetworkService();

// This machine's IPv4 address in host order, from its host name; 0 when that does not resolve
// to an IPv4 address.
uint32_t GetLocalAddress();
