// The installed neighbour services of the object message handlers.
#include "world/objects/ObjectMessageServices.h"

#include <atomic>

namespace
{
std::atomic<ObjectMessageServices*> g_services{nullptr};
} // namespace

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
