// Shared pieces of the text tests: the fonts of fonts-dejavu-core, a font table standing for the
// resource factory's, a log that records lines, and FreeType's own rendering of a character to
// compare glyph pages with.
#pragma once

#include "engine/core/NiPixelData.h"
#include "ui/definitions/UiLogSink.h"
#include "ui/render/Canvas.h"
#include "ui/text/FontSource.h"
#include "ui/text/FreeTypeScreenFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TextTest
{
inline std::string FontFile(const char* name)
{
    return std::string(QM_TEST_FONT_DIR) + "/" + name;
}

constexpr uint32_t kAntialias = CorvUi::FreeTypeScreenFont::kStyleAntialias;

inline std::unique_ptr<CorvUi::FreeTypeScreenFont> MakeFont(const char* file, int32_t height,
                                                            uint32_t style = kAntialias,
                                                            int32_t textureSize = 256, int32_t shadow = 0,
                                                            int32_t outline = 0)
{
    auto font = std::make_unique<CorvUi::FreeTypeScreenFont>();
    EXPECT_TRUE(font->Init("", FontFile(file), height, textureSize, style, shadow, outline, true)) << file;
    return font;
}

class RecordingLog final : public CorvUi::IUiLogSink
{
public:
    void Write(int filterType, const std::string& text) override { lines.emplace_back(filterType, text); }
    std::vector<std::pair<int, std::string>> lines;
};

// Installs itself as the UI-log sink for its lifetime.
class InstalledLog
{
public:
    InstalledLog() { ServiceSlot<CorvUi::IUiLogSink>::Install(&log); }
    ~InstalledLog() { ServiceSlot<CorvUi::IUiLogSink>::Install(nullptr); }
    RecordingLog log;
};

class FontTable final : public CorvUi::IFontSource
{
public:
    FontTable() { ServiceSlot<CorvUi::IFontSource>::Install(this); }
    ~FontTable() override { ServiceSlot<CorvUi::IFontSource>::Install(nullptr); }

    CorvUi::FreeTypeScreenFont* Add(const std::string& name, const std::string& face, const char* file,
                                    int32_t height)
    {
        auto font = std::make_unique<CorvUi::FreeTypeScreenFont>();
        EXPECT_TRUE(font->Init(face, FontFile(file), height, 256, kAntialias, 0, 0, true));
        CorvUi::FreeTypeScreenFont* raw = font.get();
        fonts[name] = std::move(font);
        return raw;
    }
    CorvUi::FreeTypeScreenFont* FindFont(std::string_view name) override
    {
        auto found = fonts.find(std::string(name));
        return found != fonts.end() ? found->second.get() : nullptr;
    }
    CorvUi::FreeTypeScreenFont* FindFontByFace(std::string_view face) override
    {
        for (auto& [name, font] : fonts)
        {
            if (font->GetFaceName() == face)
                return font.get();
        }
        return nullptr;
    }

    std::map<std::string, std::unique_ptr<CorvUi::FreeTypeScreenFont>> fonts;
};

// FreeType's rendering of one character: 8-bit coverage and its place from the pen.
struct ReferenceGlyph
{
    int32_t left = 0;
    int32_t top = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> alpha;
    float advance = 0.0f;
};

inline ReferenceGlyph RenderReference(const char* file, int32_t height, char32_t code)
{
    ReferenceGlyph out;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return out;
    if (FT_New_Face(library, FontFile(file).c_str(), 0, &face) == 0)
    {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height));
        if (FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_TARGET_NORMAL) == 0 &&
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
        {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            out.left = face->glyph->bitmap_left;
            out.top = face->glyph->bitmap_top;
            out.width = bitmap.width;
            out.height = bitmap.rows;
            out.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
            for (uint32_t row = 0; row < bitmap.rows; ++row)
                out.alpha.insert(out.alpha.end(), bitmap.buffer + row * bitmap.pitch,
                                 bitmap.buffer + row * bitmap.pitch + bitmap.width);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return out;
}

// The RGBA bytes of a page pixel.
inline std::vector<uint8_t> PagePixel(const CorvUi::Canvas& page, uint32_t x, uint32_t y)
{
    NiPixelDataPtr data = page.GetPixelData();
    const uint8_t* px = data->GetPixelAddress(x, y);
    return {px[0], px[1], px[2], px[3]};
}

// Whether the glyph's rectangle of its page holds the reference as white with its coverage.
inline ::testing::AssertionResult PageShowsReference(CorvUi::FreeTypeScreenFont& font, char32_t code,
                                                     const ReferenceGlyph& reference)
{
    const CorvUi::FreeTypeScreenFont::Glyph* glyph = font.GetGlyph(code);
    if (!glyph || glyph->page < 0)
        return ::testing::AssertionFailure() << "no glyph image for " << static_cast<uint32_t>(code);
    if (glyph->width != reference.width || glyph->height != reference.height ||
        glyph->offsetX != reference.left || glyph->offsetY != -reference.top)
        return ::testing::AssertionFailure() << "placement differs for " << static_cast<uint32_t>(code);
    const CorvUi::Canvas* page = font.GetPage(glyph->page);
    for (uint32_t y = 0; y < glyph->height; ++y)
    {
        for (uint32_t x = 0; x < glyph->width; ++x)
        {
            const std::vector<uint8_t> expected{255, 255, 255, reference.alpha[y * reference.width + x]};
            if (PagePixel(*page, glyph->pageX + x, glyph->pageY + y) != expected)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " of " << static_cast<uint32_t>(code) << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}
} // namespace TextTest
