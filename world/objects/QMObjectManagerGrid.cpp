// The object grid of the object manager: 49 column and 49 row slots bound on demand to exact
// world coordinates within 24 cells of the centre, the objects standing on each cell with their
// stack indexes, and the dropping of whatever leaves the window.
#include "world/objects/QMObjectManager.h"

#include "world/objects/ObjectManagerServices.h"

#include <algorithm>
#include <cstdlib>

namespace
{
bool IsFartherThanReach(int32_t a, int32_t b)
{
    return std::llabs(int64_t{a} - int64_t{b}) > QMObjectManager::kGridReach;
}
} // namespace

int32_t QMObjectManager::FindColumn(int32_t x) const
{
    for (int32_t slot = 0; slot < kGridSize; ++slot)
    {
        if (m_columnKeys[static_cast<size_t>(slot)] == x)
        {
            return slot;
        }
    }
    return kNoSlot;
}

int32_t QMObjectManager::FindRow(int32_t y) const
{
    for (int32_t slot = 0; slot < kGridSize; ++slot)
    {
        if (m_rowKeys[static_cast<size_t>(slot)] == y)
        {
            return slot;
        }
    }
    return kNoSlot;
}

int32_t QMObjectManager::AllocateColumn(int32_t x)
{
    if (m_centreSet && IsFartherThanReach(m_centreX, x))
    {
        return kNoSlot;
    }
    for (int32_t column = 0; column < kGridSize; ++column)
    {
        if (m_columnKeys[static_cast<size_t>(column)] == -1)
        {
            for (int32_t row = 0; row < kGridSize; ++row)
            {
                ClearGridCell(column * kGridSize + row);
            }
            m_columnKeys[static_cast<size_t>(column)] = x;
            return column;
        }
    }
    return kNoSlot;
}

int32_t QMObjectManager::AllocateRow(int32_t y)
{
    if (m_centreSet && IsFartherThanReach(m_centreY, y))
    {
        return kNoSlot;
    }
    for (int32_t row = 0; row < kGridSize; ++row)
    {
        if (m_rowKeys[static_cast<size_t>(row)] == -1)
        {
            for (int32_t column = 0; column < kGridSize; ++column)
            {
                ClearGridCell(column * kGridSize + row);
            }
            m_rowKeys[static_cast<size_t>(row)] = y;
            return row;
        }
    }
    return kNoSlot;
}

void QMObjectManager::FindOrAllocateGridSlots(int32_t x, int32_t y, int32_t& column, int32_t& row)
{
    column = FindColumn(x);
    if (column == kNoSlot)
    {
        column = AllocateColumn(x);
    }
    row = FindRow(y);
    if (row == kNoSlot)
    {
        row = AllocateRow(y);
    }
}

QMObjectManager::GridEntry& QMObjectManager::FindOrAddGridEntry(const QMObjectPtr& object)
{
    const uint64_t id = object->GetId();
    auto found = m_gridEntries.find(id);
    if (found == m_gridEntries.end())
    {
        auto entry = std::make_unique<GridEntry>();
        entry->object = object;
        return *m_gridEntries.emplace(id, std::move(entry)).first->second;
    }
    GridEntry& entry = *found->second;
    const int32_t column = FindColumn(entry.x);
    const int32_t row = FindRow(entry.y);
    if (column == kNoSlot || row == kNoSlot)
    {
        WorldDebugPrintf("DO(Add) - object type %u already in world map but not grid(%d, %d)\n",
                         object->GetType(), entry.x, entry.y);
    }
    else
    {
        TakeOutOfCell(entry);
        WorldDebugPrintf("DO(Add) - object type %u already in world at %d,%d\n", object->GetType(), entry.x,
                         entry.y);
    }
    entry.object = object;
    return entry;
}

void QMObjectManager::PlaceInCell(GridEntry& entry, int32_t column, int32_t row)
{
    // One above the highest index of the key in the cell, and never below the first: what a walk
    // over the cell's entries of the same key would give, found without the walk.
    GridCell& cell = CellAt(column, row);
    const int32_t key = entry.object->GetDrawOrderKey();
    std::map<int32_t, uint32_t>& indexes = cell.stacks[key];
    const int32_t index =
        indexes.empty() ? kFirstStackIndex : std::max(kFirstStackIndex, indexes.rbegin()->first + 1);
    entry.object->SetStackIndex(index);
    ++indexes[index];
    entry.cell = CellIndex(column, row);
    entry.where = cell.entries.insert(cell.entries.end(), &entry);
    entry.drawKey = key;
    entry.stackIndex = index;
}

