// The paperdoll picture in the gump-art style: the body's base image and one image per worn
// item, hued and drawn in the legacy draw order onto a texture the size of the base image.
#pragma once

#include "engine/core/NiPixelData.h"
#include "engine/core/NiPointer.h"
#include "game_ui/scenes/PaperdollTexture.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace PaperdollTextures
{
constexpr uint32_t kLegacyLayerCount = 30;
constexpr size_t kLegacyOrderLength = 25;
using LegacyDrawOrder = std::array<uint8_t, kLegacyOrderLength>;

struct LegacyBodyArt
{
    bool skipLayer22 = false;
    bool female = false;
    uint32_t baseGump = 0;
};

// The base image and flags of a body (without the 10,000,000 of its definition id).
LegacyBodyArt GetLegacyBodyArt(uint32_t body, bool femaleFlag);
// The legacy draw order for the items on layers 0-29: which layers hold an item and the
// animation (enhanced property 8) of each layer's item type.
LegacyDrawOrder OrderLegacyLayers(const std::array<bool, kLegacyLayerCount>& held,
                                  const std::array<uint32_t, kLegacyLayerCount>& animations);
// The same from the item types of layers 0-29 (0 where empty).
LegacyDrawOrder ComputeLegacyDrawOrder(const std::array<uint32_t, kLegacyLayerCount>& types);

// A loaded gump art image: its 32-bit pixels with the byte offsets of red, green and blue.
struct GumpArtImage
{
    NiPointer<NiPixelData> data;
    const uint8_t* bytes = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t red = 0;
    uint32_t green = 1;
    uint32_t blue = 2;
};
// Gump art images by id, each holding one reference on its UI texture.
using GumpArtImages = std::map<uint32_t, GumpArtImage>;

// A 32-bit RGBA image with its layer mask, the size of the base image.
struct LegacyCanvas
{
    uint8_t* pixels = nullptr;
    uint8_t* mask = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    // The images drawn keep their references here (null: given back at once); those of the last
    // picture are taken from `previous` instead of being loaded again.
    GumpArtImages* held = nullptr;
    GumpArtImages* previous = nullptr;
};

// The gump art's pixels (read in place when they are 8-bit RGBA or BGRA, else converted); false
// when the image cannot be had.
bool ReadGumpArt(uint32_t gumpId, GumpArtImage& image, LegacyCanvas& canvas);

// Draws gump art at the canvas's top-left corner: pixels other than the image's top-left colour,
// hued (only the grey ones with partial hue) and opaque, writing the mask value. False when the
// image is missing or exactly 256 x 256.
bool BlitGumpArt(uint32_t gumpId, LegacyCanvas& canvas, uint8_t maskValue, uint32_t hue, bool partialHue);

class LegacyPaperdollTexture final : public PaperdollTexture
{
public:
    static constexpr int32_t kXOffset = -180;
    static constexpr int32_t kYOffset = -300;

    explicit LegacyPaperdollTexture(uint64_t objectId);
    ~LegacyPaperdollTexture() override;

    bool Rebuild() override;
    void Release() override;
    // Texture pixels are twice the mask's.
    uint8_t GetLayerAt(int32_t x, int32_t y) const override;
    bool IsLegacy() const override { return true; }
    // The layers to draw in order: the legacy order, only those holding an item.
    std::vector<uint8_t> CollectLayers() const;

private:
    static void ReleaseGumpArt(GumpArtImages& images);
    void DrawItem(uint8_t layer, const LegacyBodyArt& art, uint32_t body, LegacyCanvas& canvas) const;

    // The gump art the last picture was drawn from stays registered until the next one is drawn,
    // so that unchanged art is not loaded and registered again.
    GumpArtImages m_gumpArt;
};
} // namespace PaperdollTextures
