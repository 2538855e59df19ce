// The installed neighbour services of the object message handlers.
#include "world/objects/ObjectMessageServices.h"

#include "net/login/LoginManager.h"

#include <atomic>

namespace
{
std::atomic<ObjectMessageServices*> g_services{nullptr};
} // namespace

bool ObjectMessageServices::IsInWorld()
{
    const LoginManager* const login = GetLoginManager();
    return login != nullptr && login->IsInWorld();
}

uint32_t ObjectMessageServices::GetAccountFlags()
{
    const LoginManager* const login = GetLoginManager();
    return login != nullptr ? login->GetServerFlags() : 0;
}

void SetObjectMessageServices(ObjectMessageServices* services)
{
    g_services.store(services);
}

ObjectMessageServices& GetObjectMessageServices()
{
    static ObjectMessageServices absent;
    ObjectMessageServices* const installed = g_services.load();
    return installed != nullptr ? *installed : absent;
}
