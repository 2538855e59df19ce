// Picture items: art loaded for the item, a dynamic image sized and hued, and the nine-piece
// backgrounds laid out around their stretched edges.
#include "game_ui/gumps/GGumpItemPictures.h"

#include "files/strings/LanguageSettings.h"
#include "game/handlers/GumpReplies.h"
#include "game_ui/gumps/GenericGump.h"
#include "game_ui/gumps/GenericGumpReply.h"
#include "render/components/HueManager.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/core/WindowTypes.h"
#include "ui/widgets/DynamicImage.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectManager.h"

#include <algorithm>
#include <cstdio>

namespace qm_gumps
{
namespace
{
struct VirtueRow
{
    uint32_t gumpId;
    std::array<uint32_t, 3> hues;
};

constexpr VirtueRow kVirtues[] = {
    {108, {1154, 2404, 2406}}, {110, {1547, 1552, 43}}, {105, {2213, 2216, 53}}, {111, {2406, 2302, 1153}},
    {112, {235, 2118, 33}},    {107, {18, 618, 318}},   {109, {2210, 2212, 67}}, {106, {1348, 1352, 98}},
};

void ApplyHue(CorvUi::Window& window, uint32_t hue, uint32_t artId, int32_t mode)
{
    window.SetShader(GGumpItemImage::kShader,
                     {static_cast<float>(hue), static_cast<float>(artId), static_cast<float>(mode)});
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    uint8_t alpha = 255;
    HueManager::GetHueColor(hue, red, green, blue, alpha);
    window.SetTintColor(red, green, blue, alpha);
}

GumpImageRequest GumpArtRequest(uint32_t gumpId, uint32_t hue, int32_t mode, uint32_t shaderArtId)
{
    GumpImageRequest look;
    look.artId = gumpId;
    look.hue = hue;
    look.mode = mode;
    look.shaderArtId = shaderArtId;
    return look;
}
} // namespace

GumpImageRequest TileArtRequest(uint32_t tileId, uint32_t hue, bool legacy)
{
    GumpImageRequest look;
    look.source = legacy ? GumpArtSource::kLegacyTile : GumpArtSource::kTile;
    look.artId = tileId;
    look.hue = hue;
    look.mode = 1;
    look.shaderArtId = tileId;
    return look;
}

bool GGumpItemImage::LoadImageArt(const GumpImageRequest& look, LoadedGumpArt& art)
{
    return look.source == GumpArtSource::kGump
               ? LoadGumpArt(look.artId, art.texture, art.width, art.height, art.scale)
               : LoadTileArt(look.artId, look.source == GumpArtSource::kLegacyTile, art.texture, art.width,
                             art.height, art.scale, art.x, art.y);
}

CorvUi::Window* GGumpItemImage::BuildImage(const std::string& name, const GumpImageRequest& look, float x,
                                           float y, const std::string& parentName)
{
    LoadedGumpArt art;
    if (!LoadImageArt(look, art))
    {
        return nullptr;
    }
    return PlaceImage(name, look, art, x, y, parentName);
}

CorvUi::Window* GGumpItemImage::PlaceImage(const std::string& name, const GumpImageRequest& look,
                                           const LoadedGumpArt& art, float x, float y,
                                           const std::string& parentName)
{
    int32_t width = look.width != 0 ? look.width : art.width;
    int32_t height = look.height != 0 ? look.height : art.height;
    if (look.clampToArt)
    {
        width = std::min(width, art.width);
        height = std::min(height, art.height);
    }
    CorvUi::Window* window =
        CreateItemWindow(name, GenericGump::kItemImageTemplate, CorvUi::WindowType::kDynamicImage, x, y,
                         look.setId, parentName);
    if (window == nullptr)
    {
        return nullptr;
    }
    auto& image = static_cast<CorvUi::DynamicImage&>(*window);
    image.SetDimensions(static_cast<float>(width), static_cast<float>(height));
    image.SetTextureScale(art.scale);
    image.SetTextureDimensions(static_cast<float>(width), static_cast<float>(height));
    image.SetTexture(art.texture, static_cast<float>(art.x) + look.textureX,
                     static_cast<float>(art.y) + look.textureY);
    if (look.hue != 0)
    {
        ApplyHue(image, look.hue, look.shaderArtId, look.mode);
    }
    if (parentName.empty())
    {
        GetGump().GrowExtent(x + static_cast<float>(width), y + static_cast<float>(height));
    }
    if (look.honoursHvHandleInput && GetGump().GetParseState().hvHandleInput)
    {
        image.SetHandleInput(false);
    }
    return window;
}

GGumpItemGumpPic::GGumpItemGumpPic(GenericGump& gump, int32_t x, int32_t y, uint32_t gumpId, uint32_t hue,
                                   uint32_t shaderArtId)
    : GGumpItemGumpPic(gump, x, y, gumpId, hue, 0, shaderArtId)
{
}

GGumpItemGumpPic::GGumpItemGumpPic(GenericGump& gump, int32_t x, int32_t y, uint32_t gumpId, uint32_t hue,
                                   int32_t mode, uint32_t shaderArtId)
    : GGumpItemImage(gump, x, y), m_gumpId(gumpId), m_hue(hue)
{
    GumpImageRequest look = GumpArtRequest(gumpId, hue, mode, shaderArtId);
    look.honoursHvHandleInput = true;
    if (CorvUi::Window* window =
            BuildImage(GetWindowName(), look, static_cast<float>(x), static_cast<float>(y)))
    {
        SetSize(static_cast<int32_t>(window->GetWidth()), static_cast<int32_t>(window->GetHeight()));
    }
}

GGumpItemGumpPicPHued::GGumpItemGumpPicPHued(GenericGump& gump, int32_t x, int32_t y, uint32_t gumpId,
                                             uint32_t hue)
    : GGumpItemGumpPic(gump, x, y, gumpId, hue, 2, gumpId)
{
}

GGumpItemTilePic::GGumpItemTilePic(GenericGump& gump, int32_t x, int32_t y, uint32_t tileId, uint32_t hue)
    : GGumpItemImage(gump, x, y), m_tileId(tileId), m_hue(hue)
{
    GumpImageRequest look = TileArtRequest(tileId, hue, false);
    look.honoursHvHandleInput = true;
    BuildImage(GetWindowName(), look, static_cast<float>(x), static_cast<float>(y));
}

bool GGumpItemResizePic::IsSinglePicture(uint32_t gumpId)
{
    constexpr uint32_t kSingle[] = {2053, 2054, 2056, 2057, 9750, 9751, 9752, 9753, 30584};
    return std::find(std::begin(kSingle), std::end(kSingle), gumpId) != std::end(kSingle);
}

GGumpItemResizePic::GGumpItemResizePic(GenericGump& gump, int32_t x, int32_t y, uint32_t gumpId,
                                       int32_t width, int32_t height)
    : GGumpItemImage(gump, x, y)
{
    SetSize(width, height);
    GumpImageRequest look = GumpArtRequest(gumpId, 0, 0, 0);
    look.width = width;
    look.height = height;
    look.clampToArt = true;
    BuildImage(GetWindowName(), look, static_cast<float>(x), static_cast<float>(y));
}

std::string GGumpItemGumpPicResize::PieceName(const std::string& itemWindowName, int32_t piece)
{
    return itemWindowName + "-" + std::to_string(piece);
}

GGumpItemGumpPicResize::GGumpItemGumpPicResize(GenericGump& gump, int32_t x, int32_t y, uint32_t baseGumpId,
                                               int32_t width, int32_t height)
    : GGumpItemImage(gump, x, y)
{
    SetSize(width, height);
    std::array<LoadedGumpArt, kPieces> pieces;
    std::array<bool, kPieces> loaded{};
    for (int32_t i = 0; i < kPieces; ++i)
    {
        loaded[i] = LoadImageArt(GumpArtRequest(baseGumpId + static_cast<uint32_t>(i), 0, 0, 0), pieces[i]);
    }
    // The first corner's size decides the stretched parts; a missing piece counts as size 0.
    const int32_t cornerWidth = loaded[0] ? pieces[0].width : 0;
    const int32_t cornerHeight = loaded[0] ? pieces[0].height : 0;
    const int32_t centreWidth = width - 2 * cornerWidth;
    const int32_t centreHeight = height - 2 * cornerHeight;
    const int32_t rightX = x + cornerWidth + std::max(centreWidth, 0);
    const int32_t middleY = y + cornerHeight;
    const int32_t bottomY = y + cornerHeight + std::max(centreHeight, 0);
    struct Placement
    {
        int32_t x, y, width, height;
        bool shown;
    };
    const Placement placements[kPieces] = {
        {x, y, 0, 0, true},
        {x + cornerWidth, y, centreWidth, 0, centreWidth > 0},
        {rightX, y, 0, 0, true},
        {x, middleY, 0, centreHeight, centreHeight > 0},
        {x + cornerWidth, middleY, centreWidth, centreHeight, centreWidth > 0 && centreHeight > 0},
        {rightX, middleY, 0, centreHeight, centreHeight > 0},
        {x, bottomY, 0, 0, true},
        {x + cornerWidth, bottomY, centreWidth, 0, centreWidth > 0},
        {rightX, bottomY, 0, 0, true},
    };
    for (int32_t i = 0; i < kPieces; ++i)
    {
        const Placement& place = placements[i];
        if (!loaded[i] || !place.shown)
        {
            continue;
        }
        GumpImageRequest look = GumpArtRequest(baseGumpId + static_cast<uint32_t>(i), 0, 0, 0);
        look.width = place.width;
        look.height = place.height;
        look.setId = false;
        const std::string name = PieceName(GetWindowName(), i);
        if (PlaceImage(name, look, pieces[i], static_cast<float>(place.x), static_cast<float>(place.y)) !=
            nullptr)
        {
            m_pieceNames.push_back(name);
        }
    }
    gump.GrowExtent(static_cast<float>(x + width), static_cast<float>(y + height));
}

void GGumpItemGumpPicResize::ShowForPage(int32_t page)
{
    for (const std::string& piece : m_pieceNames)
    {
        ShowWindowForPage(piece, page);
    }
    for (const std::unique_ptr<GGumpItem>& child : GetChildren())
    {
        child->ShowForPage(page);
    }
}

GGumpItemGumpPicTiled::GGumpItemGumpPicTiled(GenericGump& gump, int32_t x, int32_t y, int32_t width,
                                             int32_t height, uint32_t gumpId)
    : GGumpItemImage(gump, x, y)
{
    GumpImageRequest look = GumpArtRequest(gumpId, 0, 0, 0);
    look.width = width;
    look.height = height;
    look.setId = false;
    BuildImage(GetWindowName(), look, static_cast<float>(x), static_cast<float>(y));
}

GGumpItemGumpPicInPic::GGumpItemGumpPicInPic(GenericGump& gump, int32_t x, int32_t y, uint32_t gumpId,
                                             int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                                             uint32_t hue)
    : GGumpItemImage(gump, x, y)
{
    GumpImageRequest look = GumpArtRequest(gumpId, hue, 0, 0);
    look.width = width;
    look.height = height;
    look.clampToArt = true;
    look.textureX = static_cast<float>(sourceX);
    look.textureY = static_cast<float>(sourceY);
    BuildImage(GetWindowName(), look, static_cast<float>(x), static_cast<float>(y));
}

GGumpItemVirtue::GGumpItemVirtue(GenericGump& gump, int32_t x, int32_t y, uint32_t gumpId, uint32_t hue)
    : GGumpItemImage(gump, x, y), m_gumpId(gumpId), m_hue(hue)
{
    BuildImage(GetWindowName(), GumpArtRequest(gumpId, hue, 0, gumpId), static_cast<float>(x),
               static_cast<float>(y));
}

int32_t GGumpItemVirtue::GetId() const
{
    for (size_t row = 0; row < std::size(kVirtues); ++row)
    {
        if (kVirtues[row].gumpId != m_gumpId)
        {
            continue;
        }
        int32_t id = kFirstTextId + static_cast<int32_t>(row);
        for (size_t level = 0; level < kVirtues[row].hues.size(); ++level)
        {
            if (m_hue == kVirtues[row].hues[level])
            {
                id += 8 * static_cast<int32_t>(level + 1);
            }
        }
        return id;
    }
    return 0;
}

std::u16string GGumpItemVirtue::GetToolTipText() const
{
    LanguageSettings* language = GetLanguageSettings();
    return language != nullptr ? language->GetCurrentLanguageString(static_cast<uint32_t>(GetId())) : u"";
}

void GGumpItemVirtue::OnDoubleClicked()
{
    QMObjectManager* objects = GetObjectManager();
    if (objects == nullptr || objects->GetPlayer() == nullptr)
    {
        return;
    }
    const auto player = static_cast<uint32_t>(objects->GetPlayerId());
    GumpReply reply;
    InitGumpReply(reply, player, kVirtueGumpId, m_gumpId);
    SendGumpReply(reply);
    if (LuaScriptHost* host = GetScriptVarHost())
    {
        LuaVariablePath path;
        if (host->MakeVariablePath(0, path, "GameData.UseRequests.UseVirtue"))
        {
            ScriptVarSetUInt(path, player);
        }
        if (host->MakeVariablePath(0, path, "GameData.UseRequests.UseTarget"))
        {
            ScriptVarSetUInt(path, 0);
        }
    }
}
} // namespace qm_gumps
