// The placement preview's client-side objects: built by the object manager, shown, moved,
// marked and destroyed through their graphics components.
#include "game/handlers/MultiPreview.h"

#include "world/definitions/QMMultiCollection.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectCreateInfo.h"
#include "world/objects/QMObjectManager.h"

namespace
{

constexpr uint32_t kPreviewClientIdHalf = 0xFFFFFFFFu;

std::shared_ptr<IQMObjectGraphics> PreviewGraphicsOf(const std::shared_ptr<IQMObject>& object)
{
    return std::dynamic_pointer_cast<IQMObjectGraphics>(object->GetComponent(kComponentGraphics));
}

void HideIfVisible(IQMObjectGraphics& graphics)
{
    if (graphics.IsVisible())
        graphics.Hide();
}

void ShowIfHidden(IQMObjectGraphics& graphics)
{
    if (!graphics.IsVisible())
        graphics.Show();
}

// A client-side object as the house design pieces are made: id all ones, amount 1, built but
// not stored by the object manager.
std::shared_ptr<IQMObject> BuildPreviewObject(const MultiPreviewTile& tile, int32_t x, int32_t y, int32_t z)
{
    QMObjectManager* manager = GetObjectManager();
    if (manager == nullptr)
        return nullptr;
    QMObjectCreateInfo info(kPreviewClientIdHalf, kPreviewClientIdHalf, tile.graphic, true, tile.hue,
                            x + tile.dx, y + tile.dy, z + tile.dz, 0, true, false);
    info.amount = 1;
    info.PreviewFlag = true;
    info.AuxFlag = true;
    return manager->BuildObject(info);
}

} // namespace

MultiPreview& GetMultiPreview()
{
    static MultiPreview preview;
    return preview;
}

void MultiPreview::SetTiles(const std::vector<MultiPreviewTile>& tiles)
{
    if (HasTiles())
        Clear();
    m_tiles = tiles;
    for (const MultiPreviewTile& tile : m_tiles)
    {
        const std::shared_ptr<IQMObject> object = BuildPreviewObject(tile, m_x, m_y, m_z);
        if (object == nullptr)
            continue;
        object->SetStackIndex(kStackIndex);
        const std::shared_ptr<IQMObjectGraphics> graphics = PreviewGraphicsOf(object);
        if (graphics == nullptr)
        {
            object->Destroy();
            continue;
        }
        graphics->SetAlpha(tile.alpha);
        m_objects.push_back(object);
        if (!m_hidden)
            graphics->Show();
    }
}

void MultiPreview::DestroyObjects()
{
    std::vector<std::shared_ptr<IQMObject>> objects;
    objects.swap(m_objects);
    for (const std::shared_ptr<IQMObject>& object : objects)
    {
        if (const std::shared_ptr<IQMObjectGraphics> graphics = PreviewGraphicsOf(object))
            HideIfVisible(*graphics);
        object->Destroy();
    }
}

bool MultiPreview::Clear()
{
    m_marker = 0;
    m_tiles.clear();
    DestroyObjects();
    return true;
}

void MultiPreview::MoveTo(int32_t x, int32_t y, int32_t z)
{
    if (x == m_x && y == m_y && z == m_z)
        return;
    const int32_t dx = x - m_x;
    const int32_t dy = y - m_y;
    const int32_t dz = z - m_z;
    m_x = x;
    m_y = y;
    m_z = z;
    for (const std::shared_ptr<IQMObject>& object : m_objects)
    {
        const std::shared_ptr<IQMObjectGraphics> graphics = PreviewGraphicsOf(object);
        if (graphics == nullptr)
            continue;
        HideIfVisible(*graphics);
        QMCellPosition position = object->GetPosition();
        position.x += dx;
        position.y += dy;
        position.z += dz;
        object->SetPosition(position);
        if (!m_hidden)
            graphics->Show();
    }
}

void MultiPreview::SetHidden(bool hidden)
{
    m_hidden = hidden;
    for (const std::shared_ptr<IQMObject>& object : m_objects)
    {
        const std::shared_ptr<IQMObjectGraphics> graphics = PreviewGraphicsOf(object);
        if (graphics == nullptr)
            continue;
        if (hidden)
            HideIfVisible(*graphics);
        else
            ShowIfHidden(*graphics);
    }
}

void MultiPreview::SetMarker(uint16_t graphic)
{
    if (graphic == m_marker)
        return;
    m_marker = graphic;
    for (const std::shared_ptr<IQMObject>& object : m_objects)
    {
        const std::shared_ptr<IQMObjectGraphics> graphics = PreviewGraphicsOf(object);
        // The graphics show the new art only when they are built again.
        if (graphics != nullptr)
            HideIfVisible(*graphics);
        object->SetType(graphic);
        object->SetDisplayGraphic(graphic);
        if (graphics != nullptr && !m_hidden)
            graphics->Show();
    }
}

void MultiPreview::ClearMarker()
{
    m_marker = 0;
    const std::vector<MultiPreviewTile> tiles = m_tiles;
    SetTiles(tiles);
}

void MultiPreview::End()
{
    ClearMultiPreview();
    m_active = false;
}

bool BeginMultiPlacementPreview(
    uint32_t partCount, const std::function<bool(uint32_t index, QMMultiComponentInfo& part)>& readPart,
    int32_t x, int32_t y, int32_t z, uint16_t hue)
{
    std::vector<MultiPreviewTile> tiles;
    for (uint32_t i = 0; i < partCount; ++i)
    {
        QMMultiComponentInfo part;
        if (!readPart(i, part))
            return false;
        MultiPreviewTile tile;
        tile.dx = part.x - x;
        tile.dy = part.y - y;
        tile.dz = part.z - z;
        tile.graphic = part.itemId;
        // A part with its first flag keeps its own hue.
        tile.hue = part.firstFlag ? part.reserved : hue;
        tile.alpha = 1.0f;
        tiles.push_back(tile);
    }
    GetMultiPreview().SetTiles(tiles);
    return true;
}

bool BeginMultiPlacementPreview(uint32_t multiId, int32_t x, int32_t y, int32_t z, uint16_t hue)
{
    IWorldAssets* assets = ServiceSlot<IWorldAssets>::GetInstalled();
    const std::shared_ptr<QMMultiCollection> collection =
        assets != nullptr ? assets->RequestMultiCollection(multiId) : nullptr;
    if (collection == nullptr)
        return false;
    return BeginMultiPlacementPreview(
        collection->GetComponentCount(),
        [&collection](uint32_t index, QMMultiComponentInfo& part)
        { return collection->GetComponentWithoutTags(index, part); },
        x, y, z, hue);
}

bool ClearMultiPreview()
{
    return GetMultiPreview().Clear();
}
