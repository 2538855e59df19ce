// The installed neighbour services of the object message handlers.
#include "world/objects/ObjectMessageServices.h"

#include "net/login/LoginManager.h"
#include "world/data/QMWorldManager.h"

#include <atomic>

namespace
{
std::atomic<ObjectMessageServices*> g_messageServices{nullptr};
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

int32_t ObjectMessageServices::GetCurrentFacet()
{
    const QMWorldManager* const world = GetWorldManager();
    return world != nullptr ? world->GetFacet() : -1;
}

void ObjectMessageServices::SetFacet(uint8_t facet)
{
    if (QMWorldManager* const world = GetWorldManager())
    {
        world->SetFacet(facet);
    }
}

void SetObjectMessageServices(ObjectMessageServices* services)
{
    g_messageServices.store(services);
}

ObjectMessageServices& GetObjectMessageServices()
{
    static ObjectMessageServices absent;
    ObjectMessageServices* const installed = g_messageServices.load();
    return installed != nullptr ? *installed : absent;
}
