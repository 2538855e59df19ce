// The installed neighbour services of the world data.
#include "world/data/WorldDataServices.h"

#include "world/multis/MultiRequest.h"
#include "world/multis/QMMultiManager.h"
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

void WorldDataServices::WaitForMultiBuilderIdle()
{
    ::WaitForMultiBuilderIdle();
}

void WorldDataServices::CollectMultiObjectsAt(int32_t x, int32_t y, std::vector<QMObjectPtr>& list)
{
    if (const std::shared_ptr<QMMultiManager> multis = GetMultiManagerShared())
    {
        multis->CollectMultiObjectsAt(x, y, list);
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
