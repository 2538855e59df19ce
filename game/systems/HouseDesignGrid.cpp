// The editable copy of a house: loading it from the house's design, drawing its pieces as
// client-side objects, floor visibility, the placement check, placing, removing, copying and
// picking, the mouse entry points and the server's edits of single tiles.
#include "game/systems/HousingSystem.h"

#include "script/LuaScriptHost.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTransparentAlpha = 0.7f;
constexpr float kSelectionPreviewAlpha = 0.75f;
// A part of the house's own multi that is never drawn as an outside object.
constexpr int32_t kHiddenOutsideGraphic = 12788;
constexpr uint16_t kDefinitionKnown = 0x8000;

bool IsFixtureKind(int32_t kind)
{
    return kind == 3 || kind == 6;
}

// A kind 1 part of the design that has not yet been matched to a catalogue multi.
struct LoosePart
{
    int32_t graphic = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t floor = 0;
};
} // namespace

int32_t HouseSlotOfKind(int32_t kind)
{
    switch (kind)
    {
    case 1:
    case 4:
    case 6:
    case 8:
        return kHouseSlotFloor;
    case 2:
        return kHouseSlotRoof;
    case 3:
    case 5:
    case 7:
        return kHouseSlotThird;
    default:
        return -1;
    }
}

int32_t HouseClassOfKind(int32_t kind)
{
    switch (HouseSlotOfKind(kind))
    {
    case kHouseSlotFloor:
        return 0;
    case kHouseSlotThird:
        return 1;
    case kHouseSlotRoof:
        return 2;
    default:
        return -1;
    }
}

HousingSystem::HousingSystem()
    : m_tiles(static_cast<size_t>(kHouseGridSize * kHouseGridSize * kHouseFloorCount))
{
}

HousingSystem::~HousingSystem() = default;

void HousingSystem::SetTileTableEntry(int32_t componentId, int32_t kind, int32_t subtype)
{
    m_tileTable[componentId] = HouseTileTableEntry{kind, subtype};
}

void HousingSystem::SetMultiTableEntry(int32_t multiId, const std::vector<HouseMultiPart>& parts)
{
    HouseMultiParts& kept = m_multiTable[multiId];
    kept.clear();
    for (const HouseMultiPart& part : parts)
    {
        if (part.hidden)
        {
            continue;
        }
        kept.push_back(part);
        if (kept.size() == kHouseMultiPartLimit)
        {
            break;
        }
    }
}

bool HousingSystem::FindTileTableEntry(int32_t componentId, HouseTileTableEntry& entry) const
{
    const auto found = m_tileTable.find(componentId);
    if (found == m_tileTable.end())
    {
        return false;
    }
    entry = found->second;
    return true;
}

const HouseMultiParts* HousingSystem::FindMultiTableEntry(int32_t multiId) const
{
    const auto found = m_multiTable.find(multiId);
    return found != m_multiTable.end() ? &found->second : nullptr;
}

bool HousingSystem::SetHouse(uint64_t houseSerial)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_houseSerial = houseSerial;
    m_targeting = false;
    m_numberOfStories = 4;
    m_width = 0;
    m_depth = 0;
    for (auto& floor : m_floorVisibility)
    {
        floor.fill(0);
    }
    m_currentFloor = 0;
    HouseGeometry geometry;
    if (!GetService<IHousingWorld>().GetHouseGeometry(houseSerial, geometry))
    {
        return false;
    }
    const int32_t width = geometry.maxX - geometry.minX + 1;
    const int32_t depth = geometry.maxY - geometry.minY + 1;
    // The grid holds 31 x 31 tiles; a larger or empty footprint cannot be edited.
    if (width < 1 || width > kHouseGridSize || depth < 1 || depth > kHouseGridSize)
    {
        return false;
    }
    m_centreX = geometry.centreX;
    m_centreY = geometry.centreY;
    m_centreZ = geometry.centreZ;
    m_anchorX = geometry.minX;
    m_anchorY = geometry.minY;
    m_anchorZ = geometry.centreZ;
    m_width = width;
    m_depth = depth;
    if (width < 14 && depth < 14)
    {
        m_numberOfStories = 3;
    }
    return true;
}

