// The picture items of a generic gump: gump art, tile art, parts and tiles of a picture, the
// resizable backgrounds (one picture or nine pieces) and the virtue picture.
#pragma once

#include "game_ui/gumps/GGumpItem.h"

#include <array>

namespace qm_gumps
{
// Where a picture's art comes from and how the hue shader draws it (mode 0 gump art, 1 tile
// art, 2 gump art hued by parts).
enum class GumpArtSource : int32_t
{
    kGump,
    kTile,
    kLegacyTile,
};

struct GumpImageRequest
{
    GumpArtSource source = GumpArtSource::kGump;
    uint32_t artId = 0;
    uint32_t hue = 0;
    int32_t mode = 0;
    // The art id the hue shader gets.
    uint32_t shaderArtId = 0;
    // 0: the art's own size; else this size (clamped to the art when clampToArt).
    int32_t width = 0;
    int32_t height = 0;
    bool clampToArt = false;
    float textureX = 0.0f;
    float textureY = 0.0f;
    bool setId = true;
    // The parse's hvhandleinput flag turns input off for this picture.
    bool honoursHvHandleInput = false;
};

// Tile art (or a tile's legacy art) with its hue, drawn by the hue shader in mode 1.
GumpImageRequest TileArtRequest(uint32_t tileId, uint32_t hue, bool legacy);

struct LoadedGumpArt
{
    std::string texture;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    float scale = 1.0f;
};

// An item drawn as one picture (or pieces of pictures) in "GenericGumpImageTemplate".
class GGumpItemImage : public GGumpItem
{
public:
    static constexpr const char* kShader = "QMSpriteUIShader";

    using GGumpItem::GGumpItem;

    // The picture made, or null when its art is missing. x and y are offsets in the parent.
    CorvUi::Window* BuildImage(const std::string& name, const GumpImageRequest& look, float x, float y,
                               const std::string& parentName = {});

protected:
    // The art held for the item's life; false when it is missing.
    bool LoadImageArt(const GumpImageRequest& look, LoadedGumpArt& art);
    CorvUi::Window* PlaceImage(const std::string& name, const GumpImageRequest& look,
                               const LoadedGumpArt& art, float x, float y,
                               const std::string& parentName = {});
};

class GGumpItemGumpPic : public GGumpItemImage
{
public:
    // hue as stored (0: none); mode 0, or 2 from a picture hued by parts.
    GGumpItemGumpPic(GenericGump& gump, int32_t x, int32_t y, uint32_t gumpId, uint32_t hue,
                     uint32_t shaderArtId = 0);
    GGumpItemKind GetKind() const override { return GGumpItemKind::kGumpPic; }
    uint32_t GetGumpId() const { return m_gumpId; }
    uint32_t GetHue() const { return m_hue; }

protected:
    GGumpItemGumpPic(GenericGump& gump, int32_t x, int32_t y, uint32_t gumpId, uint32_t hue, int32_t mode,
                     uint32_t shaderArtId);

private:
    uint32_t m_gumpId = 0;
    uint32_t m_hue = 0;
};

class GGumpItemGumpPicPHued final : public GGumpItemGumpPic
{
public:
    GGumpItemGumpPicPHued(GenericGump& gump, int32_t x, int32_t y, uint32_t gumpId, uint32_t hue);
    GGumpItemKind GetKind() const override { return GGumpItemKind::kGumpPicPHued; }
};

class GGumpItemTilePic final : public GGumpItemImage
{
public:
    GGumpItemTilePic(GenericGump& gump, int32_t x, int32_t y, uint32_t tileId, uint32_t hue);
    GGumpItemKind GetKind() const override { return GGumpItemKind::kTilePic; }
    uint32_t GetTileId() const { return m_tileId; }
    uint32_t GetHue() const { return m_hue; }

private:
    uint32_t m_tileId = 0;
    uint32_t m_hue = 0;
};

// A background drawn as one picture no larger than the art.
class GGumpItemResizePic final : public GGumpItemImage
{
public:
    GGumpItemResizePic(GenericGump& gump, int32_t x, int32_t y, uint32_t gumpId, int32_t width,
                       int32_t height);
    GGumpItemKind GetKind() const override { return GGumpItemKind::kResizePic; }
    // The gump ids drawn as one picture rather than nine pieces.
    static bool IsSinglePicture(uint32_t gumpId);
};

// A background of nine pieces, art base + 0 to 8: corners in their own size, edges and centre
// stretched to fill width x height.
class GGumpItemGumpPicResize final : public GGumpItemImage
{
public:
    static constexpr int32_t kPieces = 9;

    GGumpItemGumpPicResize(GenericGump& gump, int32_t x, int32_t y, uint32_t baseGumpId, int32_t width,
                           int32_t height);
    GGumpItemKind GetKind() const override { return GGumpItemKind::kResizePic; }
    void ShowForPage(int32_t page) override;
    const std::vector<std::string>& GetPieceNames() const { return m_pieceNames; }
    static std::string PieceName(const std::string& itemWindowName, int32_t piece);

private:
    std::vector<std::string> m_pieceNames;
};

class GGumpItemGumpPicTiled final : public GGumpItemImage
{
public:
    GGumpItemGumpPicTiled(GenericGump& gump, int32_t x, int32_t y, int32_t width, int32_t height,
                          uint32_t gumpId);
    GGumpItemKind GetKind() const override { return GGumpItemKind::kGumpPicTiled; }
};

class GGumpItemGumpPicInPic final : public GGumpItemImage
{
public:
    GGumpItemGumpPicInPic(GenericGump& gump, int32_t x, int32_t y, uint32_t gumpId, int32_t sourceX,
                          int32_t sourceY, int32_t width, int32_t height, uint32_t hue);
    GGumpItemKind GetKind() const override { return GGumpItemKind::kGumpPicInPic; }
};

// A virtue's picture: its id and tool tip come from the virtue and the hue it shows; a double
// click asks the server to use that virtue.
class GGumpItemVirtue final : public GGumpItemImage
{
public:
    static constexpr uint32_t kVirtueGumpId = 461;
    static constexpr int32_t kFirstTextId = 1051000;

    GGumpItemVirtue(GenericGump& gump, int32_t x, int32_t y, uint32_t gumpId, uint32_t hue);
    GGumpItemKind GetKind() const override { return GGumpItemKind::kGumpPic; }
    int32_t GetId() const override;
    std::u16string GetToolTipText() const override;
    void OnDoubleClicked() override;
    uint32_t GetGumpId() const { return m_gumpId; }
    uint32_t GetHue() const { return m_hue; }

private:
    uint32_t m_gumpId = 0;
    uint32_t m_hue = 0;
};
} // namespace qm_gumps
