// The game's answers to what the acting actions read around them: the login's character-list
// flags, the object manager's mount candidate, the interface's click state and the drag slot.
#include "game_ui/actions/ActingWorld.h"

#include "game_ui/interface/InterfaceSingletons.h"
#include "game_ui/items/DragSlot.h"
#include "net/login/LoginManager.h"
#include "ui/core/CorvelInterface.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/QMObjectManager.h"

namespace qm_actions
{
namespace
{
class GameActingWorld final : public IActingWorld
{
public:
    uint32_t GetCharacterListFlags() override
    {
        const LoginManager* login = GetLoginManager();
        return login != nullptr ? login->GetServerFlags() : 0;
    }
    void SetMountCandidate(uint64_t id) override
    {
        if (QMObjectManager* objects = GetObjectManager())
            objects->SetMountedObjectId(id);
    }
    bool IsInClickHandler() override
    {
        const CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost();
        return ui != nullptr && ui->IsInClickHandler();
    }
    bool GetDragItem(uint16_t& type, uint16_t& hue) override
    {
        const qm_items::DragSlot* slot = qm_items::GetDragSlot();
        if (slot == nullptr)
            return false;
        type = slot->GetRecord().type;
        hue = static_cast<uint16_t>(slot->GetRecord().hue);
        return true;
    }
};
} // namespace

IActingWorld& GetActingWorld()
{
    if (IActingWorld* installed = ServiceSlot<IActingWorld>::GetInstalled())
        return *installed;
    static GameActingWorld world;
    return world;
}

std::shared_ptr<QMObjectComponentEquipment> GetPlayerEquipment()
{
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    return player != nullptr ? std::dynamic_pointer_cast<QMObjectComponentEquipment>(
                                   player->GetComponent(kComponentEquipment))
                             : nullptr;
}

uint64_t GetEquipmentLayerItem(const QMObjectComponentEquipment& equipment, int32_t layer)
{
    // Saved slots are read unchecked; the layers past 25 are not the actions' to use.
    if (layer < 0 || layer >= QMObjectComponentEquipment::kScannedLayers)
        return 0;
    return equipment.GetLayerItem(layer);
}

bool IsPlayerMounted()
{
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    IEquipmentQueries* equipment = ServiceSlot<IEquipmentQueries>::GetInstalled();
    return player != nullptr && equipment != nullptr && equipment->IsMounted(*player);
}

bool HasCharacterListFlag(uint32_t flag)
{
    return (GetActingWorld().GetCharacterListFlags() & flag) != 0;
}
} // namespace qm_actions
