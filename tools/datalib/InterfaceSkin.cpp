// The default interface's skin textures.
#include "tools/datalib/InterfaceSkin.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace
{
uint32_t SkinMix(uint32_t from, uint32_t to, float t)
{
    auto channel = [&](int shift)
    {
        const float a = static_cast<float>((from >> shift) & 0xFF);
        const float b = static_cast<float>((to >> shift) & 0xFF);
        return static_cast<uint32_t>(std::clamp(a + (b - a) * t + 0.5f, 0.0f, 255.0f)) << shift;
    };
    return channel(24) | channel(16) | channel(8) | channel(0);
}

ArtImage SkinFilled(uint32_t width, uint32_t height, uint32_t argb)
{
    ArtImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, argb);
    return image;
}

void SkinPut(ArtImage& image, uint32_t x, uint32_t y, uint32_t argb)
{
    if (x < image.width && y < image.height)
        image.pixels[static_cast<size_t>(y) * image.width + x] = argb;
}

// A rectangle's outline, one pixel wide.
void SkinOutline(ArtImage& image, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, uint32_t argb)
{
    for (uint32_t x = left; x <= right; ++x)
    {
        SkinPut(image, x, top, argb);
        SkinPut(image, x, bottom, argb);
    }
    for (uint32_t y = top; y <= bottom; ++y)
    {
        SkinPut(image, left, y, argb);
        SkinPut(image, right, y, argb);
    }
}

// The nine-piece frame: 24 x 24, each piece 8 x 8; a gold rim around a dark translucent slate.
ArtImage SkinFrame()
{
    ArtImage image = SkinFilled(24, 24, 0xFA1C232Bu);
    SkinOutline(image, 0, 0, 23, 23, 0xFFC8A050u);
    SkinOutline(image, 1, 1, 22, 22, 0xFF6E5630u);
    SkinOutline(image, 2, 2, 21, 21, 0xFF2E2618u);
    SkinOutline(image, 3, 3, 20, 20, 0xFA303A46u);
    return image;
}

// A quiet backdrop for the login screens: 64 x 64, dark blue at the top to near black below.
ArtImage SkinBackdrop()
{
    ArtImage image = SkinFilled(64, 64, 0);
    for (uint32_t y = 0; y < image.height; ++y)
    {
        const uint32_t row = SkinMix(0xFF1E3250u, 0xFF07090Cu, static_cast<float>(y) / 63.0f);
        for (uint32_t x = 0; x < image.width; ++x)
            SkinPut(image, x, y, row);
    }
    return image;
}

// Four button states of 128 x 32, one under another: normal, highlighted, pressed, disabled.
ArtImage SkinButtons()
{
    struct State
    {
        uint32_t top;
        uint32_t bottom;
        uint32_t rim;
    };
    constexpr State kStates[4] = {{0xFF4F6079u, 0xFF27303Cu, 0xFFA08850u},
                                  {0xFF6A7E9Au, 0xFF36424Fu, 0xFFE0C070u},
                                  {0xFF1E252Eu, 0xFF3C4858u, 0xFFC8A050u},
                                  {0xFF3A3A3Au, 0xFF2A2A2Au, 0xFF5A5A5Au}};
    ArtImage image = SkinFilled(128, 128, 0);
    for (uint32_t state = 0; state < 4; ++state)
    {
        const uint32_t top = state * 32;
        for (uint32_t y = 0; y < 32; ++y)
        {
            const uint32_t row =
                SkinMix(kStates[state].top, kStates[state].bottom, static_cast<float>(y) / 31.0f);
            for (uint32_t x = 0; x < 128; ++x)
                SkinPut(image, x, top + y, row);
        }
        SkinOutline(image, 0, top, 127, top + 31, kStates[state].rim);
    }
    return image;
}

// The edit boxes' field: 512 x 24 of near black, with a rim on the top, left and bottom edges
// (the box shows as many texels as it is wide).
ArtImage SkinField()
{
    ArtImage image = SkinFilled(512, 24, 0xFF0E1216u);
    for (uint32_t x = 0; x < image.width; ++x)
    {
        SkinPut(image, x, 0, 0xFF6A7A8Cu);
        SkinPut(image, x, 23, 0xFF3A4450u);
    }
    for (uint32_t y = 0; y < image.height; ++y)
        SkinPut(image, 0, y, 0xFF6A7A8Cu);
    return image;
}

// Bar fills, 16 x 16: four rows of 4 texels: empty, health, mana, stamina.
ArtImage SkinBars()
{
    constexpr uint32_t kRows[4] = {0xFF202226u, 0xFFC03030u, 0xFF3858D0u, 0xFFD0A020u};
    ArtImage image = SkinFilled(16, 16, 0);
    for (uint32_t y = 0; y < 16; ++y)
    {
        for (uint32_t x = 0; x < 16; ++x)
            SkinPut(image, x, y, kRows[y / 4]);
    }
    return image;
}
} // namespace

std::vector<SkinTexture> MakeInterfaceSkin()
{
    std::vector<SkinTexture> skin;
    skin.push_back({"Frame.tga", SkinFrame()});
    skin.push_back({"Backdrop.tga", SkinBackdrop()});
    skin.push_back({"Buttons.tga", SkinButtons()});
    skin.push_back({"Field.tga", SkinField()});
    skin.push_back({"Bars.tga", SkinBars()});
    return skin;
}

bool WriteInterfaceSkin(const std::filesystem::path& folder, std::string& error)
{
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code)
    {
        error = "cannot make " + folder.string() + ": " + code.message();
        return false;
    }
    for (const SkinTexture& texture : MakeInterfaceSkin())
    {
        const std::vector<uint8_t> bytes = WriteTga32(texture.image);
        const std::filesystem::path path = folder / texture.file;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
        {
            error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}
