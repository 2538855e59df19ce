// The installed neighbour services of the world data.
#include "world/data/WorldDataServices.h"

#include "world/objects/QMContainerManager.h"

#include <atomic>

namespace
{
WorldDataServices g_absent;
std::atomic<WorldDataServices*> g_installed{nullptr};
} // namespace

void WorldDataServices::CloseDistantContainers()
{
    if (QMContainerManager* const containers = GetContainerManager())
    {
        containers->CloseDistantContainers();
    }
}

void SetWorldDataServices(WorldDataServices* services)
{
    g_installed.store(services);
}

WorldDataServices& GetWorldDataServices()
{
    WorldDataServices* const installed = g_installed.load();
    return installed != nullptr ? *installed : g_absent;
}