bool QMObjectManager::TakeOutOfCell(GridEntry& entry)
{
    if (entry.cell == kNoCell)
    {
        return false;
    }
    GridCell& cell = m_cells[static_cast<size_t>(entry.cell)];
    cell.entries.erase(entry.where);
    const auto key = cell.stacks.find(entry.drawKey);
    if (key != cell.stacks.end())
    {
        const auto index = key->second.find(entry.stackIndex);
        if (index != key->second.end() && --index->second == 0)
        {
            key->second.erase(index);
        }
        if (key->second.empty())
        {
            cell.stacks.erase(key);
        }
    }
    entry.cell = kNoCell;
    return true;
}

bool QMObjectManager::AddToGrid(int32_t x, int32_t y, const QMObjectPtr& object)
{
    if (object == nullptr)
    {
        return false;
    }
    if (object->HasComponent(kComponentMulti))
    {
        return true;
    }
    CriticalSectionLock lock(m_gridLock);
    int32_t column = kNoSlot;
    int32_t row = kNoSlot;
    FindOrAllocateGridSlots(x, y, column, row);
    GridEntry& entry = FindOrAddGridEntry(object);
    entry.x = x;
    entry.y = y;
    if (column == kNoSlot || row == kNoSlot)
    {
        return false;
    }
    PlaceInCell(entry, column, row);
    return true;
}

void QMObjectManager::MoveInGrid(const QMObjectPtr& object)
{
    if (object == nullptr || !object->IsServerObject())
    {
        return;
    }
    CriticalSectionLock lock(m_gridLock);
    auto found = m_gridEntries.find(object->GetId());
    if (found == m_gridEntries.end())
    {
        return;
    }
    GridEntry& entry = *found->second;
    const QMCellPosition position = object->GetPosition();
    if (position.x == entry.x && position.y == entry.y)
    {
        return;
    }
    int32_t column = FindColumn(entry.x);
    int32_t row = FindRow(entry.y);
    if (column == kNoSlot || row == kNoSlot)
    {
        WorldDebugPrintf("Didn't remove moving object type %u from %d,%d (perhaps it was at %d,%d)\n",
                         object->GetType(), entry.x, entry.y, position.x, position.y);
    }
    else
    {
        TakeOutOfCell(entry);
    }
    entry.x = position.x;
    entry.y = position.y;
    FindOrAllocateGridSlots(entry.x, entry.y, column, row);
    if (column == kNoSlot || row == kNoSlot)
    {
        WorldDebugPrintf("Didn't add moving object type %u to %d,%d\n", object->GetType(), entry.x, entry.y);
        return;
    }
    PlaceInCell(entry, column, row);
}

bool QMObjectManager::RemoveFromGrid(uint64_t id)
{
    CriticalSectionLock lock(m_gridLock);
    auto found = m_gridEntries.find(id);
    if (found == m_gridEntries.end())
    {
        return false;
    }
    GridEntry& entry = *found->second;
    const int32_t column = FindColumn(entry.x);
    const int32_t row = FindRow(entry.y);
    const uint32_t type = entry.object != nullptr ? entry.object->GetType() : 0;
    const QMCellPosition position = entry.object != nullptr ? entry.object->GetPosition() : QMCellPosition{};
    if (position.x != entry.x || position.y != entry.y)
    {
        WorldDebugPrintf("Told to remove object %u from %d,%d but it's currently at %d,%d\n", type, entry.x,
                         entry.y, position.x, position.y);
    }
    const bool bound = column != kNoSlot && row != kNoSlot;
    if (bound)
    {
        if (!TakeOutOfCell(entry))
        {
            WorldDebugPrintf("Didn't remove object type %u from %d,%d (perhaps it was at %d,%d)\n", type,
                             entry.x, entry.y, position.x, position.y);
        }
    }
    // The object may die with the entry; keep it until the lock is gone.
    const QMObjectPtr keep = entry.object;
    m_gridEntries.erase(found);
    return bound;
}

bool QMObjectManager::GetObjectsAt(int32_t x, int32_t y, std::vector<QMObjectPtr>& list)
{
    CriticalSectionLock lock(m_gridLock);
    const int32_t column = FindColumn(x);
    const int32_t row = FindRow(y);
    if (column == kNoSlot || row == kNoSlot)
    {
        return false;
    }
    for (const GridEntry* entry : CellAt(column, row).entries)
    {
        list.push_back(entry->object);
    }
    return true;
}

bool QMObjectManager::MoveEntryToCellEnd(int32_t column, int32_t row, uint64_t id)
{
    const auto found = m_gridEntries.find(id);
    if (found == m_gridEntries.end() || found->second->cell != CellIndex(column, row))
    {
        return false;
    }
    std::list<GridEntry*>& entries = CellAt(column, row).entries;
    entries.splice(entries.end(), entries, found->second->where);
    return true;
}

