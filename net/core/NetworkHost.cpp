// The installed network host.
#include "net/core/NetworkHost.h"

namespace
{
INetworkHost* g_networkHost = nullptr;
}

void SetNetworkHost(INetworkHost* host)
{
    g_networkHost = host;
}

INetworkHost* GetNetworkHost()
{
    return g_networkHost;
}
