// Text layout with a warm glyph cache against FreeType loading and rendering the same glyphs.
// Goal: laying out and placing 10,000 glyphs (layout plus the glyph-page lookups a draw makes)
// within 1.5x of FreeType rendering them once; in practice the cache makes it far cheaper.
#include "ui/text/TextLayout.h"
#include "engine/core/NiInit.h"
#include "ui/text/FreeTypeScreenFont.h"
#include "ui/text/TextMarkup.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace
{
constexpr size_t kGlyphs = 10000;
const std::string kFontFile = std::string(QM_BENCH_FONT_DIR) + "/DejaVuSans.ttf";

// Words of mixed letters, digits and punctuation, as interface text is.
std::u16string SampleText()
{
    const std::u16string words[] = {u"Backpack ", u"Strength: 100 ", u"the ",    u"Vendor-owned ",
                                    u"Gold ",     u"(12,345) ",      u"Quest! ", u"\u00c9t\u00e9 "};
    std::u16string text;
    for (size_t i = 0; text.size() < kGlyphs; ++i)
        text += words[i % std::size(words)];
    text.resize(kGlyphs);
    return text;
}

void BM_LayOutWarmGlyphCache(benchmark::State& state)
{
    NiInit(nullptr);
    CorvUi::FreeTypeScreenFont font;
    if (!font.Init("DejaVu Sans", kFontFile, 16, 512, CorvUi::FreeTypeScreenFont::kStyleAntialias, 0, 0,
                   true))
    {
        state.SkipWithError("font not found");
        return;
    }
    const std::u16string text = SampleText();
    const CorvUi::ParsedMarkup markup = CorvUi::ParseTextMarkup(text, false);
    CorvUi::TextLayoutOptions options;
    options.wrapWidth = 400.0f;
    for (const CorvUi::MarkupElement& element : markup.elements)
        font.GetGlyph(element.code); // warm
    for (auto _ : state)
    {
        const CorvUi::TextLayout layout = CorvUi::LayOutText(font, markup, options);
        for (const CorvUi::LaidGlyph& glyph : layout.glyphs)
            benchmark::DoNotOptimize(font.GetGlyph(glyph.code));
        benchmark::DoNotOptimize(layout.width);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kGlyphs));
}
BENCHMARK(BM_LayOutWarmGlyphCache)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeLoadAndRender(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kFontFile.c_str(), 0, &face) != 0)
    {
        state.SkipWithError("font not found");
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, 16);
    const std::u16string text = SampleText();
    for (auto _ : state)
    {
        for (char16_t code : text)
        {
            if (FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_TARGET_NORMAL) == 0)
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kGlyphs));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeLoadAndRender)->Unit(benchmark::kMicrosecond);
} // namespace
