// Spellbook component: stored values and the spell bit test.
#include "world/objects/QMObjectComponentSpellbook.h"

#include "world/objects/ObjectTypes.h"

QMObjectComponentSpellbook::QMObjectComponentSpellbook(uint16_t objType, uint16_t firstSpellNum,
                                                       uint32_t spellsLow, uint32_t spellsHigh)
{
    SetContents(objType, firstSpellNum, spellsLow, spellsHigh);
}

bool QMObjectComponentSpellbook::Attach(const std::shared_ptr<IQMObject>& owner,
                                        const std::shared_ptr<const IQMObjectDefinition>&)
{
    m_owner = owner;
    return true;
}

int32_t QMObjectComponentSpellbook::GetType() const
{
    return kComponentSpellbook;
}

void QMObjectComponentSpellbook::SetContents(uint16_t objType, uint16_t firstSpellNum, uint32_t spellsLow,
                                             uint32_t spellsHigh)
{
    m_objType = objType;
    m_firstSpellNum = firstSpellNum;
    m_spells[0] = spellsLow;
    m_spells[1] = spellsHigh;
}

bool QMObjectComponentSpellbook::HasSpell(int32_t n) const
{
    if (n < 1 || n > 64)
    {
        return false;
    }
    const int32_t bit = n - 1;
    return (m_spells[bit / 32] & (1u << (bit % 32))) != 0;
}
