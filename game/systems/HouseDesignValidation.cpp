// The design validation: which pieces of the edited house something supports, floor by floor.
// A floor piece needs a carrying piece below it or a chain of walls leading to one; a roof needs
// support or a roof chain leading to it; the third class hangs on marked floor pieces or on
// connected neighbours. Runs on every change and every drag move, so it stays allocation-free.
#include "game/systems/HousingSystem.h"

namespace
{
// The wall and roof walks give up after this many tiles.
constexpr int32_t kHouseWalkLimit = 18;
constexpr int32_t kWalkDirections[4][2] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}};

bool InHouseGrid(int32_t dx, int32_t dy)
{
    return dx >= 0 && dx < kHouseGridSize && dy >= 0 && dy < kHouseGridSize;
}

// Whether a piece with `own` connects to its neighbour at (stepX, stepY) holding `other`.
bool PiecesConnect(uint16_t own, uint16_t other, int32_t stepX, int32_t stepY)
{
    auto both = [own, other](uint16_t mine, uint16_t theirs)
    { return (own & mine) != 0 && (other & theirs) != 0; };
    if (stepX < 0)
    {
        return both(kHouseWestA, kHouseEastA) || both(kHouseWestB, kHouseEastB);
    }
    if (stepX > 0)
    {
        return both(kHouseEastA, kHouseWestA) || both(kHouseEastB, kHouseWestB);
    }
    if (stepY < 0)
    {
        return both(kHouseNorthA, kHouseSouthA) || both(kHouseNorthB, kHouseSouthB);
    }
    return both(kHouseSouthA, kHouseNorthA) || both(kHouseSouthB, kHouseNorthB);
}
} // namespace

void HousingSystem::ValidateDesign()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int32_t stories = std::min(m_numberOfStories, kHouseFloorCount);
    for (int32_t floor = 0; floor < stories; ++floor)
    {
        ValidateFloor(floor);
    }
}

void HousingSystem::ValidateFloor(int32_t floor)
{
    const uint8_t support = floor == 0 ? 1 : 0;
    for (int32_t dx = 0; dx < kHouseGridSize; ++dx)
    {
        for (int32_t dy = 0; dy < kHouseGridSize; ++dy)
        {
            HouseTile& tile = TileAt(dx, dy, floor);
            tile.fromBelow = support;
            tile.adjacent = support;
            tile.roofSupport = support;
            tile.settled = support;
            tile.floorMark = 0;
            tile.thirdMark = 0;
            tile.roofMark = 0;
        }
    }
    if (floor > 0)
    {
        SupportFromBelow(floor);
    }
    SpreadSupport(floor);

    const bool topFloor = floor == m_numberOfStories - 1;
    for (int32_t dx = 1; dx < kHouseGridSize; ++dx)
    {
        for (int32_t dy = 1; dy < kHouseGridSize; ++dy)
        {
            HouseTile& tile = TileAt(dx, dy, floor);
            const HouseComponentSlot& slot = tile.slots[kHouseSlotFloor];
            if (slot.object == nullptr || slot.kind == 8)
            {
                continue;
            }
            if (floor > 0 && TileAt(dx, dy, floor - 1).slots[kHouseSlotFloor].kind == 1)
            {
                continue;
            }
            if (slot.kind == 1 && topFloor)
            {
                continue;
            }
            if (floor == 0 || tile.fromBelow != 0 || tile.adjacent != 0)
            {
                tile.floorMark = 1;
            }
        }
    }

    for (int32_t dx = 0; dx < kHouseGridSize; ++dx)
    {
        for (int32_t dy = 0; dy < kHouseGridSize; ++dy)
        {
            HouseTile& tile = TileAt(dx, dy, floor);
            if (tile.slots[kHouseSlotRoof].object == nullptr)
            {
                continue;
            }
            if (floor == 0 || tile.fromBelow != 0 || tile.roofSupport != 0 || tile.floorMark != 0)
            {
                tile.roofMark = 1;
            }
        }
    }

    MarkThirdSlots(floor);
}