const HouseTile& HousingSystem::GetTile(int32_t dx, int32_t dy, int32_t floor) const
{
    return m_tiles[TileIndex(dx, dy, floor)];
}

int32_t HousingSystem::FloorOfZ(int32_t z) const
{
    return static_cast<int32_t>(std::floor(static_cast<float>(z - m_anchorZ - kHouseFloorBase) * 0.05f));
}

uint16_t HousingSystem::DefinitionFlags(int32_t graphic, bool& found)
{
    const auto cached = m_definitionCache.find(graphic);
    uint16_t flags = 0;
    if (cached != m_definitionCache.end())
    {
        flags = cached->second;
    }
    else
    {
        uint16_t read = 0;
        if (GetService<IHousingWorld>().GetDefinitionFlags(graphic, read))
        {
            flags = static_cast<uint16_t>(read | kDefinitionKnown);
        }
        m_definitionCache.emplace(graphic, flags);
    }
    found = (flags & kDefinitionKnown) != 0;
    return static_cast<uint16_t>(flags & ~kDefinitionKnown);
}

void HousingSystem::SetFloorVisibility(int32_t floor, int32_t visibilityClass, int32_t level)
{
    if (floor >= 0 && floor < kHouseFloorCount && visibilityClass >= 0 && visibilityClass < 3)
    {
        m_floorVisibility[floor][visibilityClass] = level;
    }
}

int32_t HousingSystem::GetFloorVisibility(int32_t floor, int32_t visibilityClass) const
{
    if (floor >= 0 && floor < kHouseFloorCount && visibilityClass >= 0 && visibilityClass < 3)
    {
        return m_floorVisibility[floor][visibilityClass];
    }
    return 0;
}

bool HousingSystem::TakeDesignChanged()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const bool changed = m_designChanged;
    m_designChanged = false;
    return changed;
}

// Slots and objects ------------------------------------------------------------------------------

void HousingSystem::ResetSlot(HouseComponentSlot& slot)
{
    slot = HouseComponentSlot{};
}

void HousingSystem::ResetTile(HouseTile& tile)
{
    tile = HouseTile{};
}

void HousingSystem::ResetGrid()
{
    for (HouseTile& tile : m_tiles)
    {
        ResetTile(tile);
    }
    for (HouseComponentSlot& slot : m_frontRow)
    {
        ResetSlot(slot);
    }
}

void HousingSystem::ClearDesign()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    ResetGrid();
    m_outside.clear();
    m_definitionCache.clear();
}

HouseDesignObjectPtr HousingSystem::CreateComponentObject(int32_t graphic, int32_t dx, int32_t dy,
                                                          int32_t floor, int32_t extraHeight)
{
    if (dx > kHouseGridSize - 1 || dy > kHouseGridSize || floor > kHouseFloorCount - 1)
    {
        return nullptr;
    }
    return GetService<IHousingWorld>().CreateObject(
        graphic, m_anchorX + dx, m_anchorY + dy,
        m_anchorZ + kHouseFloorBase + kHouseFloorHeight * floor + extraHeight, false);
}

void HousingSystem::FillSlot(HouseComponentSlot& slot, int32_t id, int32_t kind, int32_t subtype, int32_t z,
                             HouseDesignObjectPtr object)
{
    slot.id = id;
    slot.kind = kind;
    slot.subtype = subtype;
    slot.z = z;
    slot.object = std::move(object);
    slot.visible = 1;
}

void HousingSystem::ApplyAlpha(HouseComponentSlot& slot)
{
    if (slot.object == nullptr)
    {
        return;
    }
    if (slot.alphaState == kHouseAlphaHidden)
    {
        slot.object->SetShown(false);
        return;
    }
    slot.object->SetShown(true);
    // The house's fixed parts are always see-through.
    const bool transparent = slot.kind == 8 || slot.alphaState == kHouseAlphaTransparent;
    slot.object->SetAlpha(transparent ? kTransparentAlpha : 1.0f);
}

void HousingSystem::SetSlotState(HouseComponentSlot& slot, uint8_t state)
{
    slot.alphaState = state;
    ApplyAlpha(slot);
}

// Loading ----------------------------------------------------------------------------------------

