// The built multi: template components, the two cell maps of built tiles, showing and hiding
// them, moves and hues, and the cell query.
#include "world/multis/QMMultiStatics.h"

#include "core/threads/Timer.h"
#include "engine/core/NiNode.h"
#include "world/definitions/QMMultiCollection.h"
#include "world/multis/MultiMainThread.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/IQMRenderingServices.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectComponentMulti.h"
#include "world/objects/QMObjectCreateInfo.h"
#include "world/objects/QMObjectManager.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr MultiPlaneInfo kMultiPlanes[kMultiPlaneCount] = {
    {"Foundation", 0, 0, 0, 0, 1}, {"Floor1", 7, 1, 1, 0, 0},  {"Floor2", 27, 1, 1, 0, 0},
    {"Floor3", 47, 1, 1, 0, 0},    {"Floor4", 67, 1, 1, 0, 0}, {"Wall1", 7, 0, 0, 0, 0},
    {"Wall2", 27, 0, 0, 0, 0},     {"Wall3", 47, 0, 0, 0, 0},  {"Wall4", 67, 0, 0, 0, 0},
};

// Client-side tiles carry all ones in both id words.
constexpr uint32_t kTileIdWord = 0xFFFFFFFFu;
constexpr int32_t kTileDirectionNone = 8;

std::shared_ptr<IQMObjectGraphics> MultiTileGraphics(const QMObjectPtr& object)
{
    return ComponentAs(object->GetComponent(kComponentGraphics), &IQMObjectComponent::AsGraphics);
}

QMObjectPtr BuildMultiTile(uint32_t type, uint32_t hue, int32_t x, int32_t y, int32_t z)
{
    QMObjectManager* const objects = GetObjectManager();
    if (objects == nullptr)
    {
        return nullptr;
    }
    QMObjectCreateInfo info(kTileIdWord, kTileIdWord, type, true, hue, x, y, z, kTileDirectionNone, true,
                            false);
    return objects->BuildObject(info);
}

// Builds each graphics and hangs the built ones under the pick layer, taking the layer's lock once
// for the whole set; only the new nodes are updated (the layer's bound grown to hold them), not the
// whole layer, which holds every other object's pick node too.
void ShowMultiTileGraphics(const std::vector<std::shared_ptr<IQMObjectGraphics>>& shown)
{
    std::vector<IQMObjectGraphics*> built;
    built.reserve(shown.size());
    for (const std::shared_ptr<IQMObjectGraphics>& graphics : shown)
    {
        graphics->Build();
        if (graphics->IsBuilt())
        {
            built.push_back(graphics.get());
        }
    }
    IQMRenderingServices* const rendering = ServiceSlot<IQMRenderingServices>::GetInstalled();
    if (rendering == nullptr || built.empty())
    {
        return;
    }
    rendering->LockLayerExclusive(kSceneLayerPick);
    if (NiNode* const root = rendering->GetLayerRoot(kSceneLayerPick))
    {
        std::vector<NiAVObject*> added;
        added.reserve(built.size());
        for (IQMObjectGraphics* graphics : built)
        {
            graphics->AttachToNode(root, false);
            NiAVObject* const node = graphics->GetAttachedPickNode();
            if (node != nullptr && node->GetParent() == root)
            {
                added.push_back(node);
            }
        }
        root->UpdateAttachedChildren(added.data(), static_cast<uint32_t>(added.size()), 0.0f);
    }
    rendering->UnlockLayer(kSceneLayerPick);
}

int32_t MultiComponentReach(const MultiComponent& component)
{
    return std::max(std::abs(component.x), std::abs(component.y));
}
} // namespace

const MultiPlaneInfo& GetMultiPlaneInfo(uint32_t index)
{
    return kMultiPlanes[std::min(index, kMultiPlaneCount - 1)];
}

QMMultiStatics::QMMultiStatics(uint32_t version, const std::shared_ptr<QMObjectComponentMulti>& component)
    : m_version(version)
{
    if (component == nullptr)
    {
        return;
    }
    component->UpdateBounds();
    if (const QMObjectPtr owner = component->GetOwner())
    {
        m_hue.store(owner->GetHue());
    }
    BuildFixedObjects(component);
}

QMMultiStatics::~QMMultiStatics()
{
    DetachObjects(m_fixedObjects);
    DetachObjects(m_templateObjects);
    MultiCellMap fixed;
    MultiCellMap templates;
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        m_components.clear();
        fixed.swap(m_fixedObjects);
        templates.swap(m_templateObjects);
    }
    RetireCells(fixed);
    RetireCells(templates);
}

