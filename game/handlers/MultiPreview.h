// The placement preview: the pieces of a house or boat (or a house component being placed) shown
// at the cursor as client-side world objects before they are placed. One instance for the run;
// the multi target request fills it, the world viewer moves it to the cursor, the house
// customisation hides it and marks it, and the targeting and customisation clear it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IQMObject;
struct QMMultiComponentInfo;

struct MultiPreviewTile
{
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t dz = 0;
    uint16_t graphic = 0;
    uint16_t hue = 0;
    // 1.0 is opaque.
    float alpha = 1.0f;
};

class MultiPreview
{
public:
    // The draw-order tie-break every preview object gets.
    static constexpr int32_t kStackIndex = 10;

    // Clears a preview that has tiles, keeps a copy of the new ones and builds one object per
    // tile at the current position (shown unless hidden).
    void SetTiles(const std::vector<MultiPreviewTile>& tiles);
    // Marker 0, no tiles, the objects hidden and destroyed.
    bool Clear();
    bool HasTiles() const { return !m_tiles.empty(); }
    // Moves every object by the difference to the current position; the same position again
    // does nothing.
    void MoveTo(int32_t x, int32_t y, int32_t z);
    void SetHidden(bool hidden);
    // Every object takes the marker's graphic; the current marker again does nothing.
    void SetMarker(uint16_t graphic);
    // Rebuilds the objects from the tiles, which gives them their own graphics back.
    void ClearMarker();
    void SetActive() { m_active = true; }
    void End();

    const std::vector<MultiPreviewTile>& GetTiles() const { return m_tiles; }
    const std::vector<std::shared_ptr<IQMObject>>& GetObjects() const { return m_objects; }
    uint16_t GetMarker() const { return m_marker; }
    bool IsHidden() const { return m_hidden; }
    bool IsActive() const { return m_active; }
    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    int32_t GetZ() const { return m_z; }

private:
    void DestroyObjects();

    std::vector<MultiPreviewTile> m_tiles;
    std::vector<std::shared_ptr<IQMObject>> m_objects;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_z = 0;
    uint16_t m_marker = 0;
    bool m_hidden = false;
    bool m_active = false;
};

MultiPreview& GetMultiPreview();

// Fills the preview from the parts of multi collection multiId, each at its offset from the
// reference point (x, y, z), in the given hue unless the part keeps its own. False, with the
// preview unchanged, when the collection is missing or a part cannot be read.
bool BeginMultiPlacementPreview(uint32_t multiId, int32_t x, int32_t y, int32_t z, uint16_t hue);
// The same over partCount parts that readPart fetches by index (false: the part cannot be read).
bool BeginMultiPlacementPreview(
    uint32_t partCount, const std::function<bool(uint32_t index, QMMultiComponentInfo& part)>& readPart,
    int32_t x, int32_t y, int32_t z, uint16_t hue);
// Always true.
bool ClearMultiPreview();