// The house's own multi is hidden while it is customised, so what lies outside the grid is drawn
// by these objects alone; no floor choice hides them and no edit reaches them.
void HousingSystem::AddOutsideObject(HouseDesignObjectPtr object, int32_t x, int32_t y, int32_t z)
{
    if (object == nullptr)
    {
        return;
    }
    object->SetShown(true);
    m_outside.push_back(OutsideObject{std::move(object), x, y, z});
}

bool HousingSystem::LoadHouseFromMultiData()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_customizing || m_houseSerial == 0)
    {
        return false;
    }
    IHousingWorld& world = GetService<IHousingWorld>();
    std::vector<HouseMultiPart> design;
    if (!world.GetHouseDesign(m_houseSerial, design))
    {
        return false;
    }
    ClearDesign();
    std::vector<HouseMultiPart> ownParts;
    if (world.GetHouseComponentParts(m_houseSerial, ownParts))
    {
        for (const HouseMultiPart& part : ownParts)
        {
            if (part.hidden || part.graphic == kHiddenOutsideGraphic)
            {
                continue;
            }
            const int32_t worldX = m_centreX + part.x;
            const int32_t worldY = m_centreY + part.y;
            const int32_t worldZ = m_centreZ + part.z;
            AddOutsideObject(world.CreateObject(part.graphic, worldX, worldY, worldZ, false), worldX, worldY,
                             worldZ);
        }
    }
    ResetGrid();

    const char* failure = nullptr;
    std::vector<LoosePart> loose;
    for (const HouseMultiPart& part : design)
    {
        HouseTileTableEntry entry;
        if (!FindTileTableEntry(part.graphic, entry) || entry.kind == 0)
        {
            failure = "unknown component";
            continue;
        }
        const int32_t worldZ = m_centreZ + part.z;
        const int32_t dx = m_centreX + part.x - m_anchorX;
        const int32_t dy = m_centreY + part.y - m_anchorY;
        const int32_t floor = FloorOfZ(worldZ);
        const int32_t zInFloor = worldZ - m_anchorZ - kHouseFloorBase - kHouseFloorHeight * floor;
        if ((entry.kind == 1 || entry.kind == 8) && floor == -1 && dy == m_depth)
        {
            // The front steps; a column beyond the footprint has no slot.
            if (dx < 0 || dx >= m_width)
            {
                failure = "front step outside the house";
                continue;
            }
            HouseComponentSlot& slot = m_frontRow[dx];
            FillSlot(slot, part.graphic, entry.kind, entry.subtype, zInFloor,
                     world.CreateObject(part.graphic, m_centreX + part.x, m_centreY + part.y, worldZ, false));
            continue;
        }
        if (entry.kind == 1)
        {
            if (!InFootprint(dx, dy) || floor < 0 || floor >= kHouseFloorCount)
            {
                failure = "multi part outside the house";
                continue;
            }
            loose.push_back(LoosePart{part.graphic, part.x, part.y, part.z, dx, dy, floor});
            continue;
        }
        if (!InFootprint(dx, dy) || floor < 0 || floor >= kHouseFloorCount)
        {
            const int32_t worldX = m_centreX + part.x;
            const int32_t worldY = m_centreY + part.y;
            // An outside object at the same place gives way to the design's own piece.
            std::erase_if(m_outside, [worldX, worldY, worldZ](const OutsideObject& outside)
                          { return outside.x == worldX && outside.y == worldY && outside.z == worldZ; });
            AddOutsideObject(world.CreateObject(part.graphic, worldX, worldY, worldZ, true), worldX, worldY,
                             worldZ);
            continue;
        }
        const int32_t slotIndex = HouseSlotOfKind(entry.kind);
        const int32_t extraHeight = slotIndex == kHouseSlotRoof ? zInFloor : 0;
        HouseComponentSlot& slot = TileAt(dx, dy, floor).slots[slotIndex];
        FillSlot(slot, part.graphic, entry.kind, entry.subtype, zInFloor,
                 CreateComponentObject(part.graphic, dx, dy, floor, extraHeight));
    }

    // Loose multi parts are matched against the catalogue's multis, first part first.
    size_t start = 0;
    while (start < loose.size())
    {
        bool matched = false;
        const LoosePart first = loose[start];
        for (const auto& [multiId, parts] : m_multiTable)
        {
            if (parts.empty() || parts[0].graphic != first.graphic)
            {
                continue;
            }
            std::vector<size_t> used{start};
            bool complete = true;
            for (size_t entry = 1; entry < parts.size() && complete; ++entry)
            {
                const int32_t ox = parts[entry].x - parts[0].x;
                const int32_t oy = parts[entry].y - parts[0].y;
                const int32_t oz = parts[entry].z - parts[0].z;
                complete = false;
                for (size_t candidate = 0; candidate < loose.size(); ++candidate)
                {
                    const LoosePart& other = loose[candidate];
                    if (other.graphic == parts[entry].graphic && other.x - first.x == ox &&
                        other.y - first.y == oy && other.z - first.z == oz)
                    {
                        if (std::find(used.begin(), used.end(), candidate) == used.end())
                        {
                            used.push_back(candidate);
                        }
                        complete = true;
                        break;
                    }
                }
            }
            if (!complete)
            {
                continue;
            }
            if (!PlaceMulti(multiId, first.dx - parts[0].x, first.dy - parts[0].y, first.floor))
            {
                failure = "multi outside the house";
            }
            std::sort(used.begin(), used.end());
            for (auto index = used.rbegin(); index != used.rend(); ++index)
            {
                loose.erase(loose.begin() + static_cast<std::ptrdiff_t>(*index));
            }
            matched = true;
            break;
        }
        // A part that starts no multi may still belong to one that starts later in the list.
        start = matched ? 0 : start + 1;
    }
    if (!loose.empty())
    {
        failure = "multi part without its multi";
    }

    ValidateDesign();
    ApplyMarks();
    Recount();
    if (failure != nullptr && m_host != nullptr)
    {
        m_host->RaiseError("Error in LoadHouseFromMultiData: %s", "error");
    }
    RefreshVisibility(m_currentFloor);
    return failure == nullptr;
}