void QMMultiStatics::RetireCells(MultiCellMap& cells)
{
    std::vector<QMObjectPtr> objects;
    for (auto& [key, entries] : cells)
    {
        for (MultiCellEntry& entry : entries)
        {
            objects.push_back(std::move(entry.object));
        }
        entries.clear();
    }
    if (objects.empty())
    {
        return;
    }
    // The last release of a tile may detach scene nodes and close windows: main thread only.
    PostMultiCommandToMainThread([held = std::move(objects)]() mutable { held.clear(); });
}

void QMMultiStatics::AddComponent(const MultiComponent& component)
{
    AddComponents(&component, 1);
}

void QMMultiStatics::AddComponents(const MultiComponent* components, size_t count)
{
    if (count == 0)
    {
        return;
    }
    int32_t reach = 0;
    for (size_t i = 0; i < count; ++i)
    {
        reach = std::max(reach, MultiComponentReach(components[i]));
    }
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_components.insert(m_components.end(), components, components + count);
    m_templateDirty.store(true);
    if (reach > m_reach.load())
    {
        m_reach.store(reach);
    }
}

void QMMultiStatics::ClearComponents()
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_components.clear();
    m_templateDirty.store(true);
}

void QMMultiStatics::ClearForNewVersion(uint32_t newVersion)
{
    WorldDebugPrintf("MULTI: clear for new version (%u -> %u)\n", m_version.load(), newVersion);
    m_version.store(newVersion);
    m_lastTemplateRequestMs.store(GetTickCount());
    ClearComponents();
    m_templateDirty.store(true);
}

void QMMultiStatics::AddEntryComponents(uint32_t planeIndex, const uint8_t* bytes, size_t length,
                                        bool fiveByteEntries)
{
    int32_t planeZ = 0;
    if (!fiveByteEntries)
    {
        if (planeIndex >= kMultiPlaneCount)
        {
            return;
        }
        planeZ = kMultiPlanes[planeIndex].z;
    }
    const size_t entrySize = fiveByteEntries ? 5 : 4;
    if (bytes == nullptr)
    {
        return;
    }
    std::vector<MultiComponent> plane;
    plane.reserve(length / entrySize);
    for (size_t offset = 0; offset + entrySize <= length; offset += entrySize)
    {
        const uint8_t* entry = bytes + offset;
        MultiComponent component;
        component.itemId = (uint32_t{entry[0]} << 8) | entry[1];
        component.x = static_cast<int8_t>(entry[2]);
        component.y = static_cast<int8_t>(entry[3]);
        component.z = fiveByteEntries ? static_cast<int8_t>(entry[4]) : planeZ;
        plane.push_back(component);
    }
    AddComponents(plane.data(), plane.size());
}

void QMMultiStatics::AddGridComponents(const uint8_t* bytes, size_t length,
                                       const QMMultiCollection* definition, uint32_t planeIndex)
{
    if (planeIndex >= kMultiPlaneCount || definition == nullptr || bytes == nullptr)
    {
        return;
    }
    QMCellPosition minimum{};
    QMCellPosition maximum{};
    if (definition->GetComponentCount() != 0)
    {
        minimum = definition->GetMin();
        maximum = definition->GetMax();
    }
    const MultiPlaneInfo& plane = kMultiPlanes[planeIndex];
    const int32_t xStart = minimum.x + plane.xStart;
    const int32_t yStart = minimum.y + plane.yStart;
    const int32_t xEnd = maximum.x + plane.xEnd;
    const int32_t yEnd = maximum.y + plane.yEnd;
    int32_t x = xStart;
    int32_t y = yStart;
    std::vector<MultiComponent> grid;
    grid.reserve(length / 2);
    for (size_t offset = 0; offset + 2 <= length; offset += 2)
    {
        const uint32_t id = (uint32_t{bytes[offset]} << 8) | bytes[offset + 1];
        if (id != 0 && x <= xEnd)
        {
            grid.push_back(MultiComponent{id, static_cast<int8_t>(x), static_cast<int8_t>(y), plane.z});
        }
        ++y;
        if (y > yEnd)
        {
            y = yStart;
            ++x;
        }
    }
    AddComponents(grid.data(), grid.size());
}

std::vector<MultiComponent> QMMultiStatics::GetComponents() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_components;
}

size_t QMMultiStatics::GetComponentCount() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_components.size();
}

