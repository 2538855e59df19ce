// The push button: its pictures and label per state, its mouse handling and its toggle state.
#include "ui/widgets/Button.h"

#include "core/text/HashString.h"
#include "ui/core/UiRect.h"
#include "ui/definitions/ButtonDef.h"
#include "ui/definitions/ImageDefs.h"
#include "ui/definitions/ResizeImageDefs.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/definitions/TextDefs.h"
#include "ui/definitions/UiLogSink.h"
#include "ui/render/Texture.h"
#include "ui/render/UiDrawList.h"
#include "ui/text/FontSource.h"
#include "ui/text/Label.h"
#include "ui/widgets/ImageWidgets.h"
#include "ui/widgets/WidgetParts.h"

namespace CorvUi
{
namespace
{
// The definition stores its per-state sets in another order than the button numbers its states.
constexpr ButtonDefState kDefStateOf[Button::kStateCount] = {
    ButtonDefState::kNormal,        ButtonDefState::kPressed,        ButtonDefState::kDisabled,
    ButtonDefState::kNormalHighlit, ButtonDefState::kPressedHighlit, ButtonDefState::kDisabledPressed};

bool IsHighlitState(int32_t state)
{
    return state == Button::kNormalHighlit || state == Button::kPressedHighlit;
}

Button::Picture PictureOf(const std::string& roleTexture, const TexturePointDef* point,
                          const TextureSliceIDDef* slice)
{
    Button::Picture picture;
    picture.texture = roleTexture;
    if (point)
    {
        if (!point->texture.empty())
        {
            picture.texture = point->texture;
            picture.ownTexture = true;
        }
        picture.hasCoords = true;
        picture.x = point->x.value;
        picture.y = point->y.value;
    }
    if (slice && !slice->id.empty())
        picture.slice = slice->id;
    return picture;
}

UiColor ColorOf(const ColorDef& color)
{
    return {static_cast<float>(color.r.value) / 255.0f, static_cast<float>(color.g.value) / 255.0f,
            static_cast<float>(color.b.value) / 255.0f, 1.0f};
}

// The fallback of a state without a picture of its own.
Button::State FallbackOf(Button::State state)
{
    switch (state)
    {
    case Button::kNormalHighlit:
        return Button::kNormal;
    case Button::kPressedHighlit:
        return Button::kPressed;
    case Button::kDisabledPressed:
        return Button::kDisabled;
    default:
        return Button::kNormal;
    }
}

// The first state along the fallbacks that has something of its own.
template <class HasOwn> Button::State ResolveButtonState(Button::State state, HasOwn hasOwn)
{
    // Three steps reach Normal from any state.
    for (int step = 0; step < 3 && state != Button::kNormal; ++step)
    {
        if (hasOwn(state))
            return state;
        state = FallbackOf(state);
    }
    return state;
}

Button::State ResolveState(const std::array<Button::Picture, Button::kStateCount>& pictures,
                           Button::State state)
{
    return ResolveButtonState(state, [&pictures](Button::State at) { return pictures[at].Defined(); });
}
} // namespace

Button::Button(const ButtonDef& def, const WindowCreationInfo& info) : Window(def, info)
{
    m_mirrored = def.mirrorTexCoords.value;
    m_textureScale = def.texturescale.value > 0.0f ? def.texturescale.value : 1.0f;
    m_drawChildrenFirst = def.drawchildrenfirst.value;
    m_highlightOverBackground = def.drawHighlightOverBackground.value;
    m_warnOnCrop = def.warnOnTextCropped.value;
    for (int32_t state = 0; state < kStateCount; ++state)
    {
        const auto slot = static_cast<size_t>(kDefStateOf[state]);
        const bool highlit = IsHighlitState(state);
        m_background[state] = PictureOf(highlit ? def.highlighttexture : def.backgroundtexture,
                                        def.texCoords[slot].get(), def.texSlices[slot].get());
        m_overlay[state] = PictureOf(highlit ? def.overlayhighlighttexture : def.overlaytexture,
                                     def.overlayTexCoords[slot].get(), def.overlayTexSlices[slot].get());
        if (def.textColors[slot])
        {
            m_textColors[state] = ColorOf(*def.textColors[slot]);
            m_hasTextColor[state] = true;
        }
    }
    if (def.overlayOffset)
    {
        m_hasOverlayOffset = true;
        m_overlayOffsetX = static_cast<float>(def.overlayOffset->x.value);
        m_overlayOffsetY = static_cast<float>(def.overlayOffset->y.value);
    }
    if (def.overlaySize)
    {
        m_hasOverlaySize = true;
        m_overlayWidth = static_cast<float>(def.overlaySize->x.value);
        m_overlayHeight = static_cast<float>(def.overlaySize->y.value);
    }
    // Built before the label, so that the text draws over them.
    BuildStateImages(def, false);
    BuildStateImages(def, true);
    BuildLabel(def);
    RefreshState();
}

Button::~Button() = default;

void Button::BuildStateImages(const ButtonDef& def, bool animated)
{
    const PerButtonState<WindowDefDef>& names = animated ? def.animatedImages : def.resizeImages;
    StateImages& images = animated ? m_animatedImages : m_resizeImages;
    const char* const role = animated ? "AnimatedImage" : "ResizeImage";
    for (int32_t state = 0; state < kStateCount; ++state)
    {
        const auto slot = static_cast<size_t>(kDefStateOf[state]);
        if (!names[slot] || names[slot]->def.empty())
            continue;
        const std::string& templateName = names[slot]->def;
        // States naming the same template share its child, so an animation runs on unbroken
        // while the mouse moves over the button.
        for (int32_t earlier = 0; earlier < state && images[state] == nullptr; ++earlier)
        {
            const auto earlierSlot = static_cast<size_t>(kDefStateOf[earlier]);
            if (names[earlierSlot] && names[earlierSlot]->def == templateName)
                images[state] = images[earlier];
        }
        if (images[state] != nullptr)
            continue;
        const std::string partName = GetName() + role + kButtonDefStateNames[slot];
        Window* const part = animated
                                 ? BuildTemplatePart(*this, templateName, partName, {AnimatedImageDef::kTag})
                                 : BuildTemplatePart(*this, templateName, partName,
                                                     {FullResizeImageDef::kTag, VerticalResizeImageDef::kTag,
                                                      HorizontalResizeImageDef::kTag});
        if (part == nullptr)
            continue;
        PlacePart(*this, *part, 0.0f, 0.0f, GetWidth(), GetHeight());
        part->SetShowing(false);
        images[state] = part;
    }
}

Window* Button::OwnImage(const StateImages& images, State state) const
{
    Window* const image = images[state];
    return IsChildOf(*this, image) ? image : nullptr;
}

Button::State Button::ImageStateFor(const StateImages& images, State state) const
{
    return ResolveButtonState(state, [this, &images](State at) { return OwnImage(images, at) != nullptr; });
}

Button::State Button::AnimatedImageStateFor(State state) const
{
    return ImageStateFor(m_animatedImages, state);
}

Button::State Button::ResizeImageStateFor(State state) const
{
    return ImageStateFor(m_resizeImages, state);
}

Window* Button::GetAnimatedImage(State state) const
{
    return OwnImage(m_animatedImages, state);
}

Window* Button::GetResizeImage(State state) const
{
    return OwnImage(m_resizeImages, state);
}

void Button::RefreshState()
{
    RefreshTextColor();
    RefreshStateImages(m_resizeImages, false);
    RefreshStateImages(m_animatedImages, true);
}

void Button::RefreshStateImages(const StateImages& images, bool animated)
{
    Window* const shown = OwnImage(images, ImageStateFor(images, GetState()));
    for (int32_t state = 0; state < kStateCount; ++state)
    {
        Window* const image = OwnImage(images, static_cast<State>(state));
        if (image == nullptr || image->IsShowing() == (image == shown))
            continue;
        image->SetShowing(image == shown);
        if (animated && image == shown)
            static_cast<AnimatedImage*>(image)->StartAnimation(AnimatedImage::Playback::kLoop);
    }
}

void Button::SetDimensions(float width, float height)
{
    Window::SetDimensions(width, height);
    for (const StateImages* images : {&m_resizeImages, &m_animatedImages})
    {
        for (int32_t state = 0; state < kStateCount; ++state)
        {
            if (Window* const image = OwnImage(*images, static_cast<State>(state)))
                PlacePart(*this, *image, 0.0f, 0.0f, GetWidth(), GetHeight());
        }
    }
}

void Button::BuildLabel(const ButtonDef& def)
{
    IFontSource* fonts = ServiceSlot<CorvUi::IFontSource>::GetInstalled();
    if (def.font.empty() || fonts == nullptr || fonts->FindFont(def.font) == nullptr)
        return;
    auto labelDef = std::make_shared<LabelDef>();
    labelDef->name = GetName() + "Text";
    labelDef->font = def.font;
    labelDef->size = def.size;
    labelDef->textalign = def.textalign.empty() ? std::string("center") : def.textalign;
    labelDef->color = def.textColors[static_cast<size_t>(ButtonDefState::kNormal)];
    labelDef->linespacing = def.linespacing;
    labelDef->autoresize = def.autoresize;
    labelDef->autoresizewidth = def.autoresizewidth;
    labelDef->textAutoFitMinScale = def.textAutoFitMinScale;
    // The button writes its own cut-off line.
    labelDef->warnOnTextCropped.Set(false);
    labelDef->handleinput.Set(false);

    WindowCreationInfo info = GetCreationInfo();
    info.parent = this;
    info.registerWindow = false;
    std::unique_ptr<Label> label = MakeWindow<Label>(*labelDef, info);
    if (!label)
        return;
    label->SetHandleInput(false);
    label->SetDimensions(GetWidth(), GetHeight());
    if (def.textOffset)
        label->SetOffsetFromParent(static_cast<float>(def.textOffset->x.value) * GetScale(),
                                   static_cast<float>(def.textOffset->y.value) * GetScale());
    m_labelDef = std::move(labelDef);
    m_label = static_cast<Label*>(AttachChild(std::move(label)));
    RefreshTextColor();
}

Button::State Button::GetState() const
{
    const bool pressed = m_pressed || m_held;
    if (m_disabled)
        return pressed ? kDisabledPressed : kDisabled;
    if (m_mouseOver)
        return pressed ? kPressedHighlit : kNormalHighlit;
    return pressed ? kPressed : kNormal;
}

Button::State Button::BackgroundStateFor(State state) const
{
    return ResolveState(m_background, state);
}

Button::State Button::OverlayStateFor(State state) const
{
    return ResolveState(m_overlay, state);
}

void Button::SetPressed(bool pressed)
{
    m_pressed = pressed;
    RefreshState();
}

void Button::SetDisabled(bool disabled)
{
    m_disabled = disabled;
    if (disabled)
        m_held = false;
    RefreshState();
}

bool Button::SetTexture(int32_t state, std::string_view name)
{
    if (state < 0 || state >= kStateCount)
        return false;
    m_background[state].texture.assign(name);
    m_background[state].ownTexture = !name.empty();
    return true;
}

void Button::SetText(std::u16string_view text)
{
    if (m_label == nullptr)
        return;
    m_label->SetText(text);
    WarnIfCropped();
}

std::u16string Button::GetText() const
{
    return m_label ? m_label->GetText() : std::u16string();
}

bool Button::SetTextColor(int32_t state, float r, float g, float b)
{
    if (state < 0 || state >= kStateCount)
        return false;
    m_textColors[state] = UiColor{r, g, b, 1.0f};
    m_hasTextColor[state] = true;
    RefreshTextColor();
    return true;
}

UiColor Button::GetTextColor(State state) const
{
    // A state without a colour of its own shows the normal colour.
    if (m_hasTextColor[state])
        return m_textColors[state];
    return m_hasTextColor[kNormal] ? m_textColors[kNormal] : UiColor();
}

void Button::RefreshTextColor()
{
    if (m_label == nullptr)
        return;
    const UiColor color = GetTextColor(GetState());
    m_label->SetTextColor(color.r, color.g, color.b, color.a);
}

void Button::WarnIfCropped()
{
    if (m_warnOnCrop && m_label != nullptr && m_label->IsTextCropped())
        WriteUiLog(LogSink(), kUiLogFilterError, "Text is cut off in Button %s.", GetName().c_str());
}

void Button::OnMouseOverChanged(bool over)
{
    m_mouseOver = over;
    RefreshState();
}

void Button::OnLeftPress(float screenX, float screenY)
{
    if (m_disabled)
        return;
    m_held = true;
    RefreshState();
    if (m_pressHandler != nullptr)
        m_pressHandler(*this, screenX, screenY);
}

void Button::OnCapturedDrag(float screenX, float screenY)
{
    if (m_held && !m_disabled && m_dragHandler != nullptr)
        m_dragHandler(*this, screenX, screenY);
}

void Button::OnLeftRelease(bool over)
{
    const bool wasHeld = m_held;
    m_held = false;
    // The toggle flips before the release handler runs, so the handler reads the new state.
    if (wasHeld && over && !m_disabled && m_stayDown)
        m_pressed = !m_pressed;
    RefreshState();
}

void Button::DrawPicture(DrawList& list, const Picture& picture, const UiRect& dest)
{
    ResourceFactory* factory = GetCreationInfo().factory;
    if (picture.texture.empty() || factory == nullptr)
        return;
    Texture* texture = factory->GetTexture(picture.texture);
    if (texture == nullptr)
        return;
    const UiColor white;
    if (!picture.slice.empty() && list.AddSlice(*texture, HashString(picture.slice.c_str()), dest, white))
        return;
    if (!picture.hasCoords)
    {
        list.AddImage(*texture, dest, white);
        return;
    }
    // The window's size in texels: pixels / (window scale x texture scale).
    const float texels = GetScale() * m_textureScale;
    const float width = texels > 0.0f ? (dest.right - dest.left) / texels : 0.0f;
    const float height = texels > 0.0f ? (dest.bottom - dest.top) / texels : 0.0f;
    const auto x = static_cast<float>(picture.x);
    const auto y = static_cast<float>(picture.y);
    list.AddImage(*texture, dest, UiRect{x, y, x + width, y + height}, white);
}

void Button::Draw(DrawList& list)
{
    const DrawState saved = list.GetState();
    DrawState state = saved;
    state.mirrored = m_mirrored;
    list.SetState(state);

    const UiRect rect = GetScreenRect();
    const State shown = GetState();
    const State background = BackgroundStateFor(shown);
    if (IsHighlitState(background) && m_highlightOverBackground)
        DrawPicture(list, m_background[BackgroundStateFor(FallbackOf(background))], rect);
    DrawPicture(list, m_background[background], rect);

    UiRect overlayRect = rect;
    if (m_hasOverlayOffset)
    {
        overlayRect.left += m_overlayOffsetX * GetScale();
        overlayRect.top += m_overlayOffsetY * GetScale();
    }
    if (m_hasOverlaySize)
    {
        overlayRect.right = overlayRect.left + m_overlayWidth * GetScale();
        overlayRect.bottom = overlayRect.top + m_overlayHeight * GetScale();
    }
    else
    {
        overlayRect.right = overlayRect.left + (rect.right - rect.left);
        overlayRect.bottom = overlayRect.top + (rect.bottom - rect.top);
    }
    const State overlay = OverlayStateFor(shown);
    if (IsHighlitState(overlay) && m_highlightOverBackground)
        DrawPicture(list, m_overlay[OverlayStateFor(FallbackOf(overlay))], overlayRect);
    DrawPicture(list, m_overlay[overlay], overlayRect);
    list.SetState(saved);
}
} // namespace CorvUi
