// Facet map images: mapped DDS files, block copies, map areas and the radar's block painting.
#include "game_ui/maps/FacetMapImages.h"

#include "core/geometry/Dxt1Block.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiSourceTexture.h"
#include "files/fs/ReadOnlyMemoryMappedFile.h"
#include "net/login/LoginManager.h"
#include "world/data/QMFacetDefinition.h"
#include "world/data/QMFacetDefinitionBinaryFactory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace qm_maps
{
namespace
{
constexpr uint32_t kDdsHeaderBytes = 128;
constexpr uint32_t kLevelCountOffset = 28;
constexpr uint32_t kBlockBytes = 8;
// A 32-bit facet size halves to 1 x 1 within 32 levels.
constexpr uint32_t kMaxImageLevels = 32;
constexpr size_t kMaxImageName = 63;
constexpr uint64_t kObjectHidden = (uint64_t{1} << 33) | 0x2000000u;
constexpr uint64_t kObjectTall = 0x10u | 0x10000000u;
constexpr uint64_t kObjectSurface = 0x200u;
constexpr int32_t kScanReach = 24;

struct FacetImage
{
    std::shared_ptr<ReadOnlyMemoryMappedFile> file;
    uint32_t width = 0; // cells, from the facet definition
    uint32_t height = 0;
    uint32_t levels = 0; // the header's levels that lie wholly inside the file
};

struct FacetImageState
{
    std::map<uint32_t, FacetImage> images;
    std::string folder;
    FacetDefinitionSource definitions;
    OverlayObjectSource objects;
};

FacetImageState& Images()
{
    static FacetImageState state;
    return state;
}

uint32_t HalfUp(uint32_t value)
{
    return value / 2 + (value & 1u);
}

uint32_t BlocksAcross(uint32_t pixels)
{
    return std::max<uint32_t>(1, (pixels + 3) / 4);
}

uint64_t LevelBytes(uint32_t width, uint32_t height)
{
    return uint64_t{BlocksAcross(width)} * BlocksAcross(height) * kBlockBytes;
}

uint32_t ReadLittle32(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

const FacetImage* FindLoadedImage(uint32_t facet)
{
    FacetImageState& state = Images();
    auto found = state.images.find(facet);
    if (found == state.images.end())
    {
        if (!LoadFacetImage(facet))
            return nullptr;
        found = state.images.find(facet);
    }
    return &found->second;
}

// Blocks per row and rows of the destination's level 0; false when it is no DXT1 texture.
bool DestinationGrid(const NiPixelData* pixels, uint32_t& blocksPerRow, uint32_t& rows)
{
    if (pixels == nullptr || !pixels->IsValid() ||
        pixels->GetPixelFormat().GetFormat() != NiPixelFormat::FORMAT_DXT1)
        return false;
    blocksPerRow = (pixels->GetWidth(0) + 3) / 4;
    rows = (pixels->GetHeight(0) + 3) / 4;
    return true;
}

// Every new image of an unchanged place paints the same blocks again: their encodings are found by
// the painted pixels instead of being worked out anew.
class PaintedBlockEncodings
{
public:
    void Encode(const uint8_t pixels[64], uint8_t block[8])
    {
        uint64_t hash = 0;
        for (size_t i = 0; i < 64; i += 8)
        {
            uint64_t word = 0;
            std::memcpy(&word, pixels + i, 8);
            hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
        }
        Entry& entry = m_entries[hash >> (64 - kSlotBits)];
        if (entry.used && std::memcmp(entry.pixels, pixels, sizeof(entry.pixels)) == 0)
        {
            std::memcpy(block, entry.block, sizeof(entry.block));
            return;
        }
        EncodeDxt1Block(pixels, block);
        std::memcpy(entry.pixels, pixels, sizeof(entry.pixels));
        std::memcpy(entry.block, block, sizeof(entry.block));
        entry.used = true;
    }

private:
    static constexpr uint32_t kSlotBits = 6;
    struct Entry
    {
        uint8_t pixels[64] = {};
        uint8_t block[8] = {};
        bool used = false;
    };
    Entry m_entries[size_t{1} << kSlotBits];
};

void EncodePaintedBlock(const uint8_t pixels[64], uint8_t block[8])
{
    thread_local PaintedBlockEncodings encodings;
    encodings.Encode(pixels, block);
}
} // namespace

void SetFacetDefinitionSource(FacetDefinitionSource source)
{
    Images().definitions = std::move(source);
}

std::shared_ptr<QMFacetDefinition> FindFacetDefinition(uint32_t facet)
{
    if (facet >= kFacetCount)
        return nullptr;
    const FacetDefinitionSource& source = Images().definitions;
    return source ? source(facet) : GetFacetDefinition(facet);
}

void SetFacetImageFolder(std::string folder)
{
    Images().folder = std::move(folder);
}

std::string BuildFacetImageName(uint32_t facet, uint32_t accountFlags)
{
    char name[kMaxImageName + 1] = {};
    const FacetImageState& state = Images();
    if (facet == 0 && (accountFlags & LoginManager::kFlagFacetVariants) != 0)
        std::snprintf(name, sizeof(name), "%s%s%02ux%s", state.folder.c_str(), "facet", facet, ".dds");
    else
        std::snprintf(name, sizeof(name), "%s%s%02u%s", state.folder.c_str(), "facet", facet, ".dds");
    return name;
}

void ClearFacetImages()
{
    Images().images.clear();
}

bool LoadFacetImage(uint32_t facet)
{
    if (facet >= kFacetCount)
        return false;
    const std::shared_ptr<QMFacetDefinition> definition = FindFacetDefinition(facet);
    if (definition == nullptr || definition->GetWidth() == 0 || definition->GetHeight() == 0)
        return false;
    const LoginManager* login = GetLoginManager();
    const std::string name = BuildFacetImageName(facet, login != nullptr ? login->GetServerFlags() : 0);
    auto file = std::make_shared<ReadOnlyMemoryMappedFile>(name.c_str());
    const uint8_t* view = file->Open();
    if (view == nullptr)
        return false;
    // Nothing past the header is read before the file is known to hold it.
    const uint64_t size = file->GetSize();
    if (size < kDdsHeaderBytes || std::memcmp(view, "DDS ", 4) != 0)
        return false;
    const uint32_t headerLevels =
        std::clamp<uint32_t>(ReadLittle32(view + kLevelCountOffset), 1, kMaxImageLevels);
    FacetImage image;
    image.width = definition->GetWidth();
    image.height = definition->GetHeight();
    uint64_t end = kDdsHeaderBytes;
    uint32_t width = image.width;
    uint32_t height = image.height;
    while (image.levels < headerLevels)
    {
        end += LevelBytes(width, height);
        if (end > size)
            break;
        ++image.levels;
        width = HalfUp(width);
        height = HalfUp(height);
    }
    if (image.levels == 0)
        return false;
    image.file = std::move(file);
    Images().images[facet] = std::move(image);
    return true;
}

uint32_t GetFacetImageLevelCount(uint32_t facet)
{
    const FacetImage* image = FindLoadedImage(facet);
    return image != nullptr ? image->levels : 0;
}

MapWindow CopyFacetImageBlocks(uint32_t areaFacet, uint32_t imageFacet, int32_t area, int32_t top,
                               int32_t left, uint32_t width, uint32_t height, uint32_t level,
                               NiPixelData* destination)
{
    MapWindow window;
    const FacetImage* image = FindLoadedImage(imageFacet);
    uint32_t destBlocksPerRow = 0;
    uint32_t destRows = 0;
    if (image == nullptr || !DestinationGrid(destination, destBlocksPerRow, destRows) ||
        destBlocksPerRow < width / 4 || destRows < height / 4)
        return window;

    uint8_t colour[3] = {0, 0, 0};
    GetAreaColour(area, areaFacet, colour);
    uint8_t fillPixels[64];
    for (int i = 0; i < 16; ++i)
    {
        fillPixels[i * 4 + 0] = colour[0];
        fillPixels[i * 4 + 1] = colour[1];
        fillPixels[i * 4 + 2] = colour[2];
        fillPixels[i * 4 + 3] = 255;
    }
    uint8_t fill[kBlockBytes];
    EncodeDxt1Block(fillPixels, fill);

    level = std::min(level, image->levels - 1);
    const uint8_t* source = image->file->GetView() + kDdsHeaderBytes;
    uint32_t levelWidth = image->width;
    uint32_t levelHeight = image->height;
    for (uint32_t skipped = 0; skipped < level; ++skipped)
    {
        source += LevelBytes(levelWidth, levelHeight);
        levelWidth = HalfUp(levelWidth);
        levelHeight = HalfUp(levelHeight);
    }
    const int64_t sourceBlocksPerRow = BlocksAcross(levelWidth);
    const int64_t sourceRows = BlocksAcross(levelHeight);

    top = top / 4 * 4;
    left = left / 4 * 4;
    window = MapWindow{top, static_cast<int32_t>(top + static_cast<int64_t>(height)), left,
                       static_cast<int32_t>(left + static_cast<int64_t>(width))};
    const int64_t firstRow = top / 4;
    const int64_t firstColumn = left / 4;
    const int64_t windowColumns = width / 4;
    const int64_t windowRows = height / 4;

    // The runs of source blocks to copy, one per rectangle, within the window and the level's grid.
    struct BlockRun
    {
        int64_t rowBegin;
        int64_t rowEnd;
        int64_t columnBegin;
        int64_t columnEnd;
    };
    std::vector<BlockRun> runs;
    const uint32_t rectCount = GetAreaRectCount(area, areaFacet);
    for (uint32_t index = 0; index < rectCount; ++index)
    {
        AreaRect rect;
        if (!GetAreaRect(area, index, areaFacet, rect))
            continue;
        BlockRun run;
        run.rowBegin = std::max<int64_t>({int64_t{(rect.y1 >> level) >> 2}, firstRow, 0});
        run.rowEnd = std::min<int64_t>({int64_t{(rect.y2 >> level) >> 2}, firstRow + windowRows, sourceRows});
        run.columnBegin = std::max<int64_t>({int64_t{(rect.x1 >> level) >> 2}, firstColumn, 0});
        run.columnEnd = std::min<int64_t>(
            {int64_t{(rect.x2 >> level) >> 2}, firstColumn + windowColumns, sourceBlocksPerRow});
        if (run.columnBegin < run.columnEnd && run.rowBegin < run.rowEnd)
            runs.push_back(run);
    }

    // The fill goes where no copy will land: with a single run (the usual case) only beside it.
    uint8_t* dest = destination->GetPixels(0);
    std::vector<uint8_t> fillRow(static_cast<size_t>(windowColumns) * kBlockBytes);
    for (int64_t column = 0; column < windowColumns; ++column)
        std::memcpy(fillRow.data() + column * kBlockBytes, fill, kBlockBytes);
    const auto fillRange = [&](int64_t row, int64_t from, int64_t to)
    {
        if (from < to)
            std::memcpy(dest + (row * destBlocksPerRow + from) * kBlockBytes, fillRow.data(),
                        static_cast<size_t>(to - from) * kBlockBytes);
    };
    const BlockRun* single = runs.size() == 1 ? &runs.front() : nullptr;
    for (int64_t row = 0; row < windowRows; ++row)
    {
        if (single != nullptr && row + firstRow >= single->rowBegin && row + firstRow < single->rowEnd)
        {
            fillRange(row, 0, single->columnBegin - firstColumn);
            fillRange(row, single->columnEnd - firstColumn, windowColumns);
        }
        else
        {
            fillRange(row, 0, windowColumns);
        }
    }

    for (const BlockRun& run : runs)
    {
        for (int64_t row = run.rowBegin; row < run.rowEnd; ++row)
        {
            std::memcpy(dest + ((row - firstRow) * destBlocksPerRow + (run.columnBegin - firstColumn)) *
                                   kBlockBytes,
                        source + (row * sourceBlocksPerRow + run.columnBegin) * kBlockBytes,
                        static_cast<size_t>(run.columnEnd - run.columnBegin) * kBlockBytes);
        }
    }
    destination->MarkAsChanged();
    return window;
}

NiSourceTexture* CreatePaintableTexture(NiPixelData* pixels)
{
    auto* texture = new NiSourceTexture;
    texture->SetStatic(false);
    texture->SetDestroyAppDataFlag(false);
    texture->SetSourcePixelData(pixels);
    if (NiSourceTexture::GetUsePreloading())
        texture->CreateRendererData();
    return texture;
}

int32_t FindMapArea(uint32_t& facet, int32_t x, int32_t y)
{
    if (facet >= kFacetCount)
        return kWholeFacetArea;
    const uint32_t start = facet;
    for (uint32_t step = 0; step < kFacetCount; ++step)
    {
        const uint32_t candidate = (start + step) % kFacetCount;
        const std::shared_ptr<QMFacetDefinition> definition = FindFacetDefinition(candidate);
        if (definition == nullptr)
            continue;
        for (uint32_t area = 0; area < definition->GetAreaCount(); ++area)
        {
            if (step != 0 && static_cast<uint8_t>(definition->GetAreaMapIndex(area)) != start)
                continue;
            for (uint32_t index = 0; index < definition->GetAreaRectCount(area); ++index)
            {
                bool ok = false;
                uint32_t x1 = 0;
                uint32_t y1 = 0;
                uint32_t x2 = 0;
                uint32_t y2 = 0;
                definition->GetAreaRect(ok, area, index, x1, y1, x2, y2);
                if (!ok)
                    return kWholeFacetArea;
                if (x >= 0 && y >= 0 && x1 <= static_cast<uint32_t>(x) && static_cast<uint32_t>(x) <= x2 &&
                    y1 <= static_cast<uint32_t>(y) && static_cast<uint32_t>(y) <= y2)
                {
                    facet = candidate;
                    return static_cast<int32_t>(area);
                }
            }
        }
    }
    return kWholeFacetArea;
}

uint32_t GetAreaRectCount(int32_t area, uint32_t facet)
{
    if (area == kWholeFacetArea)
        return 1;
    const std::shared_ptr<QMFacetDefinition> definition = FindFacetDefinition(facet);
    if (definition == nullptr || area < 0 || static_cast<uint32_t>(area) >= definition->GetAreaCount())
        return 0;
    return definition->GetAreaRectCount(static_cast<uint32_t>(area));
}

bool GetAreaRect(int32_t area, uint32_t index, uint32_t facet, AreaRect& rect)
{
    const std::shared_ptr<QMFacetDefinition> definition = FindFacetDefinition(facet);
    if (definition == nullptr)
        return false;
    if (area == kWholeFacetArea)
    {
        rect = AreaRect{0, 0, definition->GetWidth(), definition->GetHeight()};
        return true;
    }
    if (area < 0 || static_cast<uint32_t>(area) >= definition->GetAreaCount())
        return false;
    bool ok = false;
    definition->GetAreaRect(ok, static_cast<uint32_t>(area), index, rect.x1, rect.y1, rect.x2, rect.y2);
    return ok;
}

bool GetAreaColour(int32_t area, uint32_t facet, uint8_t rgb[3])
{
    rgb[0] = rgb[1] = rgb[2] = 0;
    if (area == kWholeFacetArea)
        return false;
    const std::shared_ptr<QMFacetDefinition> definition = FindFacetDefinition(facet);
    if (definition == nullptr || area < 0 || static_cast<uint32_t>(area) >= definition->GetAreaCount())
        return false;
    bool ok = false;
    definition->GetAreaValues(ok, static_cast<uint32_t>(area), rgb[0], rgb[1], rgb[2]);
    return ok;
}

bool IsPointInArea(uint32_t facet, int32_t area, int32_t x, int32_t y)
{
    if (area == kWholeFacetArea || x < 0 || y < 0)
        return false;
    const uint32_t count = GetAreaRectCount(area, facet);
    for (uint32_t index = 0; index < count; ++index)
    {
        AreaRect rect;
        if (GetAreaRect(area, index, facet, rect) && rect.x1 <= static_cast<uint32_t>(x) &&
            static_cast<uint32_t>(x) <= rect.x2 && rect.y1 <= static_cast<uint32_t>(y) &&
            static_cast<uint32_t>(y) <= rect.y2)
            return true;
    }
    return false;
}

void SetOverlayObjectSource(OverlayObjectSource source)
{
    Images().objects = std::move(source);
}

void UpdateOverlayBlocks(NiPixelData* pixels, int32_t centreX, int32_t centreY, OverlayBlockMap& blocks,
                         const OverlayColourMap& colours, int32_t xa, int32_t xb, int32_t ya, int32_t yb,
                         const MapWindow& window, bool scanObjects, RepaintedBlockMap* repaints)
{
    for (int64_t x = xa; x <= xb; ++x)
    {
        if (x < window.left || x >= window.right)
            continue;
        const bool column = (x < centreX && x % 4 == 0) || (x > centreX && x % 4 == 3);
        if (!column)
            continue;
        for (int64_t y = ya; y <= yb; ++y)
        {
            if (y < window.top || y >= window.bottom)
                continue;
            if (!((y < centreY && y % 4 == 0) || (y > centreY && y % 4 == 3)))
                continue;
            const int32_t cellX = static_cast<int32_t>(x);
            const int32_t cellY = static_cast<int32_t>(y);
            const uint32_t key = BlockKey(cellX, cellY);
            const bool scan = scanObjects && centreX - kScanReach < x && x < centreX + kScanReach &&
                              centreY - kScanReach < y && y < centreY + kScanReach;
            // A painted block is left alone unless it is to be scanned and has not been.
            const OverlayBlockState* found = blocks.Find(key);
            if (found != nullptr && found->painted && (found->scanned || !scan))
                continue;
            OverlayBlock(pixels, cellX, cellY, key, blocks, colours, scan, window, repaints);
        }
    }
}

void OverlayBlock(NiPixelData* pixels, int32_t x, int32_t y, uint32_t blockKey, OverlayBlockMap& blocks,
                  const OverlayColourMap& colours, bool scan, const MapWindow& window,
                  RepaintedBlockMap* repaints)
{
    uint32_t destBlocksPerRow = 0;
    uint32_t destRows = 0;
    // An empty window (the image could not be loaded) has nothing to wrap around.
    if (window.bottom <= window.top || window.right <= window.left ||
        !DestinationGrid(pixels, destBlocksPerRow, destRows))
        return;
    x = x / 4 * 4;
    y = y / 4 * 4;
    const uint32_t rowSpan = static_cast<uint32_t>(window.bottom) - static_cast<uint32_t>(window.top);
    const uint32_t columnSpan = static_cast<uint32_t>(window.right) - static_cast<uint32_t>(window.left);
    const uint32_t row = ((static_cast<uint32_t>(y) - static_cast<uint32_t>(window.top)) % rowSpan) / 4;
    const uint32_t column =
        ((static_cast<uint32_t>(x) - static_cast<uint32_t>(window.left)) % columnSpan) / 4;
    if (row >= destRows || column >= destBlocksPerRow)
        return;
    uint8_t* block =
        pixels->GetPixels(0) + (static_cast<size_t>(row) * destBlocksPerRow + column) * kBlockBytes;
    OverlayBlockState& state = blocks[blockKey];
    const bool paint = !state.painted;
    const bool scanNow = scan && !state.scanned;
    const OverlayObjectSource& objects = Images().objects;
    RepaintedBlock* repainted = nullptr;
    if (repaints != nullptr && paint && !(scanNow && objects))
    {
        repainted = &(*repaints)[blockKey];
        if (repainted->kept && std::memcmp(repainted->copied, block, kBlockBytes) == 0)
        {
            std::memcpy(block, repainted->painted, kBlockBytes);
            pixels->MarkAsChanged();
            state.painted = true;
            if (scan)
                state.scanned = true;
            return;
        }
        std::memcpy(repainted->copied, block, kBlockBytes);
    }
    uint8_t cells[64];
    DecodeDxt1Block(block, cells);
    const OverlayCellGroup* group = colours.FindGroup(CellKey(x, y));
    for (int32_t j = 0; j < 4; ++j)
    {
        for (int32_t i = 0; i < 4; ++i)
        {
            uint8_t* pixel = cells + (j * 4 + i) * 4;
            const OverlayCell* cell = group != nullptr ? group->Find(i, j) : nullptr;
            if (paint && cell != nullptr)
                std::memcpy(pixel, cell->colour, 4);
            if (!scanNow || !objects)
                continue;
            int32_t best = cell != nullptr ? cell->height : -128;
            for (const OverlayObject& object : objects(x + i, y + j))
            {
                if ((object.flags & kObjectHidden) != 0)
                    continue;
                if (((object.flags & kObjectTall) != 0 && object.height > best) ||
                    ((object.flags & kObjectSurface) != 0 && object.height >= best))
                {
                    std::memcpy(pixel, object.radarColour, 4);
                    best = object.height;
                }
            }
        }
    }
    EncodePaintedBlock(cells, block);
    if (repainted != nullptr)
    {
        std::memcpy(repainted->painted, block, kBlockBytes);
        repainted->kept = true;
    }
    pixels->MarkAsChanged();
    state.painted = true;
    if (scan)
        state.scanned = true;
}
} // namespace qm_maps
