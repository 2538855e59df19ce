// The installed party services.
#include "net/systems/PartySystemServices.h"

namespace
{

IPartySystemServices* s_services = nullptr;

} // namespace

void SetPartySystemServices(IPartySystemServices* services)
{
    s_services = services;
}

IPartySystemServices* GetPartySystemServices()
{
    return s_services;
}
