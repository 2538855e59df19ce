// The spellbook component (type 10) of a spellbook item: its kind, the number of its first
// spell and the 64 bits that say which spells it holds, as the spellbook message gives them.
#pragma once

#include "world/objects/IQMObjectComponent.h"

class QMObjectComponentSpellbook final : public IQMObjectComponent
{
public:
    QMObjectComponentSpellbook(uint16_t objType, uint16_t firstSpellNum, uint32_t spellsLow,
                               uint32_t spellsHigh);

    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override;
    bool Detach() override { return true; }
    int32_t GetType() const override;
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    void OnObjectChanged(int32_t) override {}

    // Overwrites the values in place when a later spellbook message arrives.
    void SetContents(uint16_t objType, uint16_t firstSpellNum, uint32_t spellsLow, uint32_t spellsHigh);
    uint16_t GetObjType() const { return m_objType; }
    uint16_t GetFirstSpellNum() const { return m_firstSpellNum; }
    uint32_t GetSpellsLow() const { return m_spells[0]; }
    uint32_t GetSpellsHigh() const { return m_spells[1]; }
    // Spell n of the book (1-64) is present when bit n - 1 is set.
    bool HasSpell(int32_t n) const;

private:
    uint16_t m_objType = 0;
    uint16_t m_firstSpellNum = 0;
    uint32_t m_spells[2] = {0, 0};
    std::weak_ptr<IQMObject> m_owner;
};
