// The default answers of the world data's neighbour services.
#include "world/data/WorldDataServices.h"

#include "world/multis/MultiRequest.h"
#include "world/multis/QMMultiManager.h"
#include "world/objects/QMContainerManager.h"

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
