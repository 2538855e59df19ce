// Screen fonts: opening the face from the game's or the system's fonts, and the glyphs rendered on demand
// into glyph pages.
#include "ui/text/FreeTypeScreenFont.h"

#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "ui/definitions/UiLogSink.h"
#include "ui/text/CharRenderer.h"
#include "ui/text/FreeTypeFace.h"
#include "ui/text/FreeTypeLibrary.h"

#include FT_SIZES_H

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace CorvUi
{
namespace
{
// Space left between glyphs of a page so that filtering never reads a neighbour.
constexpr uint32_t kGlyphPagePadding = 1;

std::string& SystemFontFolder()
{
    static std::string folder = "/usr/share/fonts/truetype/dejavu";
    return folder;
}

bool ReadFontDiskFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !bytes.empty();
}

bool ReadFontThroughFileSystem(const std::string& path, int mode, std::vector<uint8_t>& bytes)
{
    std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(path.c_str(), mode);
    if (!file)
        return false;
    const uint64_t size = file->GetSize64();
    // A font file larger than this is not a font the UI can use.
    if (size == 0 || size > (256u << 20))
        return false;
    bytes.resize(static_cast<size_t>(size));
    file->Read(bytes.data(), 1, bytes.size());
    return true;
}

// The system font file for a face name: the name without blanks, else the default face.
std::string SystemFontFileOf(const std::string& face)
{
    std::string base;
    for (char c : face)
    {
        if (c != ' ' && c != '/' && c != '\\')
            base += c;
    }
    const std::string folder = SystemFontFolder() + "/";
    if (!base.empty() && base.find("..") == std::string::npos)
    {
        const std::string candidate = folder + base + ".ttf";
        if (std::ifstream(candidate).good())
            return candidate;
    }
    return folder + "DejaVuSans.ttf";
}

FT_Size AsFreeTypeSize(void* size)
{
    return static_cast<FT_Size>(size);
}
} // namespace

void SetSystemFontFolder(const std::string& folder)
{
    SystemFontFolder() = folder;
}

const std::string& GetSystemFontFolder()
{
    return SystemFontFolder();
}

FreeTypeScreenFont::FreeTypeScreenFont() = default;

FreeTypeScreenFont::~FreeTypeScreenFont()
{
    if (m_size)
        FT_Done_Size(AsFreeTypeSize(m_size));
}

bool FreeTypeScreenFont::Init(const std::string& face, const std::string& path, int32_t pixelHeight,
                              int32_t textureSize, uint32_t styleMask, int32_t shadowSize,
                              int32_t outlineSize, bool looseFiles)
{
    // A second Init starts from nothing.
    if (m_size)
        FT_Done_Size(AsFreeTypeSize(m_size));
    m_size = nullptr;
    m_face.reset();
    m_glyphs.clear();
    m_pages.clear();
    m_currentPage = -1;
    m_faceName = face;
    m_path = path;
    m_pixelHeight = pixelHeight > 0 ? pixelHeight : kDefaultPixelHeight;
    m_textureSize = textureSize > 0 ? textureSize : kDefaultTextureSize;
    m_styleMask = styleMask;
    m_shadowSize = (styleMask & kStyleShadow) && shadowSize > 0 ? shadowSize : 0;
    m_outlineSize = (styleMask & kStyleOutline) && outlineSize > 0 ? outlineSize : 0;

    if (!InitFreeTypeLibrary())
    {
        WriteUiLog(nullptr, kUiLogFilterError, "Unable to load font '%s': FreeType is not available.",
                   face.c_str());
        return false;
    }
    std::string key;
    std::vector<uint8_t> bytes;
    bool read = false;
    if (path.empty())
    {
        key = SystemFontFileOf(face);
        read = FindCachedFace(key) || ReadFontDiskFile(key, bytes);
    }
    else
    {
        key = path;
        if (FindCachedFace(key))
            read = true;
        else if (looseFiles)
            read = ReadFontThroughFileSystem(path, FileSystem::kLookupLooseThenArchives, bytes);
        else
            read = ReadFontThroughFileSystem(path, FileSystem::kLookupArchives, bytes) ||
                   ReadFontThroughFileSystem(path, FileSystem::kLookupLoose, bytes);
    }
    std::shared_ptr<FreeTypeFace> opened = read ? OpenCachedFace(key, std::move(bytes)) : nullptr;
    FT_Size size = nullptr;
    if (opened && FT_New_Size(opened->face, &size) != 0)
        size = nullptr;
    if (!opened || !size)
    {
        WriteUiLog(nullptr, kUiLogFilterError, "Unable to load font '%s' from '%s'.", face.c_str(),
                   key.c_str());
        return false;
    }
    m_face = std::move(opened);
    m_size = size;
    if (!ActivateSize() || FT_Set_Pixel_Sizes(m_face->face, 0, static_cast<FT_UInt>(m_pixelHeight)) != 0)
    {
        WriteUiLog(nullptr, kUiLogFilterError, "Unable to load font '%s' from '%s'.", face.c_str(),
                   key.c_str());
        FT_Done_Size(size);
        m_size = nullptr;
        m_face.reset();
        return false;
    }
    const FT_Size_Metrics& metrics = AsFreeTypeSize(m_size)->metrics;
    m_ascender = std::ceil(static_cast<float>(metrics.ascender) / 64.0f);
    m_lineHeight = std::ceil(static_cast<float>(metrics.height) / 64.0f);
    if (m_lineHeight <= 0.0f)
        m_lineHeight = static_cast<float>(m_pixelHeight);
    return true;
}