void QMObjectManager::RaiseCorpse(uint64_t id)
{
    const QMObjectPtr object = FindObject(id);
    if (object == nullptr || !object->IsCorpse())
    {
        return;
    }
    const QMCellPosition position = object->GetPosition();
    std::vector<QMObjectPtr> corpses;
    {
        CriticalSectionLock lock(m_gridLock);
        const int32_t column = FindColumn(position.x);
        const int32_t row = FindRow(position.y);
        if (column == kNoSlot || row == kNoSlot)
        {
            return;
        }
        MoveEntryToCellEnd(column, row, id);
        // The corpses are numbered again in cell order; their entries keep the new numbers so that
        // the next item of their key counts from them.
        GridCell& cell = CellAt(column, row);
        int32_t index = 0;
        for (GridEntry* entry : cell.entries)
        {
            if (entry->object == nullptr || !entry->object->IsCorpse())
            {
                continue;
            }
            std::map<int32_t, uint32_t>& indexes = cell.stacks[entry->drawKey];
            const auto old = indexes.find(entry->stackIndex);
            if (old != indexes.end() && --old->second == 0)
            {
                indexes.erase(old);
            }
            ++indexes[index];
            entry->stackIndex = index;
            entry->object->SetStackIndex(index++);
            corpses.push_back(entry->object);
        }
    }
    for (const QMObjectPtr& corpse : corpses)
    {
        corpse->NotifyChanged(kChangeWorldPosition);
    }
}

int32_t QMObjectManager::ClearGridCell(int32_t cellIndex)
{
    GridCell& cell = m_cells[static_cast<size_t>(cellIndex)];
    if (cell.entries.empty())
    {
        return 0;
    }
    std::vector<uint64_t> dropped;
    int32_t count = 0;
    {
        CriticalSectionLock lock(m_objectLock);
        std::list<GridEntry*> entries;
        entries.swap(cell.entries);
        cell.stacks.clear();
        for (GridEntry* entry : entries)
        {
            ++count;
            // The entry dies with its map slot; only its object is used from here on.
            entry->cell = kNoCell;
            const QMObjectPtr object = entry->object;
            if (object == nullptr)
            {
                continue;
            }
            const uint64_t id = object->GetId();
            m_gridEntries.erase(id);
            if (object == m_player)
            {
                continue;
            }
            DetachObject(object);
            if (object->IsMobile())
            {
                DeleteObject(id);
            }
            else
            {
                m_objects.erase(id);
                ObjectsChanged();
                dropped.push_back(id);
            }
        }
    }
    if (!dropped.empty())
    {
        GetService<IObjectManagerUserActions>().OnObjectsDropped(dropped);
    }
    return count;
}

void QMObjectManager::SetGridCenter(int32_t x, int32_t y)
{
    {
        CriticalSectionLock lock(m_gridLock);
        m_centreX = x;
        m_centreY = y;
        m_centreSet = true;
        for (int32_t row = 0; row < kGridSize; ++row)
        {
            const int32_t key = m_rowKeys[static_cast<size_t>(row)];
            if (key != -1 && IsFartherThanReach(y, key))
            {
                for (int32_t column = 0; column < kGridSize; ++column)
                {
                    ClearGridCell(column * kGridSize + row);
                }
                m_rowKeys[static_cast<size_t>(row)] = -1;
            }
        }
        for (int32_t column = 0; column < kGridSize; ++column)
        {
            const int32_t key = m_columnKeys[static_cast<size_t>(column)];
            if (key != -1 && IsFartherThanReach(x, key))
            {
                for (int32_t row = 0; row < kGridSize; ++row)
                {
                    ClearGridCell(column * kGridSize + row);
                }
                m_columnKeys[static_cast<size_t>(column)] = -1;
            }
        }
    }
    GetService<IObjectManagerMultis>().UpdateVisibleMultis(x, y);
}

void QMObjectManager::ResendGridCenter()
{
    int32_t x = 0;
    int32_t y = 0;
    {
        CriticalSectionLock lock(m_gridLock);
        if (!m_centreSet)
        {
            return;
        }
        x = m_centreX;
        y = m_centreY;
    }
    GetService<IObjectManagerMultis>().UpdateVisibleMultis(x, y);
}

bool QMObjectManager::IsGridCenterSet()
{
    CriticalSectionLock lock(m_gridLock);
    return m_centreSet;
}

bool QMObjectManager::GetGridCenter(int32_t& x, int32_t& y)
{
    CriticalSectionLock lock(m_gridLock);
    if (!m_centreSet)
    {
        return false;
    }
    x = m_centreX;
    y = m_centreY;
    return true;
}
