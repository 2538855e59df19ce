// Skill component: the cleared entries and bounded access to them.
#include "world/objects/QMObjectComponentSkill.h"

#include "world/objects/ObjectTypes.h"

QMObjectComponentSkill::QMObjectComponentSkill()
{
    ClearValues();
}

bool QMObjectComponentSkill::Attach(const std::shared_ptr<IQMObject>& owner,
                                    const std::shared_ptr<const IQMObjectDefinition>&)
{
    m_owner = owner;
    ClearValues();
    return true;
}

int32_t QMObjectComponentSkill::GetType() const
{
    return kComponentSkill;
}

void QMObjectComponentSkill::ClearValues()
{
    for (QMSkillEntry& entry : m_entries)
    {
        entry.TempSkillValue = 0;
        entry.RealSkillValue = 0;
        entry.SkillState = 0;
        entry.SkillCap = 0;
    }
}

QMSkillEntry* QMObjectComponentSkill::GetEntry(int32_t index)
{
    return index >= 0 && index < kSkillCount ? &m_entries[static_cast<size_t>(index)] : nullptr;
}

const QMSkillEntry* QMObjectComponentSkill::GetEntry(int32_t index) const
{
    return index >= 0 && index < kSkillCount ? &m_entries[static_cast<size_t>(index)] : nullptr;
}
