#include "TextTestSupport.h"

#include "ui/text/FreeTypeLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace
{
using CorvUi::FreeTypeScreenFont;
using namespace TextTest;

TEST(FreeTypeScreenFontTest, GlyphPagesHoldFreeTypesGlyphsInWhite)
{
    auto font = MakeFont("DejaVuSans.ttf", 20);
    ASSERT_TRUE(font->IsValid());
    for (char32_t code : {U'A', U'g', U'Q', U'\u00e9', U'\u0416'})
    {
        const ReferenceGlyph reference = RenderReference("DejaVuSans.ttf", 20, code);
        ASSERT_GT(reference.width, 0u);
        EXPECT_TRUE(PageShowsReference(*font, code, reference));
        EXPECT_FLOAT_EQ(font->GetAdvance(code), reference.advance);
    }
    // One page, packed along a shelf; a blank has an advance and no image.
    EXPECT_EQ(font->GetPageCount(), 1);
    const FreeTypeScreenFont::Glyph* blank = font->GetGlyph(U' ');
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->page, -1);
    EXPECT_GT(blank->advance, 0.0f);
}

TEST(FreeTypeScreenFontTest, ZeroHeightAndTextureSizeTakeTheDefaults)
{
    auto font = MakeFont("DejaVuSans.ttf", 0, kAntialias, 0);
    ASSERT_TRUE(font->IsValid());
    EXPECT_EQ(font->GetPixelHeight(), 12);
    EXPECT_EQ(font->GetTextureSize(), 256);
    ASSERT_NE(font->GetGlyph(U'x'), nullptr);
    const CorvUi::Canvas* page = font->GetPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetWidth(), 256u);
    EXPECT_EQ(page->GetHeight(), 256u);
    EXPECT_EQ(page->GetPixelData()->GetPixelFormat().GetFormat(), NiPixelFormat::FORMAT_RGBA);
    EXPECT_TRUE(PageShowsReference(*font, U'x', RenderReference("DejaVuSans.ttf", 12, U'x')));
}

TEST(FreeTypeScreenFontTest, AFaceThatFreeTypeRefusesLeavesNoFontAndOneErrorLine)
{
    const std::filesystem::path bad =
        std::filesystem::temp_directory_path() / ("qm_bad_font_" + std::to_string(getpid()) + ".ttf");
    std::ofstream(bad, std::ios::binary) << "this is not a font file at all";
    for (const std::string& path : {bad.string(), (bad.string() + ".missing")})
    {
        InstalledLog installed;
        FreeTypeScreenFont font;
        EXPECT_FALSE(font.Init("Broken", path, 14, 256, kAntialias, 0, 0, true));
        EXPECT_FALSE(font.IsValid());
        EXPECT_EQ(font.GetGlyph(U'a'), nullptr);
        ASSERT_EQ(installed.log.lines.size(), 1u) << path;
        EXPECT_EQ(installed.log.lines[0].first, CorvUi::kUiLogFilterError);
        EXPECT_NE(installed.log.lines[0].second.find("Broken"), std::string::npos);
    }
    std::filesystem::remove(bad);
}

TEST(FreeTypeScreenFontTest, FullPagesAreEmptiedAndGlyphsRenderedAgain)
{
    // 64-pixel pages hold a few glyphs of 24 pixels each.
    auto font = MakeFont("DejaVuSans.ttf", 24, kAntialias, 64);
    std::vector<char32_t> codes;
    for (char32_t code = U'A'; code <= U'Z'; ++code)
        codes.push_back(code);
    for (char32_t code = U'a'; code <= U'z'; ++code)
        codes.push_back(code);
    for (char32_t code = 0x410; code <= 0x44F; ++code) // Cyrillic
        codes.push_back(code);
    char32_t overflow = 0;
    for (char32_t code : codes)
    {
        const uint32_t generation = font->GetPageGeneration();
        ASSERT_NE(font->GetGlyph(code), nullptr);
        ASSERT_LE(font->GetPageCount(), FreeTypeScreenFont::kMaxPages);
        if (font->GetPageGeneration() != generation)
        {
            overflow = code;
            break;
        }
    }
    ASSERT_NE(overflow, 0u) << "the glyphs never filled eight pages";
    EXPECT_EQ(font->GetPageGeneration(), 1u);
    EXPECT_EQ(font->GetPageCount(), FreeTypeScreenFont::kMaxPages);
    // The glyph that did not fit starts the emptied first page; every other page is empty.
    const FreeTypeScreenFont::Glyph* fresh = font->GetGlyph(overflow);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->page, 0);
    EXPECT_EQ(fresh->pageX, 0u);
    EXPECT_EQ(fresh->pageY, 0u);
    for (int32_t page = 1; page < FreeTypeScreenFont::kMaxPages; ++page)
    {
        NiPixelDataPtr data = font->GetPage(page)->GetPixelData();
        const uint8_t* bytes = data->GetPixels();
        EXPECT_TRUE(std::all_of(bytes, bytes + data->GetSizeInBytes(), [](uint8_t b) { return b == 0; }))
            << "page " << page;
    }
    // Every later request shows the right glyph, rendered again.
    for (char32_t code : {U'A', U'B', overflow, U'Z', U'q'})
        EXPECT_TRUE(PageShowsReference(*font, code, RenderReference("DejaVuSans.ttf", 24, code)));
    EXPECT_TRUE(PageShowsReference(*font, U'A', RenderReference("DejaVuSans.ttf", 24, U'A')));
}

