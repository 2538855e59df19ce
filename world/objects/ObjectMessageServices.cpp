// The default answers of the object message handlers' neighbour services.
#include "world/objects/ObjectMessageServices.h"

#include "net/login/LoginManager.h"
#include "world/data/QMWorldManager.h"
#include "world/movement/MultiMover.h"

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

void ObjectMessageServices::StopMultiMover(uint64_t id)
{
    if (MultiMoverRegistry* const movers = GetMultiMoverRegistry())
    {
        movers->Stop(id);
    }
}

void ObjectMessageServices::RemovePassenger(uint64_t carrierId, uint64_t id)
{
    if (MultiMoverRegistry* const movers = GetMultiMoverRegistry())
    {
        movers->RemovePassenger(carrierId, id);
    }
}

void ObjectMessageServices::AddPassenger(uint64_t multiId, uint64_t id, int32_t x, int32_t y, int32_t z)
{
    if (MultiMoverRegistry* const movers = GetMultiMoverRegistry())
    {
        movers->AddPassenger(multiId, id, QMCellPosition{x, y, z});
    }
}

float ObjectMessageServices::GetMultiNudge(uint64_t multiId)
{
    MultiMoverRegistry* const movers = GetMultiMoverRegistry();
    return movers != nullptr ? movers->GetNudge(multiId) : 0.0f;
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