bool FreeTypeScreenFont::IsValid() const
{
    return m_face != nullptr && m_size != nullptr;
}

bool FreeTypeScreenFont::ActivateSize() const
{
    return m_size && FT_Activate_Size(AsFreeTypeSize(m_size)) == 0;
}

FreeTypeScreenFont::CachedGlyph& FreeTypeScreenFont::Measure(char32_t code)
{
    CachedGlyph& cached = m_glyphs[code];
    if (cached.measured)
        return cached;
    if (!IsValid())
    {
        cached.failed = true;
        return cached;
    }
    cached.measured = true;
    GlyphStyle style;
    style.loadFlags = FT_LOAD_DEFAULT;
    if (m_styleMask & kStyleAutohinting)
        style.loadFlags |= FT_LOAD_FORCE_AUTOHINT;
    else if (!(m_styleMask & kStyleHinting))
        style.loadFlags |= FT_LOAD_NO_HINTING;
    style.antialias = (m_styleMask & kStyleAntialias) != 0;
    style.loadFlags |= style.antialias ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    if (m_styleMask & kStyleBold)
        style.emboldenStrength = m_pixelHeight * 64 / 24;
    style.outlineSize = m_outlineSize;
    style.shadowSize = m_shadowSize;

    CharRenderer renderer;
    if (!ActivateSize() || !renderer.Render(*m_face, code, style))
    {
        cached.failed = true;
        return cached;
    }
    Glyph& glyph = cached.glyph;
    glyph.advance = renderer.GetAdvance();
    glyph.offsetX = renderer.GetOffsetX();
    glyph.offsetY = renderer.GetOffsetY();
    glyph.width = renderer.GetWidth();
    glyph.height = renderer.GetHeight();
    glyph.page = -1;
    if (glyph.width == 0)
    {
        cached.rendered = true;
        return cached;
    }
    int32_t page = -1;
    uint32_t x = 0, y = 0;
    if (Place(glyph.width, glyph.height, page, x, y))
    {
        renderer.DrawInto(*m_pages[static_cast<size_t>(page)], static_cast<int32_t>(x),
                          static_cast<int32_t>(y));
        glyph.page = page;
        glyph.pageX = x;
        glyph.pageY = y;
        cached.rendered = true;
    }
    else
    {
        WriteUiLog(nullptr, kUiLogFilterError,
                   "Glyph %u of font '%s' is larger than its %d-pixel glyph pages.",
                   static_cast<unsigned>(code), m_faceName.c_str(), m_textureSize);
        cached.rendered = true; // drawn as nothing, not tried again
    }
    return cached;
}

