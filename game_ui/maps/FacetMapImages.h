// The facets' pre-drawn overview images (DXT1 DDS files, one pixel per cell at level 0), mapped
// read-only once per facet; rectangles of their 4 x 4 blocks copied into DXT1 textures without
// decoding; the map areas of the facet definitions; and the radar's per-block repainting of
// cell and object colours. Main thread only.
#pragma once

#include "game_ui/maps/OverlayColourMap.h"
#include "game_ui/maps/OverlayKeyMap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class NiPixelData;
class NiSourceTexture;
class QMFacetDefinition;

namespace qm_maps
{
// Facets are numbered 0 to 5; anything above is refused.
constexpr uint32_t kFacetCount = 6;
// The whole facet in black, in place of an area of its definition.
constexpr int32_t kWholeFacetArea = -1;

// A texture window in pixels of the chosen level: rows [top, bottom), columns [left, right).
struct MapWindow
{
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t left = 0;
    int32_t right = 0;
    bool operator==(const MapWindow&) const = default;
};

// An area rectangle in world cells, inclusive.
struct AreaRect
{
    uint32_t x1 = 0;
    uint32_t y1 = 0;
    uint32_t x2 = 0;
    uint32_t y2 = 0;
};

// Where the facet definitions come from (the asset manager unless replaced); null restores it.
using FacetDefinitionSource = std::function<std::shared_ptr<QMFacetDefinition>(uint32_t facet)>;
void SetFacetDefinitionSource(FacetDefinitionSource source);
std::shared_ptr<QMFacetDefinition> FindFacetDefinition(uint32_t facet);

// The folder the image files are looked up in, ending in a separator; empty by default (the
// current folder).
void SetFacetImageFolder(std::string folder);
// "facet05.dds" and the like; account flag 0x8000 (the login manager's) selects "facet00x.dds"
// for facet 0.
std::string BuildFacetImageName(uint32_t facet, uint32_t accountFlags);
// Unmaps every image (they are mapped again on the next use).
void ClearFacetImages();

// True when the image is mapped and registered: the file carries the DDS signature, its header,
// and at least its first level for the facet's size. A failed load is tried again next time.
bool LoadFacetImage(uint32_t facet);
// The levels of the header that lie wholly inside the file; 0 when the image cannot be loaded.
uint32_t GetFacetImageLevelCount(uint32_t facet);

// Fills the destination's level 0 with the area's colour and copies over it, block row by block
// row, the image's blocks of the chosen level that lie inside the area's rectangles and inside the
// window of W x H pixels whose top-left corner is (left, top), both rounded down to multiples of
// 4. Answers the window (all 0 when the image cannot be loaded or the destination is no DXT1
// texture of at least W x H).
MapWindow CopyFacetImageBlocks(uint32_t areaFacet, uint32_t imageFacet, int32_t area, int32_t top,
                               int32_t left, uint32_t width, uint32_t height, uint32_t level,
                               NiPixelData* destination);

// A texture over DXT1 pixels that are cut and painted in place: it keeps its pixels after the
// upload and takes their changes.
NiSourceTexture* CreatePaintableTexture(NiPixelData* pixels);

// The area holding (x, y), looked for in the facet's definition and then in the others' areas
// that belong to that facet; the facet is set to the definition that holds it. -1 when none does.
int32_t FindMapArea(uint32_t& facet, int32_t x, int32_t y);
uint32_t GetAreaRectCount(int32_t area, uint32_t facet);
bool GetAreaRect(int32_t area, uint32_t index, uint32_t facet, AreaRect& rect);
bool GetAreaColour(int32_t area, uint32_t facet, uint8_t rgb[3]);
bool IsPointInArea(uint32_t facet, int32_t area, int32_t x, int32_t y);

// What the radar has done to a block; keyed by BlockKey.
struct OverlayBlockState
{
    bool scanned = false;
    bool painted = false;
};
using OverlayBlockMap = OverlayKeyMap<OverlayBlockState>;
// A block as the copy left it and as painting the colour map's cells over it (without objects)
// made it: the same copied block under the same cells is painted the same again. Keyed by BlockKey.
struct RepaintedBlock
{
    bool kept = false;
    uint8_t copied[8] = {};
    uint8_t painted[8] = {};
};
using RepaintedBlockMap = OverlayKeyMap<RepaintedBlock>;
inline uint32_t CellKey(int32_t x, int32_t y)
{
    return (static_cast<uint32_t>(x) & 0xFFFFu) << 16 | (static_cast<uint32_t>(y) & 0xFFFFu);
}
inline uint32_t BlockKey(int32_t x, int32_t y)
{
    return static_cast<uint32_t>(x / 4) << 16 | (static_cast<uint32_t>(y / 4) & 0xFFFFu);
}

// A world object at a cell as the radar sees it.
struct OverlayObject
{
    uint64_t flags = 0;
    int32_t height = 0;
    uint8_t radarColour[4] = {0, 0, 0, 0};
};
// The objects standing at a cell; none are seen while no source is installed.
using OverlayObjectSource = std::function<std::vector<OverlayObject>(int32_t x, int32_t y)>;
void SetOverlayObjectSource(OverlayObjectSource source);

// Walks the cells of [xa, xb] x [ya, yb] inside the window and repaints, through OverlayBlock,
// each block not yet both scanned and painted, once, from its corner farthest from the centre;
// with scanObjects, blocks within 24 cells of the centre are scanned for objects as well.
// With repaints, see OverlayBlock.
void UpdateOverlayBlocks(NiPixelData* pixels, int32_t centreX, int32_t centreY, OverlayBlockMap& blocks,
                         const OverlayColourMap& colours, int32_t xa, int32_t xb, int32_t ya, int32_t yb,
                         const MapWindow& window, bool scanObjects = true,
                         RepaintedBlockMap* repaints = nullptr);
// Decodes the block of (x, y) (the texture wraps around the window), paints the cells' colours
// (once) and, when asked, the highest objects' radar colours (once), encodes it back and marks it.
// Nothing for an empty window or a block outside the destination. With repaints, a painting that
// looks at no object is kept there, and a block copied as one kept is given its painting without
// decoding: the caller empties repaints whenever the colour map changes.
void OverlayBlock(NiPixelData* pixels, int32_t x, int32_t y, uint32_t blockKey, OverlayBlockMap& blocks,
                  const OverlayColourMap& colours, bool scan, const MapWindow& window,
                  RepaintedBlockMap* repaints = nullptr);
} // namespace qm_maps
