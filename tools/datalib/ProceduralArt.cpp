// Procedural art.
#include "tools/datalib/ProceduralArt.h"

#include <cmath>

namespace
{
void ArtPut16(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void ArtPut32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    ArtPut16(out, at, value & 0xFFFF);
    ArtPut16(out, at + 2, value >> 16);
}

uint32_t ArtArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// Blue, green, red, alpha bytes of an 0xAABBGGRR word.
void PutHueBitmapPixel(std::vector<uint8_t>& out, size_t at, uint32_t colour)
{
    out[at] = static_cast<uint8_t>(colour >> 16);
    out[at + 1] = static_cast<uint8_t>(colour >> 8);
    out[at + 2] = static_cast<uint8_t>(colour);
    out[at + 3] = static_cast<uint8_t>(colour >> 24);
}

uint32_t ArtAbgr(uint32_t r, uint32_t g, uint32_t b)
{
    return 0xFF000000u | b << 16 | g << 8 | r;
}
} // namespace

ArtImage MakeCheckerArt(uint32_t width, uint32_t height, uint32_t cell, uint32_t first, uint32_t second)
{
    ArtImage image{width, height, std::vector<uint32_t>(size_t{width} * height)};
    cell = cell == 0 ? 1 : cell;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            image.pixels[size_t{y} * width + x] = ((x / cell + y / cell) % 2 == 0) ? first : second;
    return image;
}

ArtImage MakeTreeArt(uint32_t width, uint32_t height)
{
    ArtImage image{width, height, std::vector<uint32_t>(size_t{width} * height, 0)};
    const float cx = static_cast<float>(width) * 0.5f;
    const float crownY = static_cast<float>(height) * 0.35f;
    const float radius = static_cast<float>(width) * 0.45f;
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float dy = static_cast<float>(y) + 0.5f - crownY;
            uint32_t& pixel = image.pixels[size_t{y} * width + x];
            if (dx * dx + dy * dy <= radius * radius)
            {
                const auto shade = static_cast<uint32_t>(120 + 80 * ((x * 7 + y * 3) % 5) / 4);
                pixel = ArtArgb(255, 20, shade, 30);
            }
            else if (std::fabs(dx) <= static_cast<float>(width) * 0.08f && static_cast<float>(y) > crownY)
            {
                pixel = ArtArgb(255, 110, 70, 30);
            }
        }
    }
    return image;
}

ArtImage MakeBushArt(uint32_t width, uint32_t height)
{
    ArtImage image{width, height, std::vector<uint32_t>(size_t{width} * height, 0)};
    const float cx = static_cast<float>(width) * 0.5f;
    const float cy = static_cast<float>(height) * 0.55f;
    const float rx = static_cast<float>(width) * 0.48f;
    const float ry = static_cast<float>(height) * 0.44f;
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            const float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
            const float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
            if (dx * dx + dy * dy > 1.0f)
                continue;
            const auto shade = static_cast<uint32_t>(170 + 40 * ((x * 5 + y * 3) % 3) / 2);
            image.pixels[size_t{y} * width + x] = ArtArgb(255, 160, shade, 50);
        }
    }
    return image;
}

ArtImage MakeFloorArt(uint32_t width, uint32_t height)
{
    ArtImage image{width, height, std::vector<uint32_t>(size_t{width} * height, 0)};
    const float hw = static_cast<float>(width) * 0.5f;
    const float hh = static_cast<float>(height) * 0.5f;
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            const float dx = std::fabs(static_cast<float>(x) + 0.5f - hw) / hw;
            const float dy = std::fabs(static_cast<float>(y) + 0.5f - hh) / hh;
            if (dx + dy > 1.0f)
                continue;
            const uint32_t plank = ((x + y) / 6) % 2;
            image.pixels[size_t{y} * width + x] =
                plank != 0 ? ArtArgb(255, 150, 105, 60) : ArtArgb(255, 130, 90, 50);
        }
    }
    return image;
}

