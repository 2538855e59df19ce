// The animated image's frames and playback, the circle image's sector and the rendered image's target.
#include "ui/widgets/ImageWidgets.h"

#include "core/text/HashString.h"
#include "ui/core/UiRect.h"
#include "ui/definitions/ImageDefs.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/render/Texture.h"
#include "ui/render/UiDrawList.h"

#include <algorithm>

namespace CorvUi
{
namespace
{
Texture* FindImageTexture(const Window& window, const std::string& name)
{
    ResourceFactory* factory = window.GetCreationInfo().factory;
    return factory && !name.empty() ? factory->GetTexture(name) : nullptr;
}

DrawState ImageState(const DrawState& base, bool filtering, bool mirrored)
{
    DrawState state = base;
    state.filtering = filtering ? TextureFiltering::kLinear : TextureFiltering::kNearest;
    state.mirrored = mirrored;
    return state;
}
} // namespace

AnimatedImage::AnimatedImage(const AnimatedImageDef& def, const WindowCreationInfo& info) : Window(def, info)
{
    m_texture = def.texture;
    if (def.animFrames)
    {
        for (const auto& frame : def.animFrames->frames)
        {
            if (frame)
                m_frames.push_back(Frame{frame->id.value, static_cast<float>(frame->x.value),
                                         static_cast<float>(frame->y.value)});
        }
    }
    // A rate of 0 or below would never step; such an animation stays on its first frame.
    m_frameTime = def.fps.value > 0.0f ? 1.0f / def.fps.value : 0.0f;
    m_textureScale = def.textureScale.value > 0.0f ? def.textureScale.value : 1.0f;
    if (def.texDims)
    {
        m_width = static_cast<float>(def.texDims->x.value);
        m_height = static_cast<float>(def.texDims->y.value);
    }
    else
    {
        m_width = GetWidth() / m_textureScale;
        m_height = GetHeight() / m_textureScale;
    }
    m_filtering = def.filtering.value;
    m_mirrored = def.mirrorTexCoords.value;
}

void AnimatedImage::StartAnimation(Playback playback)
{
    m_playback = playback;
    m_playing = true;
    m_frame = 0;
    m_direction = 1;
    m_elapsed = 0.0f;
}

void AnimatedImage::Step()
{
    const size_t count = m_frames.size();
    if (count < 2)
        return;
    switch (m_playback)
    {
    case Playback::kOnce:
        if (m_frame + 1 < count)
            ++m_frame;
        else
            m_playing = false;
        break;
    case Playback::kLoop:
        m_frame = (m_frame + 1) % count;
        break;
    case Playback::kPingPong:
        if ((m_direction > 0 && m_frame + 1 >= count) || (m_direction < 0 && m_frame == 0))
            m_direction = -m_direction;
        m_frame = m_direction > 0 ? m_frame + 1 : m_frame - 1;
        break;
    }
}

void AnimatedImage::Update(float elapsedSeconds)
{
    Window::Update(elapsedSeconds);
    if (!m_playing || m_frameTime <= 0.0f || !(elapsedSeconds > 0.0f))
        return;
    m_elapsed += elapsedSeconds;
    while (m_playing && m_elapsed >= m_frameTime)
    {
        m_elapsed -= m_frameTime;
        Step();
    }
}

void AnimatedImage::Draw(DrawList& list)
{
    Texture* texture = FindImageTexture(*this, m_texture);
    if (texture == nullptr || m_frames.empty())
        return;
    const DrawState saved = list.GetState();
    list.SetState(ImageState(saved, m_filtering, m_mirrored));
    const Frame& frame = m_frames[std::min(m_frame, m_frames.size() - 1)];
    list.AddImage(*texture, GetScreenRect(), UiRect{frame.x, frame.y, frame.x + m_width, frame.y + m_height},
                  UiColor());
    list.SetState(saved);
}

CircleImage::CircleImage(const CircleImageDef& def, const WindowCreationInfo& info) : Window(def, info)
{
    m_texture = def.texture;
    m_slice = def.slice;
    if (def.texCoords)
    {
        m_hasCoords = true;
        m_x = static_cast<float>(def.texCoords->x.value);
        m_y = static_cast<float>(def.texCoords->y.value);
    }
    m_segments = std::max(1, def.numsegments.value);
    m_startAngle = def.startangle.value;
    m_fillAngle = def.fillangle.value;
    m_textureScale = def.textureScale.value > 0.0f ? def.textureScale.value : 1.0f;
    m_filtering = def.filtering.value;
    m_mirrored = def.mirrorTexCoords.value;
}

void CircleImage::SetFillParams(float startAngle, float fillAngle)
{
    m_startAngle = startAngle;
    m_fillAngle = fillAngle;
}

void CircleImage::Draw(DrawList& list)
{
    Texture* texture = FindImageTexture(*this, m_texture);
    if (texture == nullptr)
        return;
    UiRect source{m_x, m_y, m_x + GetWidth() / m_textureScale, m_y + GetHeight() / m_textureScale};
    if (!m_slice.empty())
    {
        if (const Texture::Slice* slice = texture->FindSlice(HashString(m_slice.c_str())))
        {
            source = UiRect{static_cast<float>(slice->left), static_cast<float>(slice->top),
                            static_cast<float>(slice->left + slice->width),
                            static_cast<float>(slice->top + slice->height)};
        }
    }
    const UiRect rect = GetScreenRect();
    const DrawState saved = list.GetState();
    list.SetState(ImageState(saved, m_filtering, m_mirrored));
    list.AddCircleFan(DrawList::SourceOf(*texture), (rect.left + rect.right) * 0.5f,
                      (rect.top + rect.bottom) * 0.5f, std::min(rect.Width(), rect.Height()) * 0.5f,
                      m_startAngle, m_fillAngle, m_segments, source, UiColor());
    list.SetState(saved);
}

RenderedImage::RenderedImage(const RenderedImageDef& def, const WindowCreationInfo& info) : Window(def, info)
{
    m_manual = def.updatemode == "manual";
    if (def.backgroundColor)
    {
        // Percentages: a component left out (255) gives 2.55.
        m_background = UiColor{static_cast<float>(def.backgroundColor->r.value) * 0.01f,
                               static_cast<float>(def.backgroundColor->g.value) * 0.01f,
                               static_cast<float>(def.backgroundColor->b.value) * 0.01f, 1.0f};
    }
    if (def.textureResolution)
    {
        m_resolutionWidth = def.textureResolution->x.value;
        m_resolutionHeight = def.textureResolution->y.value;
    }
}

void RenderedImage::Draw(DrawList& list)
{
    // Until a scene renders into it, the image shows its cleared target.
    UiColor shown = m_background;
    shown.r = std::clamp(shown.r, 0.0f, 1.0f);
    shown.g = std::clamp(shown.g, 0.0f, 1.0f);
    shown.b = std::clamp(shown.b, 0.0f, 1.0f);
    list.AddColoredRect(GetScreenRect(), shown);
}
} // namespace CorvUi