bool HousingSystem::PlaceMulti(int32_t multiId, int32_t dx, int32_t dy, int32_t floor)
{
    const HouseMultiParts* parts = FindMultiTableEntry(multiId);
    if (parts == nullptr || floor < 0 || floor >= kHouseFloorCount)
    {
        return false;
    }
    // Every tile the multi covers must lie on the footprint; nothing is written otherwise.
    for (const HouseMultiPart& part : *parts)
    {
        if (!InFootprint(dx + part.x, dy + part.y))
        {
            return false;
        }
    }
    for (const HouseMultiPart& part : *parts)
    {
        const int32_t x = dx + part.x;
        const int32_t y = dy + part.y;
        HouseTile& tile = TileAt(x, y, floor);
        tile.multiId = multiId;
        tile.multiBaseX = dx;
        tile.multiBaseY = dy;
        HouseDesignObjectPtr object = CreateComponentObject(part.graphic, x, y, floor, part.z);
        HouseComponentSlot& slot = tile.slots[kHouseSlotFloor];
        if (slot.kind != 1)
        {
            FillSlot(slot, part.graphic, 1, 0, part.z, object);
        }
        if (object != nullptr)
        {
            tile.multiObjects.push_back(std::move(object));
        }
    }
    return true;
}

// Visibility -------------------------------------------------------------------------------------

void HousingSystem::RefreshVisibility(int32_t floor)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (HouseComponentSlot& slot : m_frontRow)
    {
        if (slot.kind == 8)
        {
            SetSlotState(slot, kHouseAlphaTransparent);
        }
        else if (slot.alphaState != kHouseAlphaOpaque)
        {
            SetSlotState(slot, kHouseAlphaOpaque);
        }
    }
    for (int32_t level = 0; level < kHouseFloorCount; ++level)
    {
        for (int32_t dx = 0; dx < m_width; ++dx)
        {
            for (int32_t dy = 0; dy < m_depth; ++dy)
            {
                HouseTile& tile = TileAt(dx, dy, level);
                for (int32_t index = 0; index < kHouseSlotCount; ++index)
                {
                    HouseComponentSlot& slot = tile.slots[index];
                    const int32_t visibilityClass =
                        index == kHouseSlotFloor ? 0 : (index == kHouseSlotThird ? 1 : 2);
                    const uint8_t state =
                        level > floor ? static_cast<uint8_t>(kHouseAlphaHidden)
                                      : static_cast<uint8_t>(
                                            std::clamp(m_floorVisibility[level][visibilityClass], 0, 2));
                    SetSlotState(slot, state);
                }
                const bool shown = level <= floor && m_floorVisibility[level][0] != kHouseAlphaHidden;
                for (const HouseDesignObjectPtr& object : tile.multiObjects)
                {
                    if (object != nullptr && object != tile.slots[kHouseSlotFloor].object)
                    {
                        object->SetShown(shown);
                    }
                }
            }
        }
    }
    m_currentFloor = floor;
}

