// The radar: an overhead map texture "radar_texture" cut from the facet images around a centre
// at the detail level of the zoom, with the houses and boats near the player drawn over it. The
// UI rotates, scales and offsets the texture itself; the radar keeps the centre, zoom, rotation
// and window geometry and converts between radar-window and world positions. One exists while
// the game interface runs. Main thread only, except the dirty mark (MarkRadarDirty).
#pragma once

#include "core/events/BaseProcessorObj.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "game_ui/maps/FacetMapImages.h"
#include "game_ui/minimodels/ChatRadarModels.h"
#include "world/objects/ObjectTypes.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QMMultiManager;
class QMMultiStatics;
class QMObjectManager;
struct MultiTileCell;

namespace qm_scenes
{
// The world centre moved (posted by the world manager).
constexpr uint32_t kRadarCentreMovedEvent = 0x20020;
constexpr char kRadarTextureName[] = "radar_texture";

class RadarTexture final : public BaseProcessorObj, public qm_minimodels::IRadarTextureView
{
public:
    static constexpr float kMinZoom = -2.0f;
    static constexpr float kMaxZoom = 1.0f;
    // The cells around the player whose blocks are looked at for objects.
    static constexpr int32_t kPlayerReach = 24;

    // Installs itself as the Radar model's view.
    RadarTexture();
    ~RadarTexture() override;
    RadarTexture(const RadarTexture&) = delete;
    RadarTexture& operator=(const RadarTexture&) = delete;

    // A new texture of the window size (each side at least 4, raised to a power of two) under
    // "radar_texture", then centred on the player (or the stored centre, or the middle of the
    // area when not following the player).
    void SetWindowSize(uint32_t width, uint32_t height, bool enabled, bool centreOnPlayer);
    void SetCenter(int32_t x, int32_t y, int32_t z, int32_t area, int32_t facet);
    void CenterOnPlayer();
    // Clamped to kMinZoom..kMaxZoom; an unchanged value updates nothing.
    void SetZoom(float zoom);
    // An unchanged value publishes nothing; the image is never rebuilt for it.
    void SetRotation(float degrees);
    void SetCenterOnPlayerFlag(bool on) { m_centreOnPlayer = on; }
    void SetWindowOffset(int32_t x, int32_t y);
    // Rebuilds the image when due, brings the house overlay up to date and publishes the view.
    void Update();

    // A point of the radar window (screen: of the screen, in pixels) as a world cell.
    void RadarToWorld(float x, float y, bool screen, int32_t& worldX, int32_t& worldY) const;
    void WorldToRadar(int32_t x, int32_t y, int32_t& radarX, int32_t& radarY) const;
    qm_minimodels::RadarTextureCoordinates GetTextureCoordinates() const override;
    // The zoom at which the area fills the radar; 1 without the facet's definition or the area.
    static float MaxZoomForArea(int32_t facet, int32_t area);
    // The area of the facet's own definition that holds the cell, -1 when none does.
    static int32_t FindArea(int32_t facet, int32_t x, int32_t y);

    // Forgets the houses and their cells, so that they are read and drawn again.
    void ResetHouseOverlay();
    // Hears kRadarCentreMovedEvent in the application's events until deleted.
    void SubscribeToCentreMoves();
    void HandleEvent(Event& event) override;

    int32_t GetBuiltFacet() const { return m_builtFacet; }
    int32_t GetBuiltArea() const { return m_builtArea; }
    int32_t GetPhysicalFacet() const { return m_physicalFacet; }
    int32_t GetFacet() const { return m_facet; }
    int32_t GetArea() const { return m_area; }
    int32_t GetCentreX() const { return m_centreX; }
    int32_t GetCentreY() const { return m_centreY; }
    float GetZoom() const { return m_zoom; }
    float GetZoomScale() const { return m_zoomScale; }
    float GetRotation() const { return m_rotation; }
    uint32_t GetLevel() const { return m_level; }
    uint32_t GetTextureWidth() const { return m_textureWidth; }
    uint32_t GetTextureHeight() const { return m_textureHeight; }
    bool IsEnabled() const { return m_enabled; }
    bool IsValid() const { return m_valid; }
    const qm_maps::MapWindow& GetCovered() const { return m_covered; }
    NiPixelData* GetPixels() const { return m_pixels; }
    // How often a rebuild was due and the image was cut (or tried, where it could not be).
    uint32_t GetRebuildCount() const { return m_rebuilds; }

private:
    // Rebuild due: dirty, invalid, the window leaving the covered rectangle, another area,
    // facet or level.
    bool IsRebuildDue(uint32_t level) const;
    void Rebuild();
    // ResetHouseOverlay with the player's cell read last.
    void ClearHouseOverlay();
    void UpdateHouseOverlay();
    // Takes back the kept first pass when every house it read is there unchanged, in order.
    bool TakeKeptPass(QMMultiManager& multis, QMObjectManager& objects);
    // Adds the colours looked up for the house just read to those of the pass.
    void KeepPassColours();
    // Empties the cell map and the paintings kept from its cells.
    void ClearCells();
    void DrawHouseOverlay();
    // The radar colour of an object type (RGBA), null without a definition.
    const uint8_t* TypeColour(QMObjectManager& objects, uint32_t type);
    void ResetOverlayBounds();
    // Around the player's cell as last read (once per update).
    void WidenAroundPlayer();
    void Widen(int32_t x, int32_t y);
    // fx and fy of the conversions: the centre over the level centre, 1 where that is 0.
    float ScaleX() const;
    float ScaleY() const;
    void Publish();