TEST(FreeTypeScreenFontTest, StylesChangeTheGlyphImages)
{
    auto plain = MakeFont("DejaVuSans.ttf", 24);
    auto bold = MakeFont("DejaVuSans.ttf", 24, kAntialias | FreeTypeScreenFont::kStyleBold);
    // Emboldening by height / 24 widens each advance by that much (in 26.6 units).
    EXPECT_FLOAT_EQ(bold->GetAdvance(U'H'), plain->GetAdvance(U'H') + 1.0f);
    EXPECT_GT(bold->GetGlyph(U'H')->width, plain->GetGlyph(U'H')->width);

    auto mono = MakeFont("DejaVuSans.ttf", 24, 0);
    const FreeTypeScreenFont::Glyph* sharp = mono->GetGlyph(U'O');
    ASSERT_NE(sharp, nullptr);
    std::set<uint8_t> alphas;
    for (uint32_t y = 0; y < sharp->height; ++y)
        for (uint32_t x = 0; x < sharp->width; ++x)
            alphas.insert(PagePixel(*mono->GetPage(sharp->page), sharp->pageX + x, sharp->pageY + y)[3]);
    EXPECT_EQ(alphas, (std::set<uint8_t>{0, 255}));

    // Outline: black around a white glyph, two pixels wider on each side.
    auto outlined = MakeFont("DejaVuSans.ttf", 24, kAntialias | FreeTypeScreenFont::kStyleOutline, 256, 0, 2);
    const FreeTypeScreenFont::Glyph* ring = outlined->GetGlyph(U'I');
    const FreeTypeScreenFont::Glyph* bare = plain->GetGlyph(U'I');
    ASSERT_NE(ring, nullptr);
    EXPECT_GE(ring->width, bare->width + 4);
    EXPECT_EQ(ring->offsetX, bare->offsetX - 2);
    const CorvUi::Canvas& outlinePage = *outlined->GetPage(ring->page);
    const uint32_t middleY = ring->pageY + ring->height / 2;
    EXPECT_EQ(PagePixel(outlinePage, ring->pageX, middleY)[0], 0); // left edge: outline, black
    EXPECT_GT(PagePixel(outlinePage, ring->pageX, middleY)[3], 0);
    EXPECT_EQ(PagePixel(outlinePage, ring->pageX + ring->width / 2, middleY),
              (std::vector<uint8_t>{255, 255, 255, 255})); // the stem: white, opaque

    // Shadow: the glyph again, three pixels down and right, black at half alpha.
    auto shadowed = MakeFont("DejaVuSans.ttf", 24, kAntialias | FreeTypeScreenFont::kStyleShadow, 256, 3, 0);
    const FreeTypeScreenFont::Glyph* dark = shadowed->GetGlyph(U'I');
    ASSERT_NE(dark, nullptr);
    EXPECT_EQ(dark->width, bare->width + 3);
    EXPECT_EQ(dark->height, bare->height + 3);
    EXPECT_EQ(dark->offsetX, bare->offsetX);
    EXPECT_EQ(dark->offsetY, bare->offsetY);
    const CorvUi::Canvas& shadowPage = *shadowed->GetPage(dark->page);
    // The bottom-right corner is covered only by the shadow of the stem's bottom-right pixel.
    const std::vector<uint8_t> corner =
        PagePixel(shadowPage, dark->pageX + dark->width - 1, dark->pageY + dark->height - 1);
    const uint8_t stemCorner = PagePixel(*plain->GetPage(bare->page), bare->pageX + bare->width - 1,
                                         bare->pageY + bare->height - 1)[3];
    ASSERT_GT(stemCorner, 0);
    EXPECT_EQ(corner[0], 0);
    EXPECT_NEAR(corner[3], stemCorner / 2.0, 1.0);
}

TEST(FreeTypeScreenFontTest, FacesAreSharedAndOutliveTheCacheAndTheLibrary)
{
    CorvUi::ClearFaceCache();
    auto first = MakeFont("DejaVuSansMono.ttf", 14);
    auto second = MakeFont("DejaVuSansMono.ttf", 30);
    EXPECT_EQ(CorvUi::GetFaceCacheSize(), 1u);
    // Each font keeps its own size on the shared face.
    EXPECT_LT(first->GetAdvance(U'm'), second->GetAdvance(U'm'));

    CorvUi::ClearFaceCache();
    CorvUi::CloseFreeTypeLibrary();
    EXPECT_EQ(CorvUi::GetFaceCacheSize(), 0u);
    EXPECT_FALSE(CorvUi::IsFreeTypeLibraryOpen());
    // Fonts made before still render from their face.
    EXPECT_TRUE(PageShowsReference(*second, U'k', RenderReference("DejaVuSansMono.ttf", 30, U'k')));
    EXPECT_TRUE(CorvUi::InitFreeTypeLibrary());
}

TEST(FreeTypeScreenFontTest, AFaceNamedWithoutAFileComesFromTheSystemFonts)
{
    FreeTypeScreenFont font;
    ASSERT_TRUE(font.Init("DejaVu Sans Mono", "", 16, 256, kAntialias, 0, 0, false));
    EXPECT_EQ(font.GetFaceName(), "DejaVu Sans Mono");
    // A monospaced face: every advance is the same.
    EXPECT_FLOAT_EQ(font.GetAdvance(U'i'), font.GetAdvance(U'W'));
    FreeTypeScreenFont fallback;
    ASSERT_TRUE(fallback.Init("No Such Face", "", 16, 256, kAntialias, 0, 0, false));
    EXPECT_NE(fallback.GetAdvance(U'i'), fallback.GetAdvance(U'W'));
}
} // namespace