// Selection and the placement check --------------------------------------------------------------

bool HousingSystem::SelectTile(int32_t kind, int32_t id, int32_t subtype)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (kind == 0 || kind == 8)
    {
        return false;
    }
    m_selection = HouseSelection{id, kind, subtype, false};
    GetService<IHousingPreview>().PreviewSetTiles({HousePreviewTile{0, 0, 0, id, kSelectionPreviewAlpha}});
    return true;
}

bool HousingSystem::SelectMulti(int32_t multiId)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_selection = HouseSelection{multiId, 1, 0, true};
    std::vector<HousePreviewTile> tiles;
    if (const HouseMultiParts* parts = FindMultiTableEntry(multiId))
    {
        for (const HouseMultiPart& part : *parts)
        {
            tiles.push_back(HousePreviewTile{part.x, part.y, part.z, part.graphic, 1.0f});
        }
    }
    GetService<IHousingPreview>().PreviewSetTiles(tiles);
    return true;
}

bool HousingSystem::CanPlaceSelection(int32_t x, int32_t y, int32_t /*z*/)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_selection.isMulti)
    {
        const HouseMultiParts* parts = FindMultiTableEntry(m_selection.id);
        if (parts == nullptr || parts->empty())
        {
            return false;
        }
        for (const HouseMultiPart& part : *parts)
        {
            if (!PlacementCheck(part.graphic, m_selection.kind, x + part.x, y + part.y))
            {
                return false;
            }
        }
        return true;
    }
    return PlacementCheck(m_selection.id, m_selection.kind, x, y);
}

bool HousingSystem::PlacementCheck(int32_t componentId, int32_t kind, int32_t x, int32_t y)
{
    if (!GetService<IHousingPreview>().PreviewHasTiles())
    {
        return false;
    }
    const int32_t dx = x - m_anchorX;
    const int32_t dy = y - m_anchorY;
    bool found = false;
    const uint16_t flags = DefinitionFlags(componentId, found);
    if (kind == 1 && dy == m_depth)
    {
        return found && !m_selection.isMulti && (dx != 0 || (flags & kHouseWestEdge) != 0) && dx >= 0 &&
               dx < m_width;
    }
    if (!InFootprint(dx, dy) || m_currentFloor >= m_numberOfStories || !found)
    {
        return false;
    }
    if (!PassesEdgeTests(flags, dx, dy))
    {
        return false;
    }
    const bool kindOneBelow =
        m_currentFloor > 0 && TileAt(dx, dy, m_currentFloor - 1).slots[kHouseSlotFloor].kind == 1;
    if ((kind == 1 || kind == 4 || kind == 6) && kindOneBelow)
    {
        return false;
    }
    if (kind == 1 && !m_selection.isMulti)
    {
        return false;
    }
    if ((flags & kHouseBlocking) == 0)
    {
        return true;
    }
    const int32_t here = TileAt(dx, dy, m_currentFloor).slots[kHouseSlotFloor].kind;
    return here != 6 && here != 1 && !kindOneBelow;
}

// Editing ----------------------------------------------------------------------------------------

void HousingSystem::AfterChange()
{
    ValidateDesign();
    ApplyMarks();
    Recount();
    RefreshVisibility(m_currentFloor);
}