ArtImage MakeItemArt(uint32_t width, uint32_t height, uint32_t colour)
{
    ArtImage image{width, height, std::vector<uint32_t>(size_t{width} * height, 0)};
    const float hw = static_cast<float>(width) * 0.5f;
    const float hh = static_cast<float>(height) * 0.5f;
    const auto channel = [colour](uint32_t shift, float light)
    {
        const float value = static_cast<float>((colour >> shift) & 0xFFu) * light;
        return static_cast<uint32_t>(value > 255.0f ? 255.0f : value);
    };
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            const float dx = (static_cast<float>(x) + 0.5f - hw) / hw;
            const float dy = (static_cast<float>(y) + 0.5f - hh) / hh;
            // A superellipse: rounder than a box, fuller than a disc.
            const float d = dx * dx * dx * dx + dy * dy * dy * dy;
            if (d > 1.0f)
                continue;
            const float light = d > 0.6f ? 0.45f : 1.0f - 0.3f * (dy + 1.0f) * 0.5f;
            image.pixels[size_t{y} * width + x] =
                ArtArgb(255, channel(16, light), channel(8, light), channel(0, light));
        }
    }
    return image;
}

ArtImage MakeGlowArt(uint32_t size)
{
    ArtImage image{size, size, std::vector<uint32_t>(size_t{size} * size, 0)};
    const float centre = static_cast<float>(size) * 0.5f;
    for (uint32_t y = 0; y < size; ++y)
    {
        for (uint32_t x = 0; x < size; ++x)
        {
            const float dx = (static_cast<float>(x) + 0.5f - centre) / centre;
            const float dy = (static_cast<float>(y) + 0.5f - centre) / centre;
            const float fall = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            const auto a = static_cast<uint32_t>(fall * 255.0f + 0.5f);
            image.pixels[size_t{y} * size + x] = ArtArgb(a, 255, 255, 255);
        }
    }
    return image;
}

ArtImage MakeFlameSheetArt(uint32_t cell, uint32_t columns, uint32_t rows)
{
    const uint32_t width = cell * columns;
    ArtImage image{width, cell * rows, std::vector<uint32_t>(size_t{width} * cell * rows, 0)};
    const float size = static_cast<float>(cell);
    for (uint32_t index = 0; index < columns * rows; ++index)
    {
        // The flame's sway and height change from cel to cel.
        const float phase = static_cast<float>(index) * 0.7f;
        const float sway = 0.12f * std::sin(phase);
        const float height = 0.75f + 0.15f * std::sin(phase * 1.9f);
        const uint32_t left = (index % columns) * cell;
        const uint32_t top = (index / columns) * cell;
        for (uint32_t y = 0; y < cell; ++y)
        {
            // 0 at the base (the cel's bottom row), 1 at the flame's tip.
            const float rise = (size - 0.5f - static_cast<float>(y)) / (size * height);
            for (uint32_t x = 0; x < cell; ++x)
            {
                if (rise > 1.0f)
                {
                    continue;
                }
                const float half = 0.38f * (1.0f - rise * rise) + 0.02f;
                const float across = (static_cast<float>(x) + 0.5f) / size - 0.5f - sway * rise;
                const float edge = 1.0f - std::fabs(across) / half;
                if (edge <= 0.0f)
                {
                    continue;
                }
                const float heat = std::fmin(1.0f, edge * (1.2f - rise));
                const auto a =
                    static_cast<uint32_t>(std::fmin(1.0f, edge * 1.5f) * (1.0f - rise * 0.6f) * 255.0f);
                const auto g = static_cast<uint32_t>(90.0f + 165.0f * heat);
                const auto b = static_cast<uint32_t>(40.0f + 160.0f * heat * heat);
                image.pixels[size_t{top + y} * width + left + x] = ArtArgb(a, 255, g, b);
            }
        }
    }
    return image;
}

