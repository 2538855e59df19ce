// The mobile status, mobile name and current target models.
#include "game_ui/minimodels/MobileStatusModels.h"

#include "game/handlers/MobileStatusPacketHandler.h"
#include "game_ui/minimodels/MiniModelFields.h"
#include "game_ui/minimodels/MiniModelServices.h"
#include "game_ui/minimodels/PlayerStatusModel.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/StatusAccessors.h"

#include <initializer_list>

namespace qm_minimodels
{
namespace
{
// The definition property that holds a body's gender; its presence means the body has a paperdoll.
constexpr uint8_t kGenderProperty = 10;
constexpr uint8_t kMobileTargetKind = 2;

// A UI id names the game object whose id has a zero high word.
uint64_t GameId(uint32_t id)
{
    return static_cast<uint64_t>(id);
}

bool CanHavePaperdoll(uint64_t objectId)
{
    const std::shared_ptr<IQMObject> object = FindWorldObject(objectId);
    if (object == nullptr)
        return false;
    const std::shared_ptr<const IQMObjectDefinition> definition = FindObjectDefinition(object->GetType());
    return definition != nullptr && definition->HasProperty(kGenderProperty);
}
} // namespace

// ---- MobileStatus ------------------------------------------------------------------------------

CMM_MobileStatus::CMM_MobileStatus() = default;
CMM_MobileStatus::~CMM_MobileStatus() = default;

void CMM_MobileStatus::OnRegister(uint32_t id)
{
    if (std::shared_ptr<IPaperdollTexture> texture = GetMiniModelPaperdolls().GetTexture(GameId(id)))
    {
        m_textures[id] = texture;
        texture->Rebuild();
    }
    SendStatusRequest(id);
}

void CMM_MobileStatus::OnUnregister(uint32_t id)
{
    m_textures.erase(id);
    GetMiniModelPaperdolls().ReleaseTexture(GameId(id));
    SendCloseStatusRequest(id);
    m_lastStatus.erase(id);
}

bool CMM_MobileStatus::WriteData(uint32_t id)
{
    const std::shared_ptr<IQMObject> object = FindWorldObject(GameId(id));
    if (object == nullptr)
        return false;
    const std::shared_ptr<const IQMObjectDefinition> definition = FindObjectDefinition(object->GetType());
    LuaVariablePath& path = m_path;
    if (const QMMobileStatusBlock* status = GetMobileStatus(object))
    {
        const auto last = m_lastStatus.find(id);
        if (last != m_lastStatus.end() && MobileStatusEquals(last->second, *status))
            return false;
        m_lastStatus[id] = *status;
        WriteUnsignedField(path, "CurrentHealth", status->CurrentHealth);
        WriteUnsignedField(path, "MaxHealth", status->MaxHealth);
        WriteWStringField(path, "MobName", MobileStatusName(*status));
        WriteSignedField(path, "Notoriety", static_cast<int32_t>(status->Notoriety));
        WriteUnsignedField(path, "CurrentMana", status->CurrentMana);
        WriteUnsignedField(path, "MaxMana", status->MaxMana);
        WriteUnsignedField(path, "CurrentStamina", status->CurrentStamina);
        WriteUnsignedField(path, "MaxStamina", status->MaxStamina);
        WriteBooleanField(path, "IsDead", status->CurrentHealth == 0);
        WriteSignedField(path, "Race", status->Race);
        WriteBooleanField(path, "MyPet", status->MyPet != 0);
        if (definition != nullptr && definition->HasProperty(kGenderProperty))
            WriteUnsignedField(path, "Gender", definition->GetProperty(kGenderProperty));
        else
            WriteZeroField(path, "Gender");
        GetMiniModelTargeting().UpdateHealthBarOverlays(GameId(id), status->CurrentHealth, status->MaxHealth,
                                                        GetHealthBarVisualState(*status));
        return true;
    }
    // Not a mobile: the window finds a zeroed table and the registration ends.
    for (const char* key : {"CurrentHealth", "MaxHealth"})
        WriteSignedField(path, key, 0);
    WriteWStringField(path, "MobName", u"");
    WriteSignedField(path, "Notoriety", 0);
    for (const char* key : {"CurrentMana", "MaxMana", "CurrentStamina", "MaxStamina"})
        WriteSignedField(path, key, 0);
    WriteSignedField(path, "Race", 1);
    WriteZeroField(path, "Gender");
    DropRegistration(id, false);
    return true;
}

// ---- MobileName --------------------------------------------------------------------------------

bool CMM_MobileName::WriteData(uint32_t id)
{
    const std::shared_ptr<IQMObject> object = FindWorldObject(GameId(id));
    if (object == nullptr || !object->HasComponent(kComponentStatus))
        return false;
    const QMMobileStatusBlock* status = GetMobileStatus(object);
    WriteSignedField(m_path, "Notoriety", status != nullptr ? static_cast<int32_t>(status->Notoriety) : 0);
    std::u16string name;
    if (!GetMiniModelItemProperties().FindName(GameId(id), name) && status != nullptr)
        name = MobileStatusName(*status);
    WriteWStringField(m_path, "MobName", name);
    return true;
}

// ---- CurrentTarget -----------------------------------------------------------------------------

CMM_CurrentTarget::CMM_CurrentTarget() = default;
CMM_CurrentTarget::~CMM_CurrentTarget() = default;

void CMM_CurrentTarget::ReleaseTargetTexture()
{
    if (m_textureId == 0)
        return;
    m_texture.reset();
    GetMiniModelPaperdolls().ReleaseTexture(m_textureId);
    m_textureId = 0;
}

bool CMM_CurrentTarget::WriteData(uint32_t /*id*/)
{
    uint64_t targetId = 0;
    uint8_t kind = 0;
    GetMiniModelTargeting().GetCurrentTarget(targetId, kind);
    const uint32_t uiId = static_cast<uint32_t>(targetId);
    WriteBooleanField(m_path, "HasTarget", kind >= 2 && kind <= 4);
    WriteUnsignedField(m_path, "TargetId", uiId);
    WriteSignedField(m_path, "TargetType", kind);
    if (m_textureId != GameId(uiId))
    {
        ReleaseTargetTexture();
        if (uiId != 0 && kind == kMobileTargetKind && CanHavePaperdoll(GameId(uiId)))
        {
            m_textureId = GameId(uiId);
            m_texture = GetMiniModelPaperdolls().GetTexture(m_textureId);
            if (m_texture)
                m_texture->Rebuild();
        }
    }
    WriteBooleanField(m_path, "HasPaperdoll", m_textureId != 0);
    return true;
}

void CMM_CurrentTarget::OnUnregister(uint32_t /*id*/)
{
    ReleaseTargetTexture();
}
} // namespace qm_minimodels