void QMMultiStatics::BuildFixedObjects(const std::shared_ptr<QMObjectComponentMulti>& component)
{
    if (component == nullptr || !m_fixedDirty.load())
    {
        return;
    }
    const QMObjectPtr owner = component->GetOwner();
    const uint64_t ownerId = owner != nullptr ? owner->GetId() : component->GetOwnerId();
    const uint32_t collectionId = component->GetCollectionId();
    const bool baseAllowsMarked = collectionId >= 24 && collectionId <= 99;
    const std::shared_ptr<QMMultiCollection> collection = component->GetMultiDefinition();
    if (collection == nullptr)
    {
        return;
    }
    const QMCellPosition base = component->GetPosition();
    const uint32_t hue = m_hue.load();
    std::lock_guard<std::mutex> building(m_fixedBuildLock);
    std::vector<MultiBuiltTile>& tiles = m_builtFixedTiles;
    tiles.clear();
    for (uint32_t i = 0; i < collection->GetComponentCount(); ++i)
    {
        QMMultiComponentInfo part;
        if (!collection->GetComponentWithoutTags(i, part) || (part.firstFlag && !baseAllowsMarked))
        {
            continue;
        }
        const int32_t x = base.x + part.x;
        const int32_t y = base.y + part.y;
        const int32_t z = base.z + part.z;
        QMObjectPtr object = BuildMultiTile(part.itemId, part.secondFlag ? 0 : hue, x, y, z);
        if (object == nullptr)
        {
            continue;
        }
        object->SetFlagBit38(part.secondFlag);
        object->SetMultiId(ownerId);
        tiles.push_back(
            MakeBuiltTile(MultiCellKey(x, y),
                          MultiCellEntry{MultiCellEntry::kFixed, std::move(object), part.x, part.y, part.z}));
    }
    MultiCellMap& built = m_spareFixedObjects;
    std::vector<uint32_t>& order = m_builtFixedOrder;
    FillCells(tiles, order, built);
    DetachObjects(m_fixedObjects);
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        m_fixedObjects.swap(built);
        m_owner = owner;
        ++m_changeCount;
    }
    ShowTiles(tiles, &order);
    tiles.clear();
    m_fixedDirty.store(false);
    RetireCells(built);
}

void QMMultiStatics::BuildComponentObjects(const std::shared_ptr<QMObjectComponentMulti>& component)
{
    if (component == nullptr)
    {
        return;
    }
    if (m_fixedDirty.load())
    {
        BuildFixedObjects(component);
    }
    if (!m_templateDirty.load())
    {
        return;
    }
    const uint64_t multiId = component->GetOwnerId();
    const QMCellPosition base = component->GetPosition();
    std::lock_guard<std::mutex> building(m_templateBuildLock);
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        m_buildComponents.assign(m_components.begin(), m_components.end());
    }
    std::vector<MultiBuiltTile>& tiles = m_builtTemplateTiles;
    tiles.clear();
    for (const MultiComponent& part : m_buildComponents)
    {
        const int32_t x = base.x + part.x;
        const int32_t y = base.y + part.y;
        QMObjectPtr object = BuildMultiTile(part.itemId, 0, x, y, base.z + part.z);
        if (object == nullptr)
        {
            continue;
        }
        object->SetMultiId(multiId);
        QMObjectComponentPtr graphics = object->GetComponent(kComponentGraphics);
        if (graphics != nullptr)
        {
            tiles.push_back(MakeBuiltTile(
                MultiCellKey(x, y),
                MultiCellEntry{MultiCellEntry::kTemplate, std::move(object), part.x, part.y, part.z},
                std::move(graphics)));
        }
    }
    m_templateDirty.store(false);
    MultiCellMap& built = m_spareTemplateObjects;
    std::vector<uint32_t>& order = m_builtTemplateOrder;
    FillCells(tiles, order, built);
    if (!built.empty())
    {
        DetachObjects(m_templateObjects);
        {
            std::unique_lock<std::shared_mutex> lock(m_lock);
            m_templateObjects.swap(built);
            ++m_changeCount;
        }
        ShowTiles(tiles, &order);
        RetireCells(built);
    }
    tiles.clear();
    // The component is the main thread's.
    PostMultiCommandToMainThread(
        [weak = std::weak_ptr<QMObjectComponentMulti>(component)]()
        {
            if (const std::shared_ptr<QMObjectComponentMulti> owner = weak.lock())
            {
                owner->SetChangedFlag(0);
            }
        });
}

