// The skill component (type 9) of the player: 58 skill entries that the skill messages fill and
// the skill mini-model publishes.
#pragma once

#include "world/objects/IQMObjectComponent.h"

#include <array>

struct QMSkillEntry
{
    uint16_t TempSkillValue = 0;
    uint16_t RealSkillValue = 0;
    uint8_t SkillState = 0;
    uint16_t SkillCap = 0;
    // Kept for the skill code, which decides what they hold.
    std::shared_ptr<void> link;
    std::weak_ptr<void> weakLink;
};

class QMObjectComponentSkill final : public IQMObjectComponent
{
public:
    static constexpr int32_t kSkillCount = 58;

    QMObjectComponentSkill();

    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override;
    bool Detach() override { return true; }
    int32_t GetType() const override;
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    void OnObjectChanged(int32_t) override {}
    // Nothing to refresh; answers true.
    virtual bool Refresh() { return true; }

    // Null for an index outside 0-57.
    QMSkillEntry* GetEntry(int32_t index);
    const QMSkillEntry* GetEntry(int32_t index) const;
    uint16_t GetHeaderValue() const { return m_headerValue; }
    void SetHeaderValue(uint16_t value) { m_headerValue = value; }

private:
    void ClearValues();

    std::weak_ptr<IQMObject> m_owner;
    uint16_t m_headerValue = 0;
    std::array<QMSkillEntry, kSkillCount> m_entries;
};