bool HousingSystem::PlaceSelection(int32_t x, int32_t y, int32_t z)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!CanPlaceSelection(x, y, z))
    {
        return false;
    }
    int32_t maxComponents = 0;
    int32_t maxFixtures = 0;
    GetLimits(maxComponents, maxFixtures);
    const int32_t kind = m_selection.kind;
    if (IsFixtureKind(kind) ? m_fixtureCount >= maxFixtures : m_componentCount >= maxComponents)
    {
        return false;
    }
    const int32_t dx = x - m_anchorX;
    const int32_t dy = y - m_anchorY;
    const int32_t relativeX = m_anchorX + dx - m_centreX;
    const int32_t relativeY = m_anchorY + dy - m_centreY;
    const int32_t id = m_selection.id;
    IHousingServer& server = GetService<IHousingServer>();
    if (kind >= 2 && kind <= 7)
    {
        const int32_t zInFloor = kind == 2 ? m_roofZOffset * 3 - 3 : 0;
        HouseComponentSlot& slot = TileAt(dx, dy, m_currentFloor).slots[HouseSlotOfKind(kind)];
        ResetSlot(slot);
        FillSlot(slot, id, kind, m_selection.subtype, zInFloor,
                 CreateComponentObject(id, dx, dy, m_currentFloor, zInFloor));
        SetSlotState(slot, kHouseAlphaOpaque);
        if (kind == 2)
        {
            server.SendPlaceRoof(id, relativeX, relativeY, zInFloor);
        }
        else
        {
            server.SendPlaceComponent(id, relativeX, relativeY);
        }
    }
    else if (kind == 1 && m_selection.isMulti && InFootprint(dx, dy))
    {
        if (!PlaceMulti(id, dx, dy, m_currentFloor))
        {
            return false;
        }
        server.SendPlaceMulti(id, relativeX, relativeY);
    }
    else if (kind == 1 && !m_selection.isMulti && dy == m_depth && dx >= 0 && dx < m_width)
    {
        HouseComponentSlot& slot = m_frontRow[dx];
        ResetSlot(slot);
        FillSlot(
            slot, id, kind, m_selection.subtype, 0,
            GetService<IHousingWorld>().CreateObject(id, m_anchorX + dx, m_anchorY + dy, m_anchorZ, false));
        SetSlotState(slot, kHouseAlphaOpaque);
        server.SendPlaceComponent(id, relativeX, relativeY);
    }
    else
    {
        return false;
    }
    AfterChange();
    return true;
}

bool HousingSystem::FindPickedSlot(const HousePickCandidate& picked, PickedSlot& found)
{
    const int32_t dx = picked.x - m_anchorX;
    const int32_t dy = picked.y - m_anchorY;
    if (dx < 0 || dx >= m_width || dy < 0 || dy > m_depth)
    {
        return false;
    }
    if (dy == m_depth)
    {
        HouseComponentSlot& slot = m_frontRow[dx];
        if (slot.object == nullptr || slot.object->GetIdentity() != picked.identity)
        {
            return false;
        }
        found = PickedSlot{nullptr, &slot, dx, dy, true};
        return true;
    }
    const int32_t floor = FloorOfZ(picked.z);
    if (floor < 0 || floor >= kHouseFloorCount)
    {
        return false;
    }
    HouseTile& tile = TileAt(dx, dy, floor);
    for (HouseComponentSlot& slot : tile.slots)
    {
        if (slot.object != nullptr && slot.object->GetIdentity() == picked.identity)
        {
            found = PickedSlot{&tile, &slot, dx, dy, false};
            return true;
        }
    }
    // Every part of a multi on the tile belongs to the tile's floor slot.
    for (const HouseDesignObjectPtr& object : tile.multiObjects)
    {
        if (object != nullptr && object->GetIdentity() == picked.identity)
        {
            found = PickedSlot{&tile, &tile.slots[kHouseSlotFloor], dx, dy, false};
            return true;
        }
    }
    return false;
}

bool HousingSystem::RemoveAt(const HousePickCandidate& picked)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    PickedSlot found;
    if (!FindPickedSlot(picked, found))
    {
        return false;
    }
    const int32_t floor = found.frontRow ? 0 : FloorOfZ(picked.z);
    if (!found.frontRow && found.slot->kind == 1 && found.tile->multiBaseX >= 0)
    {
        const int32_t baseX = found.tile->multiBaseX;
        const int32_t baseY = found.tile->multiBaseY;
        for (int32_t dx = 0; dx < kHouseGridSize; ++dx)
        {
            for (int32_t dy = 0; dy < kHouseGridSize; ++dy)
            {
                HouseTile& tile = TileAt(dx, dy, floor);
                if (tile.multiBaseX == baseX && tile.multiBaseY == baseY)
                {
                    ResetTile(tile);
                }
            }
        }
        ResetTile(TileAt(baseX, baseY, floor));
    }
    else
    {
        ResetSlot(*found.slot);
    }
    GetService<IHousingServer>().SendRemoveComponent(picked.graphic, picked.x - m_centreX,
                                                     picked.y - m_centreY, picked.z - m_centreZ);
    ValidateDesign();
    ApplyMarks();
    Recount();
    return true;
}

