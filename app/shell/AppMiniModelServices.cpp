// The object model's and the object manager's pushes go to the mini-model table; the rest of
// the game interface they could reach (freeform container views, numbered windows, script
// numbers, item properties) answers as absent until its owners install it.
#include "app/shell/AppMiniModelServices.h"

#include "game_ui/minimodels/MiniModelTable.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectServices.h"

namespace
{
class AppGameInterfaceAccess final : public IGameInterfaceAccess
{
public:
    void UpdateMiniModel(uint64_t id, int32_t type) override
    {
        qm_minimodels::UpdateMiniModel(qm_minimodels::FindMiniModelTable(), static_cast<uint32_t>(type),
                                       static_cast<uint32_t>(id));
    }
    void QueueMiniModelUpdate(int32_t type, uint64_t id) override
    {
        qm_minimodels::QueueMiniModelUpdate(qm_minimodels::FindMiniModelTable(), static_cast<uint32_t>(type),
                                            static_cast<uint32_t>(id));
    }
    bool HasFreeformContainerTexture(uint64_t) override { return false; }
    void AddToFreeformContainer(uint64_t, uint64_t) override {}
    void RemoveFromFreeformContainer(uint64_t, uint64_t) override {}
};

class AppObjectManagerInterface final : public IObjectManagerInterface
{
public:
    void UpdateMiniModel(uint64_t id, int32_t type) override
    {
        qm_minimodels::UpdateMiniModel(qm_minimodels::FindMiniModelTable(), static_cast<uint32_t>(type),
                                       static_cast<uint32_t>(id));
    }
    bool IsMobileStatusRegistered(uint64_t id) override
    {
        return qm_minimodels::IsMobileStatusRegistered(qm_minimodels::FindMiniModelTable(),
                                                       static_cast<uint32_t>(id));
    }
};

AppGameInterfaceAccess s_gameInterface;
AppObjectManagerInterface s_objectManagerInterface;
} // namespace

void InstallAppMiniModelServices()
{
    if (GetObjectServices().gameInterface == nullptr)
        GetObjectServices().gameInterface = &s_gameInterface;
    if (ServiceSlot<IObjectManagerInterface>::GetInstalled() == nullptr)
        ServiceSlot<IObjectManagerInterface>::Install(&s_objectManagerInterface);
}

void RemoveAppMiniModelServices()
{
    if (ServiceSlot<IObjectManagerInterface>::GetInstalled() == &s_objectManagerInterface)
        ServiceSlot<IObjectManagerInterface>::Install(nullptr);
    if (GetObjectServices().gameInterface == &s_gameInterface)
        GetObjectServices().gameInterface = nullptr;
}
