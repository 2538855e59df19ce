// The map display: its texture and loading animation, its icons and pins, and map-to-screen placement.
#include "ui/widgets/MapDisplay.h"

#include "core/text/StringCompare.h"
#include "ui/core/UiRect.h"
#include "ui/definitions/ImageDefs.h"
#include "ui/definitions/MapDisplayDefs.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/render/Texture.h"
#include "ui/render/UiDrawList.h"
#include "ui/widgets/ImageWidgets.h"
#include "ui/widgets/WidgetParts.h"

#include <algorithm>
#include <cmath>

namespace CorvUi
{
namespace
{
Texture* FindMapTexture(const Window& window, const std::string& name)
{
    ResourceFactory* const factory = window.GetCreationInfo().factory;
    return factory != nullptr && !name.empty() ? factory->GetTexture(name) : nullptr;
}

// Segments of the circular map's fan.
constexpr int32_t kMapFanSegments = 64;
} // namespace

MapDisplay::MapDisplay(const MapDisplayDef& def, const WindowCreationInfo& info) : Window(def, info)
{
    if (IsRefused())
        return;
    m_circular = StrIEquals(def.shape.c_str(), "circle");
    m_iconScale = FiniteOrZero(def.iconScale.value);
    m_pinTexture = def.pinTexture;
    if (def.texCoords)
    {
        m_texX = static_cast<float>(def.texCoords->x.value);
        m_texY = static_cast<float>(def.texCoords->y.value);
    }
    Window* const part =
        BuildTemplatePart(*this, def.loadingAnim, GetName() + "LoadingAnimation", {AnimatedImageDef::kTag});
    if (part != nullptr && part->GetTypeId() == WindowType::kAnimatedImage)
    {
        m_loading = static_cast<AnimatedImage*>(part);
        m_loading->StartAnimation(AnimatedImage::Playback::kLoop);
        PlacePart(*this, *m_loading, 0.0f, 0.0f, GetWidth(), GetHeight());
    }
    ShowLoadingAnimation();
}

AnimatedImage* MapDisplay::GetLoadingAnimation() const
{
    return IsChildOf(*this, m_loading) ? m_loading : nullptr;
}

void MapDisplay::SetTexture(std::string_view name)
{
    m_texture.assign(name);
    ShowLoadingAnimation();
}

bool MapDisplay::IsTextureLoaded() const
{
    Texture* const texture = FindMapTexture(*this, m_texture);
    return texture != nullptr && texture->GetWidth() > 0 && texture->GetHeight() > 0;
}

void MapDisplay::AddIcon(int32_t iconId, float x, float y)
{
    m_icons.push_back(Icon{iconId, FiniteOrZero(x), FiniteOrZero(y)});
}

void MapDisplay::AddPin(float x, float y)
{
    m_pins.push_back(Pin{FiniteOrZero(x), FiniteOrZero(y)});
}

void MapDisplay::MapToScreen(float mapX, float mapY, float& screenX, float& screenY) const
{
    screenX = GetScreenX() + (mapX - m_texX) * GetScale();
    screenY = GetScreenY() + (mapY - m_texY) * GetScale();
}

bool MapDisplay::IsMapPointShown(float mapX, float mapY) const
{
    float x = 0.0f;
    float y = 0.0f;
    MapToScreen(mapX, mapY, x, y);
    const UiRect rect = GetScreenRect();
    if (!rect.Contains(x, y))
        return false;
    if (!m_circular)
        return true;
    const float dx = x - (rect.left + rect.right) * 0.5f;
    const float dy = y - (rect.top + rect.bottom) * 0.5f;
    const float radius = std::min(rect.Width(), rect.Height()) * 0.5f;
    return dx * dx + dy * dy <= radius * radius;
}

bool MapDisplay::GetIconRect(const Icon& icon, UiRect& rect) const
{
    ResourceFactory* const factory = GetCreationInfo().factory;
    const MapIconData* data = factory != nullptr ? factory->GetMapIconData(icon.id) : nullptr;
    if (data == nullptr || !IsMapPointShown(icon.x, icon.y))
        return false;
    const float size = m_iconScale * GetScale();
    float x = 0.0f;
    float y = 0.0f;
    MapToScreen(icon.x, icon.y, x, y);
    const float left = x - static_cast<float>(data->pointX) * size;
    const float top = y - static_cast<float>(data->pointY) * size;
    rect = UiRect{left, top, left + static_cast<float>(data->sizeX) * size,
                  top + static_cast<float>(data->sizeY) * size};
    return rect.Width() > 0.0f && rect.Height() > 0.0f;
}

bool MapDisplay::GetPinRect(const Pin& pin, UiRect& rect) const
{
    Texture* const texture = FindMapTexture(*this, m_pinTexture);
    if (texture == nullptr || !IsMapPointShown(pin.x, pin.y))
        return false;
    const float size = m_iconScale * GetScale();
    const float width = static_cast<float>(texture->GetWidth()) * size;
    const float height = static_cast<float>(texture->GetHeight()) * size;
    float x = 0.0f;
    float y = 0.0f;
    MapToScreen(pin.x, pin.y, x, y);
    rect = UiRect{x - width * 0.5f, y - height, x + width * 0.5f, y};
    return width > 0.0f && height > 0.0f;
}

void MapDisplay::Update(float elapsedSeconds)
{
    // A texture that arrives later (its file read, or a runtime texture set) ends the loading.
    ShowLoadingAnimation();
    Window::Update(elapsedSeconds);
}

void MapDisplay::TextureChanged(std::string_view textureName)
{
    if (textureName == m_texture)
        ShowLoadingAnimation();
}

void MapDisplay::OnLayoutResolved()
{
    if (AnimatedImage* const loading = GetLoadingAnimation())
        PlacePart(*this, *loading, 0.0f, 0.0f, GetWidth(), GetHeight());
}

void MapDisplay::ShowLoadingAnimation()
{
    AnimatedImage* const loading = GetLoadingAnimation();
    if (loading == nullptr)
        return;
    const bool show = !IsTextureLoaded();
    if (loading->IsShowing() != show)
        loading->SetShowing(show);
}

void MapDisplay::Draw(DrawList& list)
{
    const UiRect rect = GetScreenRect();
    const float scale = GetScale();
    if (Texture* const map = FindMapTexture(*this, m_texture); map != nullptr && scale > 0.0f)
    {
        if (m_circular)
        {
            const float radius = std::min(rect.Width(), rect.Height()) * 0.5f;
            const float centerX = (rect.left + rect.right) * 0.5f;
            const float centerY = (rect.top + rect.bottom) * 0.5f;
            // The texels under the circle's bounding square.
            const float texCenterX = m_texX + (centerX - rect.left) / scale;
            const float texCenterY = m_texY + (centerY - rect.top) / scale;
            const float texRadius = radius / scale;
            const UiRect source{texCenterX - texRadius, texCenterY - texRadius, texCenterX + texRadius,
                                texCenterY + texRadius};
            list.AddCircleFan(DrawList::SourceOf(*map), centerX, centerY, radius, 0.0f, 360.0f,
                              kMapFanSegments, source, UiColor());
        }
        else
        {
            const UiRect source{m_texX, m_texY, m_texX + GetWidth(), m_texY + GetHeight()};
            list.AddImage(*map, rect, source, UiColor());
        }
    }
    for (const Icon& icon : m_icons)
    {
        UiRect dest;
        if (!GetIconRect(icon, dest))
            continue;
        ResourceFactory* const factory = GetCreationInfo().factory;
        const MapIconData* const data = factory->GetMapIconData(icon.id);
        Texture* const texture = FindMapTexture(*this, data->textureName);
        if (texture == nullptr)
            continue;
        const auto x = static_cast<float>(data->textureX);
        const auto y = static_cast<float>(data->textureY);
        const UiRect source{x, y, x + static_cast<float>(data->sizeX), y + static_cast<float>(data->sizeY)};
        list.AddImage(*texture, dest, source, UiColor{data->red, data->green, data->blue, data->alpha});
    }
    if (Texture* const pin = FindMapTexture(*this, m_pinTexture))
    {
        for (const Pin& entry : m_pins)
        {
            UiRect dest;
            if (GetPinRect(entry, dest))
                list.AddImage(*pin, dest, UiColor());
        }
    }
}
} // namespace CorvUi
