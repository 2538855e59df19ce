// A screen font: one FreeType face at one pixel height and style, with its glyphs rendered on
// demand into glyph pages (canvases of the font's texture size, shelf-packed). At most kMaxPages
// pages exist; when they are full, every page is emptied and glyphs are rendered again as they
// are asked for, so a font never grows past its budget and never shows a wrong glyph.
#pragma once

#include "ui/render/Canvas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace CorvUi
{
struct FreeTypeFace;

class FreeTypeScreenFont
{
public:
    // Style mask bits.
    static constexpr uint32_t kStyleBold = 0x01;
    static constexpr uint32_t kStyleShadow = 0x02;
    static constexpr uint32_t kStyleAntialias = 0x04;
    static constexpr uint32_t kStyleOutline = 0x08;
    static constexpr uint32_t kStyleHinting = 0x10;
    static constexpr uint32_t kStyleAutohinting = 0x20;

    static constexpr int32_t kMaxPages = 8;
    static constexpr int32_t kDefaultPixelHeight = 12;
    static constexpr int32_t kDefaultTextureSize = 256;

    // Where a glyph of a page sits and how it is placed from the pen on the baseline.
    struct Glyph
    {
        float advance = 0.0f;
        int32_t offsetX = 0; // image top-left relative to the pen (y downward)
        int32_t offsetY = 0;
        uint32_t width = 0; // 0 for a blank
        uint32_t height = 0;
        int32_t page = -1; // -1: no image (blank, or too large for a page)
        uint32_t pageX = 0;
        uint32_t pageY = 0;
    };

    FreeTypeScreenFont();
    ~FreeTypeScreenFont();
    FreeTypeScreenFont(const FreeTypeScreenFont&) = delete;
    FreeTypeScreenFont& operator=(const FreeTypeScreenFont&) = delete;

    // Opens the face (from the file at path read through the file system, loose files first when
    // looseFiles is set; an empty path looks the face name up among the system fonts) and sets
    // the size and style. Height 0 means kDefaultPixelHeight, texture size 0 kDefaultTextureSize.
    // False, with one UI-log error line, when the file cannot be read or FreeType refuses it; the
    // font is then unusable.
    bool Init(const std::string& face, const std::string& path, int32_t pixelHeight, int32_t textureSize,
              uint32_t styleMask, int32_t shadowSize, int32_t outlineSize, bool looseFiles);
    bool IsValid() const;

    const std::string& GetFaceName() const { return m_faceName; }
    const std::string& GetPath() const { return m_path; }
    int32_t GetPixelHeight() const { return m_pixelHeight; }
    int32_t GetTextureSize() const { return m_textureSize; }
    uint32_t GetStyleMask() const { return m_styleMask; }

    // Line metrics in pixels: the face's line height, and the baseline below a line's top.
    float GetLineHeight() const { return m_lineHeight; }
    float GetAscender() const { return m_ascender; }

    // Advance of a character in pixels (no page is touched).
    float GetAdvance(char32_t code);
    // Kerning between two characters in pixels; 0 when the face has none.
    float GetKerning(char32_t left, char32_t right);
    // The character with its image in a page, rendered now when it is not; null when FreeType
    // cannot render it. The pointer is valid until the next call.
    const Glyph* GetGlyph(char32_t code);

    int32_t GetPageCount() const { return static_cast<int32_t>(m_pages.size()); }
    Canvas* GetPage(int32_t index) const;
    // Raised each time the pages are emptied because they were full.
    uint32_t GetPageGeneration() const { return m_pageGeneration; }

private:
    struct CachedGlyph
    {
        Glyph glyph;
        bool measured = false;
        bool rendered = false;
        bool failed = false;
    };

    CachedGlyph& Measure(char32_t code);
    bool Place(uint32_t width, uint32_t height, int32_t& page, uint32_t& x, uint32_t& y);
    bool PlaceOnPage(uint32_t width, uint32_t height, uint32_t& x, uint32_t& y);
    void ResetPages();
    bool ActivateSize() const;

    std::string m_faceName;
    std::string m_path;
    int32_t m_pixelHeight = kDefaultPixelHeight;
    int32_t m_textureSize = kDefaultTextureSize;
    uint32_t m_styleMask = 0;
    int32_t m_shadowSize = 0;
    int32_t m_outlineSize = 0;
    float m_lineHeight = 0.0f;
    float m_ascender = 0.0f;

    std::shared_ptr<FreeTypeFace> m_face;
    void* m_size = nullptr; // FT_Size of this font on the shared face
    std::unordered_map<char32_t, CachedGlyph> m_glyphs;

    std::vector<CanvasPtr> m_pages;
    uint32_t m_pageGeneration = 0;
    int32_t m_currentPage = -1;
    // Shelf packing on the last page.
    uint32_t m_shelfX = 0;
    uint32_t m_shelfY = 0;
    uint32_t m_shelfHeight = 0;
};

// Folder of the fonts used for a face named without a file (fonts-dejavu-core's by default).
void SetSystemFontFolder(const std::string& folder);
const std::string& GetSystemFontFolder();
} // namespace CorvUi
