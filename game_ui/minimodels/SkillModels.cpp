// The skill list and the player's skill values.
#include "game_ui/minimodels/SkillModels.h"

#include "files/gamedata/GameData.h"
#include "files/strings/LanguageSettings.h"
#include "game/systems/Entitlements.h"
#include "game_ui/minimodels/MiniModelFields.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentSkill.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace qm_minimodels
{
namespace
{
constexpr uint32_t kSkillListCount = 59;

std::u16string SkillText(int32_t textId)
{
    LanguageSettings* language = GetLanguageSettings();
    return language != nullptr ? language->GetCurrentLanguageString(static_cast<uint32_t>(textId))
                               : std::u16string();
}
} // namespace

bool CMM_SkillList::WriteData(uint32_t /*id*/)
{
    for (uint32_t number = 1; number <= kSkillListCount; ++number)
    {
        const SkillRecord* record = FindSkillRecord(number);
        if (record == nullptr || !m_path.AppendIndex(record->value3))
            continue;
        WriteSignedField(m_path, "CSVId", static_cast<int32_t>(number));
        WriteWStringField(m_path, "skillName", SkillText(record->nameTextId));
        WriteWStringField(m_path, "skillDescription", SkillText(record->descriptionTextId));
        WriteBooleanField(m_path, "hasEntitlement",
                          Entitlements::Has(static_cast<uint32_t>(record->entitlementMask)));
        WriteSignedField(m_path, "iconId", record->iconId);
        m_path.RemoveLast();
    }
    WriteUnsignedField(m_path, "NumSkills", kSkillListCount);
    return true;
}

bool CMM_SkillDynamicData::WriteData(uint32_t id)
{
    const std::shared_ptr<IQMObject> player = GetWorldPlayer();
    const std::shared_ptr<QMObjectComponentSkill> skills =
        player != nullptr
            ? std::dynamic_pointer_cast<QMObjectComponentSkill>(player->GetComponent(kComponentSkill))
            : nullptr;
    const QMSkillEntry* entry =
        skills != nullptr && id <= 0x7FFFFFFFu ? skills->GetEntry(static_cast<int32_t>(id)) : nullptr;
    if (entry == nullptr)
    {
        for (const char* key : {"RealSkillValue", "TempSkillValue", "SkillState", "SkillCap"})
            WriteSignedField(m_path, key, 0);
        return true;
    }
    WriteUShortField(m_path, "RealSkillValue", entry->RealSkillValue);
    WriteUShortField(m_path, "TempSkillValue", entry->TempSkillValue);
    WriteByteField(m_path, "SkillState", entry->SkillState);
    WriteUShortField(m_path, "SkillCap", entry->SkillCap);
    return true;
}
} // namespace qm_minimodels