void HousingSystem::SupportFromBelow(int32_t floor)
{
    for (int32_t dx = 0; dx < kHouseGridSize; ++dx)
    {
        for (int32_t dy = 0; dy < kHouseGridSize; ++dy)
        {
            const HouseTile& below = TileAt(dx, dy, floor - 1);
            const HouseComponentSlot& carrier = below.slots[kHouseSlotThird];
            if (carrier.object == nullptr || below.thirdMark == 0)
            {
                continue;
            }
            bool found = false;
            const uint16_t flags = DefinitionFlags(carrier.id, found);
            if (!found || (flags & kHouseCarrying) == 0)
            {
                continue;
            }
            HouseTile& tile = TileAt(dx, dy, floor);
            tile.fromBelow = 1;
            // Neighbours beyond the grid's edge do not exist; they are skipped.
            if ((flags & kHouseWestEdge) != 0)
            {
                if (InHouseGrid(dx + 1, dy))
                {
                    HouseTile& east = TileAt(dx + 1, dy, floor);
                    east.adjacent = 1;
                    east.roofSupport = 1;
                }
            }
            else if ((flags & kHouseNorthEdge) != 0 && InHouseGrid(dx, dy + 1))
            {
                HouseTile& south = TileAt(dx, dy + 1, floor);
                south.adjacent = 1;
                south.roofSupport = 1;
            }
            const HouseComponentSlot& own = tile.slots[kHouseSlotFloor];
            if (!own.IsEmpty() && own.kind != 8)
            {
                for (const auto& step : kWalkDirections)
                {
                    if (InHouseGrid(dx + step[0], dy + step[1]))
                    {
                        TileAt(dx + step[0], dy + step[1], floor).adjacent = 1;
                    }
                }
            }
            if (!tile.slots[kHouseSlotRoof].IsEmpty())
            {
                for (int32_t ox = -1; ox <= 1; ++ox)
                {
                    for (int32_t oy = -1; oy <= 1; ++oy)
                    {
                        if (InHouseGrid(dx + ox, dy + oy))
                        {
                            TileAt(dx + ox, dy + oy, floor).roofSupport = 1;
                        }
                    }
                }
            }
        }
    }
}

void HousingSystem::SpreadSupport(int32_t floor)
{
    if (floor == 0)
    {
        return; // the reset already gave every ground tile full support
    }
    bool changed = true;
    while (changed)
    {
        changed = false;
        for (int32_t dx = 0; dx < kHouseGridSize; ++dx)
        {
            for (int32_t dy = 0; dy < kHouseGridSize; ++dy)
            {
                HouseTile& tile = TileAt(dx, dy, floor);
                if (tile.settled != 0)
                {
                    continue;
                }
                const HouseComponentSlot& wall = tile.slots[kHouseSlotFloor];
                const bool hasRoof = tile.slots[kHouseSlotRoof].object != nullptr;
                bool runRoofWalks = false;
                if ((tile.fromBelow != 0 || tile.adjacent != 0) && wall.object != nullptr && wall.kind != 8)
                {
                    for (const auto& step : kWalkDirections)
                    {
                        changed = WallWalk(dx, dy, floor, step[0], step[1]) || changed;
                    }
                    runRoofWalks = hasRoof;
                    tile.settled = 1;
                }
                else if (tile.roofSupport != 0 && hasRoof)
                {
                    runRoofWalks = true;
                    tile.settled = 1;
                }
                if (runRoofWalks)
                {
                    for (const auto& step : kWalkDirections)
                    {
                        changed = RoofWalk(dx, dy, floor, step[0], step[1]) || changed;
                    }
                }
            }
        }
    }
}