float FreeTypeScreenFont::GetAdvance(char32_t code)
{
    auto found = m_glyphs.find(code);
    if (found != m_glyphs.end() && found->second.measured)
        return found->second.glyph.advance;
    return GetGlyph(code) ? m_glyphs[code].glyph.advance : 0.0f;
}

float FreeTypeScreenFont::GetKerning(char32_t left, char32_t right)
{
    if (!IsValid() || !FT_HAS_KERNING(m_face->face) || !ActivateSize())
        return 0.0f;
    FT_Vector delta{};
    if (FT_Get_Kerning(m_face->face, FT_Get_Char_Index(m_face->face, left),
                       FT_Get_Char_Index(m_face->face, right), FT_KERNING_DEFAULT, &delta) != 0)
        return 0.0f;
    return static_cast<float>(delta.x) / 64.0f;
}

const FreeTypeScreenFont::Glyph* FreeTypeScreenFont::GetGlyph(char32_t code)
{
    auto found = m_glyphs.find(code);
    if (found != m_glyphs.end() && found->second.rendered)
        return &found->second.glyph;
    if (found != m_glyphs.end() && found->second.failed)
        return nullptr;
    if (found != m_glyphs.end() && found->second.measured)
        found->second.measured = false; // pages were emptied: render it again
    CachedGlyph& cached = Measure(code);
    return cached.failed ? nullptr : &cached.glyph;
}

Canvas* FreeTypeScreenFont::GetPage(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(m_pages.size()))
        return nullptr;
    return m_pages[static_cast<size_t>(index)];
}

bool FreeTypeScreenFont::PlaceOnPage(uint32_t width, uint32_t height, uint32_t& x, uint32_t& y)
{
    const uint32_t size = static_cast<uint32_t>(m_textureSize);
    if (m_shelfX + width > size)
    {
        // Next shelf.
        m_shelfY += m_shelfHeight;
        m_shelfX = 0;
        m_shelfHeight = 0;
    }
    if (m_shelfY + height > size || m_shelfX + width > size)
        return false;
    x = m_shelfX;
    y = m_shelfY;
    m_shelfX += width;
    m_shelfHeight = std::max(m_shelfHeight, height);
    return true;
}

bool FreeTypeScreenFont::Place(uint32_t width, uint32_t height, int32_t& page, uint32_t& x, uint32_t& y)
{
    const uint32_t size = static_cast<uint32_t>(m_textureSize);
    if (width > size || height > size)
        return false;
    const uint32_t w = std::min(width + kGlyphPagePadding, size);
    const uint32_t h = std::min(height + kGlyphPagePadding, size);
    if (m_currentPage >= 0 && PlaceOnPage(w, h, x, y))
    {
        page = m_currentPage;
        return true;
    }
    // The current page is full: the next one, a new one, or, when all are in use, every page
    // emptied and packing started again on the first.
    if (m_currentPage + 1 < static_cast<int32_t>(m_pages.size()))
        ++m_currentPage;
    else if (static_cast<int32_t>(m_pages.size()) < kMaxPages)
    {
        CanvasPtr fresh = new Canvas(size, size, NiPixelFormat::RGBA32);
        if (!fresh->HasPixelData())
            return false;
        m_pages.push_back(fresh);
        m_currentPage = static_cast<int32_t>(m_pages.size()) - 1;
    }
    else
        ResetPages();
    m_shelfX = 0;
    m_shelfY = 0;
    m_shelfHeight = 0;
    if (!PlaceOnPage(w, h, x, y))
        return false;
    page = m_currentPage;
    return true;
}

void FreeTypeScreenFont::ResetPages()
{
    // Glyphs keep their metrics and are rendered again when they are next asked for.
    for (const CanvasPtr& page : m_pages)
        page->Clear();
    m_currentPage = 0;
    for (auto& [code, cached] : m_glyphs)
    {
        if (cached.measured && !cached.failed)
        {
            cached.rendered = false;
            cached.glyph.page = -1;
        }
    }
    ++m_pageGeneration;
}
} // namespace CorvUi