    NiSourceTexturePtr m_texture;
    NiPixelDataPtr m_pixels;
    bool m_valid = false;
    qm_maps::MapWindow m_covered;
    uint32_t m_windowWidth = 200;
    uint32_t m_windowHeight = 200;
    uint32_t m_textureWidth = 0;
    uint32_t m_textureHeight = 0;
    int32_t m_builtFacet = -1;
    int32_t m_builtArea = -1;
    int32_t m_levelCentreX = 0;
    int32_t m_levelCentreY = 0;
    float m_zoomScale = 1.0f;
    float m_rotation = 45.0f;
    float m_zoom = 0.1f;
    int32_t m_centreX = 0;
    int32_t m_centreY = 0;
    int32_t m_centreZ = 0;
    int32_t m_area = -1;
    int32_t m_facet = -1;
    int32_t m_physicalFacet = -1;
    uint32_t m_level = 0;
    bool m_enabled = false;
    bool m_centreOnPlayer = false;
    int32_t m_windowOffsetX = 0;
    int32_t m_windowOffsetY = 0;
    QMCellPosition m_playerCell{};
    bool m_playerKnown = false;
    int32_t m_overlayMinY = 0;
    int32_t m_overlayMaxY = 0;
    int32_t m_overlayMinX = 0;
    int32_t m_overlayMaxX = 0;
    // The detail level of the image the overlay draws on: its cells, blocks and bounds are that
    // level's pixels (the world's cells at level 0).
    uint32_t m_overlayLevel = 0;
    qm_maps::OverlayBlockMap m_quarterCells;
    // (multi serial, processed), ascending by serial; emptied, not freed, for each new image.
    std::vector<std::pair<uint32_t, bool>> m_houses;
    qm_maps::OverlayColourMap m_cells;
    // Blocks painted from the cell map as it is, with the blocks they were painted over.
    qm_maps::RepaintedBlockMap m_repaints;
    // The tiles and colours of the house being read, kept for the next one.
    struct TypeColourEntry
    {
        uint32_t type = 0;
        bool known = false;
        uint8_t colour[4] = {0, 0, 0, 0};
    };
    std::vector<MultiTileCell> m_tiles;
    std::vector<TypeColourEntry> m_typeColours;
    // The houses the first overlay pass after the last new image read, with their change counts,
    // colours, marked blocks and bounds: a new image over the same unchanged houses at the same
    // level takes them back instead of reading every house again. While the pass is kept the cell
    // map holds what it left (a house read later drops it).
    struct HouseReading
    {
        uint32_t serial = 0;
        std::weak_ptr<QMMultiStatics> multi;
        uint32_t changes = 0;
    };
    bool m_freshOverlay = false;
    bool m_passKept = false;
    uint32_t m_passLevel = 0;
    bool m_passWidened = false;
    int32_t m_passMinX = 0;
    int32_t m_passMaxX = 0;
    int32_t m_passMinY = 0;
    int32_t m_passMaxY = 0;
    std::vector<HouseReading> m_passHouses;
    std::vector<TypeColourEntry> m_passColours;
    std::vector<uint32_t> m_passBlocks;
    bool m_subscribed = false;
    uint32_t m_rebuilds = 0;
};

// Create-if-absent, find and delete of the one radar. Creating resets its house overlay,
// subscribes it to kRadarCentreMovedEvent in the application's events and shows the block
// painter the world objects with their radar colours, until the radar is deleted.
RadarTexture* CreateRadarTexture();
RadarTexture* FindRadarTexture();
void DestroyRadarTexture();

// The dirty mark: set from any thread when houses, objects or the player change; the interface's
// per-frame update rebuilds the radar when it is set, and a rebuild clears it.
void MarkRadarDirty();
bool IsRadarDirty();
void ClearRadarDirty();
// The per-frame step: when dirty and a radar exists, clears the mark and updates the radar.
void UpdateRadarIfDirty();
} // namespace qm_scenes