bool HousingSystem::WallWalk(int32_t dx, int32_t dy, int32_t floor, int32_t stepX, int32_t stepY)
{
    for (int32_t steps = 1; steps <= kHouseWalkLimit; ++steps)
    {
        const int32_t x = dx + stepX * steps;
        const int32_t y = dy + stepY * steps;
        if (!InFootprint(x, y))
        {
            return false;
        }
        const HouseTile& next = TileAt(x, y, floor);
        const HouseComponentSlot& wall = next.slots[kHouseSlotFloor];
        if (wall.object == nullptr || wall.kind == 8)
        {
            return false;
        }
        if (next.fromBelow != 0 || next.adjacent != 0)
        {
            for (int32_t back = 1; back <= steps; ++back)
            {
                TileAt(dx + stepX * back, dy + stepY * back, floor).adjacent = 1;
            }
            return true;
        }
    }
    return false;
}

bool HousingSystem::RoofWalk(int32_t dx, int32_t dy, int32_t floor, int32_t stepX, int32_t stepY)
{
    for (int32_t steps = 1; steps <= kHouseWalkLimit; ++steps)
    {
        const int32_t x = dx + stepX * steps;
        const int32_t y = dy + stepY * steps;
        if (!InFootprint(x, y))
        {
            return false;
        }
        const HouseTile& next = TileAt(x, y, floor);
        if (next.slots[kHouseSlotRoof].object == nullptr)
        {
            return false;
        }
        if (next.fromBelow != 0 || next.roofSupport != 0)
        {
            for (int32_t back = 1; back <= steps; ++back)
            {
                TileAt(dx + stepX * back, dy + stepY * back, floor).roofSupport = 1;
            }
            return true;
        }
    }
    return false;
}

bool HousingSystem::IsTileBlocked(int32_t dx, int32_t dy, int32_t floor) const
{
    const int32_t kind = m_tiles[TileIndex(dx, dy, floor)].slots[kHouseSlotFloor].kind;
    if (kind == 6 || kind == 1)
    {
        return true;
    }
    return floor > 0 && m_tiles[TileIndex(dx, dy, floor - 1)].slots[kHouseSlotFloor].kind == 1;
}

bool HousingSystem::PassesEdgeTests(uint16_t flags, int32_t dx, int32_t dy) const
{
    if (dx == 0 && dy == 0 && (flags & kHouseCorner) == 0)
    {
        return false;
    }
    if (dx == 0 && (flags & kHouseWestEdge) == 0)
    {
        return false;
    }
    return dy != 0 || (flags & kHouseNorthEdge) != 0;
}