std::vector<uint8_t> WriteTga32(const ArtImage& image)
{
    constexpr size_t kHeader = 18;
    std::vector<uint8_t> out(kHeader + image.pixels.size() * 4, 0);
    out[2] = 2; // uncompressed true colour
    ArtPut16(out, 12, image.width);
    ArtPut16(out, 14, image.height);
    out[16] = 32;
    out[17] = 0x20 | 8; // top-down, eight alpha bits
    for (size_t i = 0; i < image.pixels.size(); ++i)
        ArtPut32(out, kHeader + i * 4, image.pixels[i]); // blue, green, red, alpha
    return out;
}

std::vector<uint8_t> WriteHueBitmap(const HueBitmap& hue, uint32_t pixelOffset)
{
    pixelOffset = pixelOffset < 54 ? 54 : pixelOffset;
    std::vector<uint8_t> out(size_t{pixelOffset} + 2048, 0);
    out[0] = 'B';
    out[1] = 'M';
    ArtPut32(out, 2, static_cast<uint32_t>(out.size()));
    ArtPut32(out, 10, pixelOffset);
    ArtPut32(out, 14, 40);
    ArtPut32(out, 18, 256);
    ArtPut32(out, 22, 2);
    ArtPut16(out, 26, 1);
    ArtPut16(out, 28, 32);
    ArtPut32(out, 34, 2048);
    PutHueBitmapPixel(out, pixelOffset, hue.representative);
    for (size_t i = 1; i < 256; ++i)
        PutHueBitmapPixel(out, pixelOffset + i * 4, hue.ramp[255]);
    for (size_t i = 0; i < 256; ++i)
        PutHueBitmapPixel(out, pixelOffset + 1024 + i * 4, hue.ramp[i]);
    return out;
}

HueBitmap MakeDemoHue(uint32_t number)
{
    // A colour wheel walked in large steps, so neighbouring numbers differ clearly.
    const float angle = static_cast<float>((number * 47u) % 360u);
    const float sector = angle / 60.0f;
    const float fraction = sector - std::floor(sector);
    const float high = 1.0f;
    const float low = 0.15f;
    const float rising = low + (high - low) * fraction;
    const float falling = high - (high - low) * fraction;
    float r = high;
    float g = low;
    float b = low;
    switch (static_cast<int>(sector) % 6)
    {
    case 0:
        r = high, g = rising, b = low;
        break;
    case 1:
        r = falling, g = high, b = low;
        break;
    case 2:
        r = low, g = high, b = rising;
        break;
    case 3:
        r = low, g = falling, b = high;
        break;
    case 4:
        r = rising, g = low, b = high;
        break;
    default:
        r = high, g = low, b = falling;
        break;
    }
    HueBitmap hue;
    hue.number = number;
    const auto channel = [](float value, uint32_t i)
    { return static_cast<uint32_t>(value * static_cast<float>(i) + 0.5f); };
    for (uint32_t i = 0; i < 256; ++i)
        hue.ramp[i] = ArtAbgr(channel(r, i), channel(g, i), channel(b, i));
    hue.representative = hue.ramp[200];
    return hue;
}

std::vector<uint32_t> DemoHueNumbers()
{
    std::vector<uint32_t> numbers;
    for (uint32_t n = 1; n <= 60; ++n)
        numbers.push_back(n);
    numbers.push_back(2500);
    return numbers;
}

std::string MakeHueListCsv(const std::vector<HueBitmap>& hues)
{
    std::string text;
    for (const HueBitmap& hue : hues)
        text += std::to_string(hue.number) + ",Demo hue " + std::to_string(hue.number) + "\n";
    return text;
}

std::vector<HueRamp> HueTextureRamps(const std::vector<HueBitmap>& hues)
{
    std::vector<HueRamp> ramps;
    for (const HueBitmap& hue : hues)
    {
        HueRamp ramp;
        ramp.hue = hue.number;
        for (size_t i = 0; i < 256; ++i)
        {
            const uint32_t c = hue.ramp[i];
            ramp.entries[i] = (c & 0xFF00FF00u) | (c & 0xFF) << 16 | (c >> 16 & 0xFF);
        }
        ramps.push_back(ramp);
    }
    return ramps;
}
