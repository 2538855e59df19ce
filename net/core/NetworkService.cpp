// The network service singleton and the local address lookup.
#include "net/core/NetworkService.h"

#include "platform/Socket.h"

namespace
{
std::unique_ptr<NetworkService> g_networkService;
}

int NetworkService::Startup(uint16_t version)
{
    m_version = version;
    return 0;
}

bool CreateNetworkService()
{
    if (!g_networkService)
    {
        g_networkService = std::make_unique<NetworkService>();
    }
    return g_networkService != nullptr;
}

NetworkService* GetNetworkService()
{
    return g_networkService.get();
}

bool NetworkServiceExists()
{
    return g_networkService != nullptr;
}

void DestroyNetworkService()
{
    g_networkService.reset();
}

uint32_t GetLocalAddress()
{
    char name[256] = {};
    if (SocketGetHostName(name, sizeof(name)) != 0)
    {
        SocketSetLastError(0);
        return 0;
    }
    uint32_t address = 0;
    if (!SocketResolveHostName(name, &address))
    {
        SocketSetLastError(0);
        return 0;
    }
    return address;
}