bool HousingSystem::CopyAt(const HousePickCandidate& picked)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    PickedSlot found;
    if (!FindPickedSlot(picked, found))
    {
        return false;
    }
    bool copied = false;
    if (!found.frontRow && found.slot == &found.tile->slots[kHouseSlotFloor] && found.slot->kind == 1 &&
        found.tile->multiId >= 0)
    {
        copied = SelectMulti(found.tile->multiId);
    }
    else
    {
        copied = SelectTile(found.slot->kind, found.slot->id, found.slot->subtype);
    }
    if (copied)
    {
        GetService<IHousingInterface>().PublishMiniModel(29);
    }
    return copied;
}

bool HousingSystem::Pick(const std::vector<HousePickCandidate>& candidates, bool ownObject,
                         HousePickCandidate& picked)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (const HousePickCandidate& candidate : candidates)
    {
        if (!candidate.clientSide)
        {
            continue;
        }
        const int32_t dx = candidate.x - m_anchorX;
        const int32_t dy = candidate.y - m_anchorY;
        if (dx < 0 || dx >= m_width || dy < 0 || dy > m_depth)
        {
            continue;
        }
        if (dy < m_depth && FloorOfZ(candidate.z) != m_currentFloor)
        {
            continue;
        }
        if (dy == m_depth && m_currentFloor != 0)
        {
            continue;
        }
        PickedSlot found;
        if (!FindPickedSlot(candidate, found))
        {
            continue;
        }
        if (ownObject && !found.frontRow)
        {
            const HouseComponentSlot& floorSlot = found.tile->slots[kHouseSlotFloor];
            if (floorSlot.object == nullptr || floorSlot.object->GetIdentity() != candidate.identity)
            {
                continue;
            }
        }
        const bool qualifies = found.slot->kind == 8 || (m_mode != 2 && m_mode != 3) ||
                               found.slot->alphaState == kHouseAlphaOpaque;
        if (qualifies)
        {
            picked = candidate;
            return true;
        }
    }
    return false;
}

// Mouse ------------------------------------------------------------------------------------------

void HousingSystem::ApplyModeAt(const HousePickCandidate& picked)
{
    switch (m_mode)
    {
    case 1:
        PlaceSelection(picked.x, picked.y, picked.z);
        break;
    case 2:
        RemoveAt(picked);
        break;
    case 3:
        CopyAt(picked);
        break;
    default:
        break;
    }
}

bool HousingSystem::OnButtonDown(const std::vector<HousePickCandidate>& candidates)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_buttonHeld = true;
    HousePickCandidate picked;
    if (!Pick(candidates, m_mode == 1, picked))
    {
        return false;
    }
    ApplyModeAt(picked);
    return true;
}

bool HousingSystem::OnButtonUp(const std::vector<HousePickCandidate>& candidates)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_buttonHeld = false;
    HousePickCandidate picked;
    return Pick(candidates, m_mode != 2 && m_mode != 3, picked);
}

void HousingSystem::OnMouseMove(const std::vector<HousePickCandidate>& candidates)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    HousePickCandidate picked;
    if (!Pick(candidates, m_mode != 2 && m_mode != 3, picked))
    {
        UpdateTarget(-1, -1, 0, nullptr);
        return;
    }
    const std::array<int32_t, 3> position{picked.x, picked.y, picked.z};
    const bool moved = position != m_lastTargetPosition;
    m_lastTargetPosition = position;
    UpdateTarget(picked.x, picked.y, picked.z, &picked);
    if (m_buttonHeld && moved)
    {
        ApplyModeAt(picked);
    }
}

