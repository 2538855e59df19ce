// The object message handlers see the shell's play state, redraw the paperdoll textures, end
// the death presentation and hold the player's picture still on the special mount; their other
// neighbours answer as absent until their owners install them.
#include "app/shell/AppObjectMessageServices.h"

#include "app/shell/QMApplication.h"
#include "effects/game/WeatherEffects.h"
#include "game/systems/PartyList.h"
#include "game_ui/actions/Targeting.h"
#include "game_ui/scenes/PaperdollTexture.h"
#include "game_ui/scenes/PaperdollTextures.h"
#include "game_ui/scenes/RadarTexture.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "render/components/WearablesTable.h"
#include "render/world/QMWorldViewer.h"
#include "world/definitions/FrameSetLookup.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectMessageServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/QMObjectManager.h"

namespace
{
class AppObjectMessageServices final : public ObjectMessageServices
{
public:
    bool IsInPlayState() override
    {
        const QMApplication* app = QMApplication::GetInstance();
        return app != nullptr && app->IsInPlayState();
    }
    void ResortWearables(const std::shared_ptr<IQMObject>& owner) override
    {
        const WearablesTable* table = WearablesTable::FindInstance();
        if (table == nullptr || owner == nullptr)
            return;
        if (auto equipment = std::dynamic_pointer_cast<QMObjectComponentEquipment>(
                owner->GetComponent(kComponentEquipment)))
            table->UpdateEquipmentDrawOrder(*equipment);
    }
    void RebuildBodyGraphics(const std::shared_ptr<IQMObject>& owner) override
    {
        if (owner == nullptr)
            return;
        if (auto mobile = std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(
                owner->GetComponent(kComponentGraphics)))
            mobile->SetAppearanceDirty(true);
    }
    void PlayMobileAction(const std::shared_ptr<IQMObject>& mobile, uint8_t action, uint8_t step) override
    {
        if (mobile == nullptr)
            return;
        // The step picks among the action's alternatives, whatever their variant.
        if (auto animation = std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(
                mobile->GetComponent(kComponentGraphics)))
            animation->PlayServerAnimation(action, FrameSetLookup::kAnyVariant, step);
    }
    // The special mount carries the player without a picture of its own: the player's body stops
    // animating, standing idle, until the item comes off the mount layer.
    void SetPlayerSpecialMount(bool on) override
    {
        QMObjectManager* const objects = GetObjectManager();
        const std::shared_ptr<IQMObject> player = objects != nullptr ? objects->GetPlayer() : nullptr;
        if (player == nullptr)
            return;
        if (auto animation = std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(
                player->GetComponent(kComponentGraphics)))
        {
            animation->SetStopped(on);
            if (on)
                animation->ReturnToIdle();
        }
    }
    void EndDeathPresentation() override
    {
        if (QMWorldViewer* const viewer = QMWorldViewer::GetInstance())
            viewer->StopDeathEffects();
    }
    void EndWeatherEffect() override { ClearWeather(); }
    void RedrawRadar() override { qm_scenes::MarkRadarDirty(); }
    void RefreshPaperdoll(uint64_t id) override
    {
        if (const std::shared_ptr<PaperdollTextures::PaperdollTexture> texture =
                PaperdollTextures::FindTexture(id))
            texture->Rebuild();
    }
    bool IsInTargetList(uint64_t id) override { return qm_actions::GetTargeting().IsInTargetList(id); }
    void CheckCurrentTargetRange() override { qm_actions::GetTargeting().ValidateCurrentTarget(); }
    bool PopLastPet() override
    {
        PetList* pets = GetPetList();
        return pets != nullptr && pets->RemoveLast();
    }
};

AppObjectMessageServices s_objectMessageServices;
} // namespace

void InstallAppObjectMessageServices()
{
    ServiceSlot<ObjectMessageServices>::Install(&s_objectMessageServices);
}

void RemoveAppObjectMessageServices()
{
    ServiceSlot<ObjectMessageServices>::Install(nullptr);
}