void HousingSystem::MarkThirdSlots(int32_t floor)
{
    for (int32_t dx = 0; dx < kHouseGridSize; ++dx)
    {
        for (int32_t dy = 0; dy < kHouseGridSize; ++dy)
        {
            TileAt(dx, dy, floor).thirdMark = 0;
        }
    }
    auto floorMarked = [this, floor](int32_t x, int32_t y)
    { return InHouseGrid(x, y) && m_tiles[TileIndex(x, y, floor)].floorMark != 0; };

    for (int32_t dx = 0; dx < kHouseGridSize; ++dx)
    {
        for (int32_t dy = 0; dy < kHouseGridSize; ++dy)
        {
            HouseTile& tile = TileAt(dx, dy, floor);
            const HouseComponentSlot& piece = tile.slots[kHouseSlotThird];
            if (piece.object == nullptr)
            {
                continue;
            }
            bool found = false;
            const uint16_t flags = DefinitionFlags(piece.id, found);
            if (!found || !PassesEdgeTests(flags, dx, dy) || (flags & kHouseBlocking) == 0)
            {
                continue;
            }
            if (IsTileBlocked(dx, dy, floor))
            {
                continue;
            }
            const bool supported =
                tile.fromBelow != 0 || tile.floorMark != 0 ||
                ((flags & kHouseNorthEdge) != 0 && InFootprint(dx, dy + 1) && floorMarked(dx, dy + 1)) ||
                ((flags & kHouseWestEdge) != 0 && floorMarked(dx + 1, dy)) ||
                ((flags & kHouseCorner) != 0 && floorMarked(dx + 1, dy + 1));
            if (supported)
            {
                tile.thirdMark = 1;
            }
        }
    }

    static constexpr int32_t kNeighbourOrder[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    for (int32_t dx = 0; dx < kHouseGridSize; ++dx)
    {
        for (int32_t dy = 0; dy < kHouseGridSize; ++dy)
        {
            HouseTile& tile = TileAt(dx, dy, floor);
            const HouseComponentSlot& piece = tile.slots[kHouseSlotThird];
            if (piece.object == nullptr || tile.thirdMark != 0)
            {
                continue;
            }
            bool found = false;
            const uint16_t flags = DefinitionFlags(piece.id, found);
            if (!found || !PassesEdgeTests(flags, dx, dy) || IsTileBlocked(dx, dy, floor))
            {
                continue;
            }
            for (const auto& step : kNeighbourOrder)
            {
                const int32_t x = dx + step[0];
                const int32_t y = dy + step[1];
                if (!InFootprint(x, y))
                {
                    continue;
                }
                const HouseTile& neighbour = TileAt(x, y, floor);
                const HouseComponentSlot& other = neighbour.slots[kHouseSlotThird];
                if (other.object == nullptr || neighbour.thirdMark == 0)
                {
                    continue;
                }
                bool otherFound = false;
                const uint16_t otherFlags = DefinitionFlags(other.id, otherFound);
                if (otherFound && PiecesConnect(flags, otherFlags, step[0], step[1]))
                {
                    tile.thirdMark = 1;
                    break;
                }
            }
        }
    }
}

void HousingSystem::ApplyMarks()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (HouseTile& tile : m_tiles)
    {
        HouseComponentSlot& wall = tile.slots[kHouseSlotFloor];
        if (wall.object != nullptr && wall.kind != 8)
        {
            wall.object->SetHue(tile.floorMark != 0 ? 0 : kHouseInvalidHue);
        }
        HouseComponentSlot& roof = tile.slots[kHouseSlotRoof];
        if (roof.object != nullptr)
        {
            roof.object->SetHue(tile.roofMark != 0 ? 0 : kHouseInvalidHue);
        }
        for (HouseComponentSlot& slot : tile.slots)
        {
            ApplyAlpha(slot);
        }
    }
}

void HousingSystem::Recount()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    int32_t components = 0;
    int32_t fixtures = 0;
    auto count = [&components, &fixtures](const HouseComponentSlot& slot)
    {
        if (slot.IsEmpty() || slot.kind == 8)
        {
            return;
        }
        if (slot.kind == 3 || slot.kind == 6)
        {
            ++fixtures;
        }
        else
        {
            ++components;
        }
    };
    for (const HouseTile& tile : m_tiles)
    {
        for (const HouseComponentSlot& slot : tile.slots)
        {
            count(slot);
        }
    }
    for (const HouseComponentSlot& slot : m_frontRow)
    {
        count(slot);
    }
    m_componentCount = components;
    m_fixtureCount = fixtures;
    m_designChanged = true;
}

void HousingSystem::GetLimits(int32_t& maxComponents, int32_t& maxFixtures) const
{
    const int32_t w = m_width;
    const int32_t d = m_depth;
    const int32_t s = m_numberOfStories;
    const int32_t inner = (w - 1) * (d - 1);
    // The quarter and the fixture share are taken in single precision, as the server counts.
    maxComponents = (inner + 2 * (w + d) - 4) * s +
                    static_cast<int32_t>(static_cast<float>(inner * s) * 0.25f) + 3 * (w - 1) + 2 * (d - 1);
    maxFixtures = static_cast<int32_t>(static_cast<float>(maxComponents) * 0.05f);
}

bool HousingSystem::HasUnsupportedComponent() const
{
    for (const HouseTile& tile : m_tiles)
    {
        const HouseComponentSlot& wall = tile.slots[kHouseSlotFloor];
        if (!wall.IsEmpty() && wall.kind != 8 && tile.floorMark == 0)
        {
            return true;
        }
        if (!tile.slots[kHouseSlotRoof].IsEmpty() && tile.roofMark == 0)
        {
            return true;
        }
        if (!tile.slots[kHouseSlotThird].IsEmpty() && tile.thirdMark == 0)
        {
            return true;
        }
    }
    return false;
}
