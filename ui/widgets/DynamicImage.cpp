// The dynamic image: its texture, slice or area, scale and drawing.
#include "ui/widgets/DynamicImage.h"

#include "core/text/HashString.h"
#include "ui/core/UiRect.h"
#include "ui/definitions/ImageDefs.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/render/Texture.h"
#include "ui/render/UiDrawList.h"

namespace CorvUi
{
DynamicImage::DynamicImage(const DynamicImageDef& def, const WindowCreationInfo& info) : Window(def, info)
{
    m_texture = def.texture;
    m_slice = def.slice;
    if (def.texCoords)
    {
        m_x = static_cast<float>(def.texCoords->x.value);
        m_y = static_cast<float>(def.texCoords->y.value);
    }
    if (def.texDims)
    {
        m_hasDims = true;
        m_width = static_cast<float>(def.texDims->x.value);
        m_height = static_cast<float>(def.texDims->y.value);
    }
    m_textureScale = def.textureScale.value > 0.0f ? def.textureScale.value : 1.0f;
    m_filtering = def.filtering.value;
    m_mirrored = def.mirrorTexCoords.value;
    m_oneToOne = def.oneToOnePixels.value;
    m_scaleAnchor = def.scaleAnchor;
}

void DynamicImage::SetTexture(std::string_view name, float x, float y)
{
    m_texture.assign(name);
    m_slice.clear();
    m_x = x;
    m_y = y;
}

void DynamicImage::SetTextureDimensions(float width, float height)
{
    m_hasDims = true;
    m_width = width;
    m_height = height;
}

bool DynamicImage::SetTextureScale(float scale)
{
    if (!(scale > 0.0f))
        return false;
    m_textureScale = scale;
    return true;
}

float DynamicImage::GetTextureWidth() const
{
    return m_hasDims ? m_width : GetWidth() / m_textureScale;
}

float DynamicImage::GetTextureHeight() const
{
    return m_hasDims ? m_height : GetHeight() / m_textureScale;
}

void DynamicImage::Draw(DrawList& list)
{
    ResourceFactory* factory = GetCreationInfo().factory;
    if (m_texture.empty() || factory == nullptr)
        return;
    Texture* texture = factory->GetTexture(m_texture);
    if (texture == nullptr)
        return;
    const DrawState saved = list.GetState();
    DrawState state = saved;
    state.filtering = m_filtering ? TextureFiltering::kLinear : TextureFiltering::kNearest;
    state.mirrored = m_mirrored;
    list.SetState(state);

    UiRect dest = GetScreenRect();
    const float width = GetTextureWidth();
    const float height = GetTextureHeight();
    if (m_oneToOne)
    {
        dest.right = dest.left + width * m_textureScale;
        dest.bottom = dest.top + height * m_textureScale;
    }
    const UiColor white;
    if (m_slice.empty() || !list.AddSlice(*texture, HashString(m_slice.c_str()), dest, white))
        list.AddImage(*texture, dest, UiRect{m_x, m_y, m_x + width, m_y + height}, white);
    list.SetState(saved);
}
} // namespace CorvUi
