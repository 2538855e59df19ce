// The radar's colour map: the height and colour of the highest house part on each cell, kept in
// groups of 4 x 4 cells so that repainting a block finds all its cells with one look-up.
#pragma once

#include "game_ui/maps/OverlayKeyMap.h"

#include <cstdint>

namespace qm_maps
{
// The radar's colour of a cell: its height and an RGBA colour.
struct OverlayCell
{
    int8_t height = 0;
    uint8_t colour[4] = {0, 0, 0, 0};
};

// The cells of one 4 x 4 block, row by row, and which of them are set.
struct OverlayCellGroup
{
    uint16_t present = 0;
    OverlayCell cells[16];

    // Column i and row j of the block; null when that cell is not set.
    const OverlayCell* Find(int32_t i, int32_t j) const { return At(static_cast<uint32_t>(j * 4 + i)); }
    const OverlayCell* At(uint32_t slot) const
    {
        return (present >> slot & 1u) != 0 ? &cells[slot] : nullptr;
    }
};

class OverlayColourMap
{
public:
    // By the cell key (x & 0xFFFF) << 16 | (y & 0xFFFF).
    OverlayCell* Find(uint32_t cellKey)
    {
        return const_cast<OverlayCell*>(static_cast<const OverlayColourMap&>(*this).Find(cellKey));
    }
    const OverlayCell* Find(uint32_t cellKey) const
    {
        const OverlayCellGroup* group = m_groups.Find(GroupKey(cellKey));
        return group != nullptr ? group->At(Slot(cellKey)) : nullptr;
    }
    // The cell under the key, a default one put there first when it is new.
    OverlayCell& operator[](uint32_t cellKey)
    {
        OverlayCellGroup& group = m_groups[GroupKey(cellKey)];
        const uint32_t slot = Slot(cellKey);
        if ((group.present >> slot & 1u) == 0)
        {
            group.present = static_cast<uint16_t>(group.present | 1u << slot);
            group.cells[slot] = OverlayCell{};
        }
        return group.cells[slot];
    }
    // The block whose top-left cell has the key (both coordinates multiples of 4); null when none
    // of its cells is set.
    const OverlayCellGroup* FindGroup(uint32_t cornerKey) const { return m_groups.Find(GroupKey(cornerKey)); }
    // Empties the map in constant time, keeping its room.
    void Clear() { m_groups.Clear(); }

private:
    // Cells whose 16-bit x and y differ only in their two lowest bits share a group.
    static uint32_t GroupKey(uint32_t cellKey) { return cellKey & 0xFFFCFFFCu; }
    static uint32_t Slot(uint32_t cellKey) { return (cellKey >> 16 & 3u) | (cellKey & 3u) << 2; }

    OverlayKeyMap<OverlayCellGroup> m_groups;
};
} // namespace qm_maps