void QMMultiStatics::HideCoveredFixedObjects(const std::shared_ptr<QMObjectComponentMulti>& component)
{
    if (component == nullptr)
    {
        return;
    }
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        if (m_templateObjects.empty())
        {
            return;
        }
    }
    if (m_fixedDirty.load())
    {
        BuildFixedObjects(component);
    }
    const std::shared_ptr<QMMultiCollection> collection = component->GetMultiDefinition();
    if (collection == nullptr)
    {
        return;
    }
    const QMCellPosition base = component->GetPosition();
    MultiCellMap hidden;
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        for (uint32_t i = 0; i < collection->GetComponentCount(); ++i)
        {
            QMMultiComponentInfo part;
            if (!collection->GetComponentWithoutTags(i, part))
            {
                continue;
            }
            const QMCellPosition p{base.x + part.x, base.y + part.y, base.z + part.z};
            const uint32_t key = MultiCellKey(p.x, p.y);
            const auto fixed = m_fixedObjects.find(key);
            const auto templates = m_templateObjects.find(key);
            if (fixed == m_fixedObjects.end() || templates == m_templateObjects.end())
            {
                continue;
            }
            for (const MultiCellEntry& tile : templates->second)
            {
                if (tile.object->GetPosition() != p)
                {
                    continue;
                }
                for (const MultiCellEntry& entry : fixed->second)
                {
                    hidden[key].push_back(entry);
                }
            }
        }
    }
    DetachObjects(hidden);
}

void QMMultiStatics::AttachObjects(const MultiCellMap& cells)
{
    std::vector<MultiBuiltTile> tiles;
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        for (const auto& [key, entries] : cells)
        {
            for (const MultiCellEntry& entry : entries)
            {
                tiles.push_back(MakeBuiltTile(key, entry));
            }
        }
    }
    ShowTiles(tiles, nullptr);
}

MultiBuiltTile QMMultiStatics::MakeBuiltTile(uint32_t key, MultiCellEntry entry,
                                             QMObjectComponentPtr graphics)
{
    IQMObject& object = *entry.object;
    if (graphics == nullptr)
    {
        graphics = object.GetComponent(kComponentGraphics);
    }
    return MultiBuiltTile{
        key,
        &object,
        ComponentAs(std::move(graphics), &IQMObjectComponent::AsGraphics),
        ComponentAs(object.GetComponent(kComponentLighting), &IQMObjectComponent::AsLighting),
        ComponentAs(object.GetComponent(kComponentEffects), &IQMObjectComponent::AsEffects),
        std::move(entry)};
}

void QMMultiStatics::FillCells(std::vector<MultiBuiltTile>& tiles, std::vector<uint32_t>& order,
                               MultiCellMap& cells)
{
    // In cell order, each cell's tiles in build order: the order of the map, so the tiles are
    // shown as a walk of the map would show them. The tiles are large: their keys and indices
    // are sorted, and the tiles stay where they are.
    thread_local std::vector<uint64_t> places;
    places.clear();
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        places.push_back((uint64_t{tiles[i].key} << 32) | i);
    }
    if (!std::is_sorted(places.begin(), places.end()))
    {
        std::sort(places.begin(), places.end());
    }
    order.clear();
    for (const uint64_t place : places)
    {
        order.push_back(static_cast<uint32_t>(place));
    }
    // One pass over the spare cells: those of this build are filled again, the others dropped.
    auto cell = cells.begin();
    for (size_t i = 0; i < order.size();)
    {
        const uint32_t key = tiles[order[i]].key;
        while (cell != cells.end() && cell->first < key)
        {
            cell = cells.erase(cell);
        }
        if (cell == cells.end() || cell->first != key)
        {
            cell = cells.emplace_hint(cell, key, std::vector<MultiCellEntry>());
        }
        for (; i < order.size() && tiles[order[i]].key == key; ++i)
        {
            cell->second.push_back(std::move(tiles[order[i]].entry));
        }
        ++cell;
    }
    cells.erase(cell, cells.end());
}

void QMMultiStatics::ShowTiles(std::vector<MultiBuiltTile>& tiles, const std::vector<uint32_t>* order)
{
    std::vector<std::shared_ptr<IQMObjectGraphics>> shown;
    shown.reserve(tiles.size());
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            MultiBuiltTile& tile = tiles[order != nullptr ? (*order)[i] : i];
            if (tile.graphics != nullptr)
            {
                if (tile.entry.kind == MultiCellEntry::kFixed)
                {
                    tile.object->SetStackIndex(tile.object->GetStackIndex() - 1);
                }
                shown.push_back(std::move(tile.graphics));
            }
            if (tile.lighting != nullptr)
            {
                tile.lighting->CreateLightNode();
            }
            if (tile.effects != nullptr)
            {
                tile.effects->SetEffectsVisible(0);
            }
        }
    }
    ShowMultiTileGraphics(shown);
}

