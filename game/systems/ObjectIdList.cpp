// The linear id list.
#include "game/systems/ObjectIdList.h"

#include <algorithm>

bool ObjectIdList::ContainsEntry(uint64_t id) const
{
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

bool ObjectIdList::RemoveEntry(uint64_t id)
{
    const auto found = std::find(m_ids.begin(), m_ids.end(), id);
    if (found == m_ids.end())
        return false;
    m_ids.erase(found);
    return true;
}

bool ObjectIdList::RemoveLast()
{
    if (m_ids.empty())
        return false;
    m_ids.pop_back();
    return true;
}