void HousingSystem::UpdateTarget(int32_t x, int32_t y, int32_t z, const HousePickCandidate* picked)
{
    if (!m_targeting)
    {
        return;
    }
    IHousingPreview& preview = GetService<IHousingPreview>();
    const int32_t dx = x - m_anchorX;
    const int32_t dy = y - m_anchorY;
    if (dx < 0 || dx >= m_width || dy < 0 || dy > m_depth)
    {
        preview.PreviewSetHidden(true);
        return;
    }
    int32_t previewX = x;
    int32_t previewY = y;
    int32_t previewZ = z;
    if (m_mode == 2 || m_mode == 3)
    {
        PickedSlot found;
        if (picked == nullptr || !FindPickedSlot(*picked, found) || found.slot->kind == 8)
        {
            preview.PreviewSetHidden(true);
            return;
        }
        const bool multiPart = !found.frontRow && found.slot == &found.tile->slots[kHouseSlotFloor] &&
                               found.slot->kind == 1 && found.tile->multiId >= 0;
        if (multiPart)
        {
            if (!m_selection.isMulti || m_selection.id != found.tile->multiId)
            {
                SelectMulti(found.tile->multiId);
            }
            previewX = m_anchorX + found.tile->multiBaseX;
            previewY = m_anchorY + found.tile->multiBaseY;
        }
        else if (m_selection.isMulti || m_selection.id != found.slot->id ||
                 m_selection.kind != found.slot->kind)
        {
            SelectTile(found.slot->kind, found.slot->id, found.slot->subtype);
        }
        preview.PreviewSetMarker(m_mode == 2 ? kHouseRemoveMarker : kHouseCopyMarker);
    }
    else
    {
        preview.PreviewSetMarker(CanPlaceSelection(x, y, z) ? 0 : kHouseRefusedMarker);
    }
    if (m_selection.kind == 2 && !m_selection.isMulti)
    {
        previewZ = m_roofZOffset * 3 + kHouseFloorHeight * m_currentFloor + m_anchorZ + 4;
    }
    preview.PreviewSetHidden(false);
    preview.PreviewMoveTo(previewX, previewY, previewZ);
}

// Server edits -----------------------------------------------------------------------------------

bool HousingSystem::ApplyTemplateEdit(int32_t action, int32_t componentId, int32_t x, int32_t y, int32_t z)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int32_t dx = m_centreX + x - m_anchorX;
    const int32_t dy = m_centreY + y - m_anchorY;
    const int32_t floor = FloorOfZ(m_centreZ + z);
    bool ok = false;
    if (dy == m_depth && dx >= 0 && dx < m_width)
    {
        // The front row is the server's to keep; an added step there is ignored.
        ok = action == 1;
    }
    else if (InFootprint(dx, dy) && floor >= 0 && floor < kHouseFloorCount)
    {
        HouseTile& tile = TileAt(dx, dy, floor);
        HouseTileTableEntry entry;
        const bool known = FindTileTableEntry(componentId, entry) && HouseSlotOfKind(entry.kind) >= 0;
        switch (action)
        {
        case 1:
            ok = true;
            if (known && entry.kind != 1 && entry.kind != 8)
            {
                const int32_t slotIndex = HouseSlotOfKind(entry.kind);
                HouseComponentSlot& slot = tile.slots[slotIndex];
                ResetSlot(slot);
                FillSlot(slot, componentId, entry.kind, entry.subtype, 0,
                         CreateComponentObject(componentId, dx, dy, floor, 0));
            }
            break;
        case 2:
            if (known)
            {
                ResetSlot(tile.slots[HouseSlotOfKind(entry.kind)]);
                ok = true;
            }
            break;
        case 3:
            for (HouseComponentSlot& slot : tile.slots)
            {
                if (slot.object != nullptr)
                {
                    slot.object->SetShown(false);
                }
            }
            for (const HouseDesignObjectPtr& object : tile.multiObjects)
            {
                if (object != nullptr)
                {
                    object->SetShown(false);
                }
            }
            ResetTile(tile);
            ok = true;
            break;
        default:
            break;
        }
    }
    if (ok && action >= 1 && action <= 3)
    {
        ValidateDesign();
        ApplyMarks();
        Recount();
    }
    RefreshVisibility(m_currentFloor);
    return ok;
}
