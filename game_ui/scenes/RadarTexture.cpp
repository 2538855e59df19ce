// The radar texture: its geometry, the due-check and cut of the image, the house overlay and the
// conversions between radar-window and world positions.
#include "game_ui/scenes/RadarTexture.h"

#include "core/events/Event.h"
#include "core/static/ServiceSlot.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "game_ui/scenes/UiTexturePublisher.h"
#include "script/ScriptNumber.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/InterfaceServices.h"
#include "world/data/QMFacetDefinition.h"
#include "world/data/QMWorldManager.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/multis/QMMultiManager.h"
#include "world/multis/QMMultiStatics.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectManager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>

namespace qm_scenes
{
namespace
{
constexpr float kLevelStep = 4.99f;
constexpr double kMaxZoomReach = 700.0;
// A texture side beyond this is refused: window sizes come from scripts.
constexpr uint32_t kMaxTextureSide = 4096;
// Kept block paintings: those of a 512 x 512 texture's houses and walks around them.
constexpr size_t kMaxRepaints = 16384;

std::unique_ptr<RadarTexture> g_radar;
std::atomic<bool> g_radarDirty{false};

uint32_t TextureSide(uint32_t wanted)
{
    uint32_t side = 4;
    while (side < wanted && side < kMaxTextureSide)
        side *= 2;
    return side;
}

// Halved with the fraction counted up, once per level.
int32_t LevelCoordinate(int32_t value, uint32_t level)
{
    int64_t result = value;
    for (uint32_t step = 0; step < level; ++step)
        result = (result + 1) >> 1;
    return static_cast<int32_t>(result);
}

int32_t HalfUp(uint32_t value)
{
    return static_cast<int32_t>(value / 2 + (value & 1u));
}

bool PlayerCell(QMCellPosition& cell)
{
    QMObjectManager* objects = GetObjectManager();
    const QMObjectPtr player = objects != nullptr ? objects->GetPlayer() : nullptr;
    if (player == nullptr)
        return false;
    cell = player->GetPosition();
    return true;
}

int32_t CurrentFacet()
{
    const QMWorldManager* world = GetWorldManager();
    return world != nullptr ? world->GetFacet() : -1;
}

std::shared_ptr<QMFacetDefinition> Definition(int32_t facet)
{
    return facet >= 0 ? qm_maps::FindFacetDefinition(static_cast<uint32_t>(facet)) : nullptr;
}

// The area's bounds (left, top, right, bottom); false without the definition, the area or its
// rectangles.
bool AreaBounds(int32_t facet, int32_t area, int64_t bounds[4])
{
    const std::shared_ptr<QMFacetDefinition> definition = Definition(facet);
    if (definition == nullptr || area < 0)
        return false;
    bool ok = false;
    uint32_t minX = 0;
    uint32_t minY = 0;
    uint32_t maxX = 0;
    uint32_t maxY = 0;
    definition->GetAreaBounds(ok, static_cast<uint32_t>(area), minX, minY, maxX, maxY);
    if (!ok || minX > maxX || minY > maxY)
        return false;
    bounds[0] = minX;
    bounds[1] = minY;
    bounds[2] = maxX;
    bounds[3] = maxY;
    return true;
}

// The radar colour of an object type as RGBA bytes; false without a definition.
bool RadarColour(QMObjectManager& objects, uint32_t type, uint8_t colour[4])
{
    const std::shared_ptr<const IQMObjectDefinition> definition = objects.GetObjectDefinition(type);
    if (definition == nullptr)
        return false;
    const uint32_t rgb = definition->GetRgb();
    colour[0] = static_cast<uint8_t>(rgb >> 16);
    colour[1] = static_cast<uint8_t>(rgb >> 8);
    colour[2] = static_cast<uint8_t>(rgb);
    colour[3] = 255;
    return true;
}

// The world objects standing at a cell as the block painter sees them.
std::vector<qm_maps::OverlayObject> RadarObjectsAt(int32_t x, int32_t y)
{
    std::vector<qm_maps::OverlayObject> seen;
    QMObjectManager* objects = GetObjectManager();
    std::vector<QMObjectPtr> list;
    if (objects == nullptr || !objects->GetObjectsAt(x, y, list))
        return seen;
    for (const QMObjectPtr& object : list)
    {
        qm_maps::OverlayObject overlay;
        if (object == nullptr || !RadarColour(*objects, object->GetType(), overlay.radarColour))
            continue;
        overlay.flags = object->GetFlags();
        overlay.height = object->GetPosition().z;
        seen.push_back(overlay);
    }
    return seen;
}

CorvUi::IUiEventBus* RadarEventBus()
{
    return GetService<qm_interface::IInterfaceApplication>().GetEventBus();
}
} // namespace

RadarTexture::RadarTexture()
{
    ResetOverlayBounds();
    ServiceSlot<qm_minimodels::IRadarTextureView>::Install(this);
}

RadarTexture::~RadarTexture()
{
    if (m_subscribed)
    {
        if (CorvUi::IUiEventBus* events = RadarEventBus())
            events->RemoveHandler(kRadarCentreMovedEvent, this);
    }
    if (m_texture != nullptr)
        GetUiTexturePublisher().RemoveTexture(kRadarTextureName);
    ServiceSlot<qm_minimodels::IRadarTextureView>::Remove(this);
}

void RadarTexture::SetWindowSize(uint32_t width, uint32_t height, bool enabled, bool centreOnPlayer)
{
    m_windowWidth = width;
    m_windowHeight = height;
    m_textureWidth = TextureSide(std::max<uint32_t>(width, 4));
    m_textureHeight = TextureSide(std::max<uint32_t>(height, 4));
    m_pixels = new NiPixelData(m_textureWidth, m_textureHeight, NiPixelFormat::DXT1, 1, 1);
    m_texture = qm_maps::CreatePaintableTexture(m_pixels);
    GetUiTexturePublisher().SetTexture(kRadarTextureName, m_texture);
    m_enabled = enabled;
    m_centreOnPlayer = centreOnPlayer;
    m_valid = false;

    QMCellPosition position{m_centreX, m_centreY, m_centreZ};
    PlayerCell(position);
    const int32_t facet = CurrentFacet();
    const int32_t area = facet == -1 ? 0 : FindArea(facet, position.x, position.y);
    int64_t bounds[4];
    if (!centreOnPlayer && AreaBounds(facet, area, bounds))
    {
        position.x = static_cast<int32_t>(bounds[0] + (bounds[2] - bounds[0]) / 2);
        position.y = static_cast<int32_t>(bounds[1] + (bounds[3] - bounds[1]) / 2);
        position.z = 0;
    }
    SetCenter(position.x, position.y, position.z, area, facet);
}

void RadarTexture::SetCenter(int32_t x, int32_t y, int32_t z, int32_t area, int32_t facet)
{
    m_centreX = x;
    m_centreY = y;
    m_centreZ = z;
    m_area = area;
    m_facet = facet;
    m_physicalFacet = facet;
    const std::shared_ptr<QMFacetDefinition> definition = Definition(facet);
    if (definition != nullptr && area >= 0 && static_cast<uint32_t>(area) < definition->GetAreaCount())
    {
        const int8_t mapIndex = definition->GetAreaMapIndex(static_cast<uint32_t>(area));
        if (mapIndex != -1)
            m_physicalFacet = static_cast<uint8_t>(mapIndex);
    }
    Update();
}

void RadarTexture::CenterOnPlayer()
{
    QMCellPosition position;
    if (!PlayerCell(position))
        return;
    if (m_centreOnPlayer)
    {
        const int32_t facet = CurrentFacet();
        if (facet < 0)
            return;
        SetCenter(position.x, position.y, position.z, FindArea(facet, position.x, position.y), facet);
    }
    else if (m_enabled)
    {
        SetCenter(m_centreX, m_centreY, m_centreZ, m_area, m_facet);
    }
    Publish();
}

void RadarTexture::SetZoom(float zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    Update();
}

void RadarTexture::SetRotation(float degrees)
{
    if (degrees == m_rotation)
        return;
    m_rotation = degrees;
    Publish();
}

void RadarTexture::SetWindowOffset(int32_t x, int32_t y)
{
    m_windowOffsetX = x;
    m_windowOffsetY = y;
}

void RadarTexture::Update()
{
    uint32_t level = 0;
    if (m_zoom > 0.0f)
    {
        const float c = m_zoom * kLevelStep;
        level = static_cast<uint32_t>(c);
        m_zoomScale = (static_cast<float>(level) + 2.0f - c) / 2.0f;
    }
    else
    {
        m_zoomScale = 1.0f - m_zoom;
    }
    // The scale stays that of the zoom's own level even where the images have fewer levels.
    const uint32_t levels =
        m_physicalFacet >= 0 ? qm_maps::GetFacetImageLevelCount(static_cast<uint32_t>(m_physicalFacet)) : 0;
    level = levels == 0 ? 0 : std::min(level, levels - 1);
    m_levelCentreX = LevelCoordinate(m_centreX, level);
    m_levelCentreY = LevelCoordinate(m_centreY, level);
    m_playerKnown = PlayerCell(m_playerCell);

    if (IsRebuildDue(level) && m_pixels != nullptr)
    {
        m_level = level;
        Rebuild();
    }
    m_level = level;
    if (m_enabled && m_pixels != nullptr)
        UpdateHouseOverlay();
    Publish();
}

bool RadarTexture::IsRebuildDue(uint32_t level) const
{
    if (IsRadarDirty() || !m_valid)
        return true;
    const int64_t halfWidth = HalfUp(m_windowWidth);
    const int64_t halfHeight = HalfUp(m_windowHeight);
    const bool inside = int64_t{m_levelCentreX} - halfWidth > m_covered.left &&
                        int64_t{m_levelCentreX} + halfWidth < m_covered.right &&
                        int64_t{m_levelCentreY} - halfHeight > m_covered.top &&
                        int64_t{m_levelCentreY} + halfHeight < m_covered.bottom;
    return !inside || m_area != m_builtArea || m_physicalFacet != m_builtFacet || level != m_level;
}

void RadarTexture::Rebuild()
{
    ++m_rebuilds;
    const int32_t top = m_levelCentreY - static_cast<int32_t>(m_textureHeight / 2);
    const int32_t left = m_levelCentreX - static_cast<int32_t>(m_textureWidth / 2);
    // A facet outside the images' range reaches the copy as a number it refuses.
    const qm_maps::MapWindow covered =
        qm_maps::CopyFacetImageBlocks(static_cast<uint32_t>(m_facet), static_cast<uint32_t>(m_physicalFacet),
                                      m_area, top, left, m_textureWidth, m_textureHeight, m_level, m_pixels);
    // Without the image, its definition or the level the previous image stays.
    if (covered.bottom <= covered.top || covered.right <= covered.left)
        return;
    m_covered = covered;
    m_builtFacet = m_facet;
    m_builtArea = m_area;
    m_valid = true;
    ClearRadarDirty();
    m_overlayLevel = m_level;
    ClearHouseOverlay();
}

void RadarTexture::ResetHouseOverlay()
{
    m_playerKnown = PlayerCell(m_playerCell);
    ClearHouseOverlay();
}

void RadarTexture::ClearHouseOverlay()
{
    m_quarterCells.Clear();
    m_houses.clear();
    // The cells of a kept pass stay until the next pass tells whether they still hold.
    if (!m_passKept)
        ClearCells();
    m_freshOverlay = true;
    ResetOverlayBounds();
    WidenAroundPlayer();
}

void RadarTexture::UpdateHouseOverlay()
{
    QMMultiManager* multis = GetMultiManager();
    QMObjectManager* objects = GetObjectManager();
    if (multis != nullptr && objects != nullptr)
    {
        multis->CollectVisibleMultiIds(m_houses);
        const bool fresh = m_freshOverlay;
        m_freshOverlay = false;
        if (fresh && TakeKeptPass(*multis, *objects))
        {
            DrawHouseOverlay();
            return;
        }
        if (fresh)
        {
            ClearCells();
            m_passKept = false;
            m_passHouses.clear();
            m_passBlocks.clear();
            m_passColours.clear();
            m_passWidened = false;
            m_passMinX = std::numeric_limits<int32_t>::max();
            m_passMaxX = std::numeric_limits<int32_t>::min();
            m_passMinY = std::numeric_limits<int32_t>::max();
            m_passMaxY = std::numeric_limits<int32_t>::min();
        }
        for (auto& [serial, processed] : m_houses)
        {
            if (processed)
                continue;
            const std::shared_ptr<QMMultiStatics> multi = multis->FindMultiForObject(MakeObjectId(serial, 0));
            if (multi == nullptr)
                continue;
            // The house's parts may change cells that kept paintings were made from.
            m_repaints.Clear();
            m_tiles.clear();
            m_typeColours.clear();
            const uint32_t changes = multi->CollectTileCells(m_tiles);
            if (fresh)
                m_passHouses.push_back(HouseReading{serial, multi, changes});
            else
                m_passKept = false;
            // Neighbouring parts mostly share a type and a block: those look-ups are not repeated.
            uint32_t lastType = 0;
            const uint8_t* lastColour = nullptr;
            bool typeKnown = false;
            uint32_t lastBlock = 0;
            bool blockMarked = false;
            int32_t minX = std::numeric_limits<int32_t>::max();
            int32_t maxX = std::numeric_limits<int32_t>::min();
            int32_t minY = std::numeric_limits<int32_t>::max();
            int32_t maxY = std::numeric_limits<int32_t>::min();
            for (const MultiTileCell& tile : m_tiles)
            {
                // On a smaller level each pixel shows the highest part of the cells it covers.
                const int32_t x = tile.x >> m_overlayLevel;
                const int32_t y = tile.y >> m_overlayLevel;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
                const auto height = static_cast<int8_t>(std::clamp(tile.z, -128, 127));
                const uint32_t cellKey = qm_maps::CellKey(x, y);
                qm_maps::OverlayCell* overlay = m_cells.Find(cellKey);
                if (overlay != nullptr && overlay->height >= height)
                    continue;
                if (!typeKnown || tile.type != lastType)
                {
                    lastType = tile.type;
                    lastColour = TypeColour(*objects, tile.type);
                    typeKnown = true;
                }
                if (lastColour == nullptr)
                    continue;
                if (overlay == nullptr)
                    overlay = &m_cells[cellKey];
                overlay->height = height;
                std::memcpy(overlay->colour, lastColour, sizeof(overlay->colour));
                const uint32_t block = qm_maps::BlockKey(x, y);
                if (!blockMarked || block != lastBlock)
                {
                    m_quarterCells[block] = qm_maps::OverlayBlockState{};
                    if (fresh)
                        m_passBlocks.push_back(block);
                    lastBlock = block;
                    blockMarked = true;
                }
            }
            if (!m_tiles.empty())
            {
                Widen(minX, minY);
                Widen(maxX, maxY);
                m_passWidened = true;
                m_passMinX = std::min(m_passMinX, minX);
                m_passMaxX = std::max(m_passMaxX, maxX);
                m_passMinY = std::min(m_passMinY, minY);
                m_passMaxY = std::max(m_passMaxY, maxY);
            }
            processed = true;
            WidenAroundPlayer();
            if (fresh)
                KeepPassColours();
        }
        if (fresh)
        {
            // Neighbouring parts mark a block once, but a house's rows come back to each block.
            std::sort(m_passBlocks.begin(), m_passBlocks.end());
            m_passBlocks.erase(std::unique(m_passBlocks.begin(), m_passBlocks.end()), m_passBlocks.end());
            m_passLevel = m_overlayLevel;
            m_passKept = true;
        }
    }
    else if (m_freshOverlay)
    {
        ClearCells();
        m_passKept = false;
    }
    DrawHouseOverlay();
}

void RadarTexture::KeepPassColours()
{
    for (const TypeColourEntry& entry : m_typeColours)
    {
        const bool kept =
            std::any_of(m_passColours.begin(), m_passColours.end(),
                        [&entry](const TypeColourEntry& other) { return other.type == entry.type; });
        if (!kept)
            m_passColours.push_back(entry);
    }
}

bool RadarTexture::TakeKeptPass(QMMultiManager& multis, QMObjectManager& objects)
{
    if (!m_passKept || m_passLevel != m_overlayLevel)
        return false;
    // The colours the pass looked up still hold (a definition could have been loaded since).
    for (const TypeColourEntry& entry : m_passColours)
    {
        uint8_t colour[4] = {0, 0, 0, 0};
        const bool known = RadarColour(objects, entry.type, colour);
        if (known != entry.known || (known && std::memcmp(colour, entry.colour, sizeof(colour)) != 0))
            return false;
    }
    // The same houses in the same order, each unchanged: a house that appeared, went or changed
    // its tiles is read again with all the others, as the overlay's ties depend on their order.
    // The houses of a fresh overlay are all unprocessed: they stay so unless the pass is taken.
    size_t reading = 0;
    bool same = true;
    for (auto& [serial, processed] : m_houses)
    {
        const std::shared_ptr<QMMultiStatics> multi = multis.FindMultiForObject(MakeObjectId(serial, 0));
        if (multi == nullptr)
            continue;
        if (reading == m_passHouses.size())
        {
            same = false;
            break;
        }
        const HouseReading& kept = m_passHouses[reading++];
        if (kept.serial != serial || kept.multi.owner_before(multi) || multi.owner_before(kept.multi) ||
            kept.changes != multi->GetChangeCount())
        {
            same = false;
            break;
        }
        processed = true;
    }
    if (!same || reading != m_passHouses.size())
    {
        for (auto& [serial, processed] : m_houses)
            processed = false;
        return false;
    }
    for (const uint32_t block : m_passBlocks)
        m_quarterCells[block] = qm_maps::OverlayBlockState{};
    if (m_passWidened)
    {
        Widen(m_passMinX, m_passMinY);
        Widen(m_passMaxX, m_passMaxY);
    }
    WidenAroundPlayer();
    return true;
}

void RadarTexture::ClearCells()
{
    m_cells.Clear();
    m_repaints.Clear();
}

void RadarTexture::DrawHouseOverlay()
{
    // A player walking past unchanged houses leaves paintings of blocks far behind.
    if (m_repaints.Size() > kMaxRepaints)
        m_repaints.Clear();
    // Objects are looked up by world cell: only the full-detail image shows them.
    const bool fullDetail = m_overlayLevel == 0;
    qm_maps::UpdateOverlayBlocks(m_pixels, fullDetail ? m_centreX : m_levelCentreX,
                                 fullDetail ? m_centreY : m_levelCentreY, m_quarterCells, m_cells,
                                 m_overlayMinX, m_overlayMaxX, m_overlayMinY, m_overlayMaxY, m_covered,
                                 fullDetail, &m_repaints);
    ResetOverlayBounds();
    WidenAroundPlayer();
}

const uint8_t* RadarTexture::TypeColour(QMObjectManager& objects, uint32_t type)
{
    // A house is built of a few types: each is looked up once per reading.
    for (const TypeColourEntry& entry : m_typeColours)
    {
        if (entry.type == type)
            return entry.known ? entry.colour : nullptr;
    }
    TypeColourEntry& entry = m_typeColours.emplace_back();
    entry.type = type;
    entry.known = RadarColour(objects, type, entry.colour);
    return entry.known ? entry.colour : nullptr;
}

void RadarTexture::ResetOverlayBounds()
{
    m_overlayMinY = std::numeric_limits<int32_t>::max();
    m_overlayMaxY = std::numeric_limits<int32_t>::min();
    m_overlayMinX = std::numeric_limits<int32_t>::max();
    m_overlayMaxX = std::numeric_limits<int32_t>::min();
}

void RadarTexture::WidenAroundPlayer()
{
    if (!m_playerKnown)
        return;
    const QMCellPosition& cell = m_playerCell;
    Widen((cell.x - kPlayerReach) >> m_overlayLevel, (cell.y - kPlayerReach) >> m_overlayLevel);
    Widen((cell.x + kPlayerReach) >> m_overlayLevel, (cell.y + kPlayerReach) >> m_overlayLevel);
}

void RadarTexture::Widen(int32_t x, int32_t y)
{
    m_overlayMinX = std::min(m_overlayMinX, x);
    m_overlayMaxX = std::max(m_overlayMaxX, x);
    m_overlayMinY = std::min(m_overlayMinY, y);
    m_overlayMaxY = std::max(m_overlayMaxY, y);
}

float RadarTexture::ScaleX() const
{
    // A negative centre can halve to 0 at a level above 0; that would divide by zero.
    return m_centreX == 0 || m_levelCentreX == 0
               ? 1.0f
               : static_cast<float>(m_centreX) / static_cast<float>(m_levelCentreX);
}

float RadarTexture::ScaleY() const
{
    return m_centreY == 0 || m_levelCentreY == 0
               ? 1.0f
               : static_cast<float>(m_centreY) / static_cast<float>(m_levelCentreY);
}

void RadarTexture::RadarToWorld(float x, float y, bool screen, int32_t& worldX, int32_t& worldY) const
{
    if (screen)
    {
        const CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost();
        const float uiScale = ui != nullptr && ui->GetUiScale() != 0.0f ? ui->GetUiScale() : 1.0f;
        x = x / uiScale - static_cast<float>(m_windowOffsetX);
        y = y / uiScale - static_cast<float>(m_windowOffsetY);
    }
    const float dx = x - static_cast<float>(HalfUp(m_windowWidth));
    const float dy = y - static_cast<float>(HalfUp(m_windowHeight));
    const float a = m_rotation * std::numbers::pi_v<float> / 180.0f;
    const float rx = std::cos(a) * dx + std::sin(a) * dy;
    const float ry = -std::sin(a) * dx + std::cos(a) * dy;
    // Script positions may be anything: the sum is held to 32 bits (NaN gives 0).
    worldX = ScriptNumberClamped<int32_t>(m_centreX +
                                          static_cast<double>(std::trunc(rx * ScaleX() / m_zoomScale)));
    worldY = ScriptNumberClamped<int32_t>(m_centreY +
                                          static_cast<double>(std::trunc(ry * ScaleY() / m_zoomScale)));
}

void RadarTexture::WorldToRadar(int32_t x, int32_t y, int32_t& radarX, int32_t& radarY) const
{
    const auto dx = static_cast<float>(int64_t{x} - m_centreX);
    const auto dy = static_cast<float>(int64_t{y} - m_centreY);
    const float a = -m_rotation * std::numbers::pi_v<float> / 180.0f;
    const float u = std::sin(a) * dy + std::cos(a) * dx;
    const float v = -std::sin(a) * dx + std::cos(a) * dy;
    // Far cells land far off the radar: the sum is held to 32 bits.
    radarX = ScriptNumberClamped<int32_t>(HalfUp(m_windowWidth) +
                                          static_cast<double>(std::trunc(u * m_zoomScale / ScaleX())));
    radarY = ScriptNumberClamped<int32_t>(HalfUp(m_windowHeight) +
                                          static_cast<double>(std::trunc(v * m_zoomScale / ScaleY())));
}

qm_minimodels::RadarTextureCoordinates RadarTexture::GetTextureCoordinates() const
{
    // 32-bit arithmetic that wraps, as the model publishes it unsigned.
    qm_minimodels::RadarTextureCoordinates coordinates;
    coordinates.x = static_cast<int32_t>(static_cast<uint32_t>(m_levelCentreX) - m_windowWidth / 2 -
                                         static_cast<uint32_t>(m_covered.left));
    coordinates.y = static_cast<int32_t>(static_cast<uint32_t>(m_levelCentreY) - m_windowHeight / 2 -
                                         static_cast<uint32_t>(m_covered.top));
    coordinates.scale = m_zoomScale;
    coordinates.rotation = m_rotation;
    return coordinates;
}

float RadarTexture::MaxZoomForArea(int32_t facet, int32_t area)
{
    int64_t bounds[4];
    if (!AreaBounds(facet, area, bounds))
        return 1.0f;
    const double reach =
        std::numbers::sqrt2 / 2.0 * static_cast<double>((bounds[2] - bounds[0]) + (bounds[3] - bounds[1]));
    if (reach < kMaxZoomReach)
        return 0.0f;
    return static_cast<float>(std::log2(reach / kMaxZoomReach) * 0.2 + 0.05);
}

int32_t RadarTexture::FindArea(int32_t facet, int32_t x, int32_t y)
{
    if (facet < 0)
        return qm_maps::kWholeFacetArea;
    // An area of another facet's definition would name an area of that definition.
    uint32_t found = static_cast<uint32_t>(facet);
    const int32_t area = qm_maps::FindMapArea(found, x, y);
    return found == static_cast<uint32_t>(facet) ? area : qm_maps::kWholeFacetArea;
}

void RadarTexture::SubscribeToCentreMoves()
{
    // A repeated subscription is refused by the processor and leaves the first in place.
    if (CorvUi::IUiEventBus* events = RadarEventBus())
        m_subscribed = events->AddHandler(this, kRadarCentreMovedEvent, this) || m_subscribed;
}

void RadarTexture::HandleEvent(Event& event)
{
    if (event.GetId() == kRadarCentreMovedEvent)
        CenterOnPlayer();
}

void RadarTexture::Publish()
{
    if (qm_minimodels::MiniModelTable* table = qm_minimodels::FindMiniModelTable())
        qm_minimodels::UpdateMiniModel(table, qm_minimodels::kModelRadar, 0);
}

RadarTexture* CreateRadarTexture()
{
    if (g_radar == nullptr)
    {
        g_radar = std::make_unique<RadarTexture>();
        g_radar->ResetHouseOverlay();
        g_radar->SubscribeToCentreMoves();
        qm_maps::SetOverlayObjectSource(&RadarObjectsAt);
    }
    return g_radar.get();
}

RadarTexture* FindRadarTexture()
{
    return g_radar.get();
}

void DestroyRadarTexture()
{
    if (g_radar != nullptr)
        qm_maps::SetOverlayObjectSource(nullptr);
    g_radar.reset();
}

void MarkRadarDirty()
{
    g_radarDirty.store(true);
}

bool IsRadarDirty()
{
    return g_radarDirty.load();
}

void ClearRadarDirty()
{
    g_radarDirty.store(false);
}

void UpdateRadarIfDirty()
{
    if (!IsRadarDirty())
        return;
    if (RadarTexture* radar = FindRadarTexture())
        radar->Update();
    ClearRadarDirty();
}
} // namespace qm_scenes