void QMMultiStatics::DetachObjects(const MultiCellMap& cells)
{
    std::vector<std::shared_ptr<IQMObjectGraphics>> hidden;
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        for (const auto& [key, entries] : cells)
        {
            for (const MultiCellEntry& entry : entries)
            {
                if (auto graphics = MultiTileGraphics(entry.object))
                {
                    hidden.push_back(std::move(graphics));
                }
                if (auto effects = ComponentAs(entry.object->GetComponent(kComponentEffects),
                                               &IQMObjectComponent::AsEffects))
                {
                    effects->SetEffectsVisible(1);
                }
            }
        }
    }
    for (const std::shared_ptr<IQMObjectGraphics>& graphics : hidden)
    {
        if (graphics->IsBuilt())
        {
            graphics->Unbuild();
        }
    }
}

void QMMultiStatics::Invalidate()
{
    DetachObjects(m_fixedObjects);
    m_fixedDirty.store(true);
    DetachObjects(m_templateObjects);
    m_templateDirty.store(true);
}

void QMMultiStatics::MoveTo(int32_t x, int32_t y, int32_t z)
{
    // The writer side keeps a build's map swap from tearing the move.
    std::unique_lock<std::shared_mutex> lock(m_lock);
    for (MultiCellMap* cells : {&m_fixedObjects, &m_templateObjects})
    {
        MultiCellMap moved;
        for (auto& [key, entries] : *cells)
        {
            for (MultiCellEntry& entry : entries)
            {
                const QMCellPosition position{x + entry.dx, y + entry.dy, z + entry.dz};
                entry.object->SetPosition(position);
                moved[MultiCellKey(position.x, position.y)].push_back(std::move(entry));
            }
        }
        cells->swap(moved);
    }
    ++m_changeCount;
}

void QMMultiStatics::MoveWorldBy(float dx, float dy, float dz)
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const MultiCellMap* cells : {&m_fixedObjects, &m_templateObjects})
    {
        for (const auto& [key, entries] : *cells)
        {
            for (const MultiCellEntry& entry : entries)
            {
                NiPoint3 position = entry.object->GetWorldPosition();
                position.x += dx;
                position.y += dy;
                position.z += dz;
                entry.object->SetWorldPosition(position);
            }
        }
    }
}

void QMMultiStatics::SetHue(uint32_t hue)
{
    if (hue == m_hue.load())
    {
        return;
    }
    ApplyHueToCells(m_fixedObjects, hue);
    ApplyHueToCells(m_templateObjects, hue);
    m_hue.store(hue);
}

void QMMultiStatics::ApplyHueToCells(const MultiCellMap& cells, uint32_t hue)
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const auto& [key, entries] : cells)
    {
        for (const MultiCellEntry& entry : entries)
        {
            if (entry.object->HasComponent(kComponentGraphics) && !entry.object->HasFlagBit38())
            {
                entry.object->SetHue(hue);
            }
        }
    }
}

bool QMMultiStatics::GetObjectsAt(int32_t x, int32_t y, std::vector<QMObjectPtr>& list) const
{
    const uint32_t key = MultiCellKey(x, y);
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const MultiCellMap* cells : {&m_templateObjects, &m_fixedObjects})
    {
        const auto found = cells->find(key);
        if (found == cells->end())
        {
            continue;
        }
        for (const MultiCellEntry& entry : found->second)
        {
            list.push_back(entry.object);
        }
    }
    if (m_owner != nullptr)
    {
        const QMCellPosition position = m_owner->GetPosition();
        if (position.x == x && position.y == y)
        {
            list.push_back(m_owner);
        }
    }
    return true;
}

void QMMultiStatics::CopyCellMaps(MultiCellMap& templateObjects, MultiCellMap& fixedObjects) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    templateObjects = m_templateObjects;
    fixedObjects = m_fixedObjects;
}

uint32_t QMMultiStatics::CollectTileCells(std::vector<MultiTileCell>& tiles) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    for (const MultiCellMap* cells : {&m_templateObjects, &m_fixedObjects})
    {
        for (const auto& [key, entries] : *cells)
        {
            for (const MultiCellEntry& entry : entries)
            {
                if (entry.object == nullptr)
                    continue;
                const QMCellPosition cell = entry.object->GetPosition();
                tiles.push_back(MultiTileCell{cell.x, cell.y, cell.z, entry.object->GetType()});
            }
        }
    }
    return m_changeCount.load();
}
