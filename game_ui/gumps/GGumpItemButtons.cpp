// Button items: the button window with its two states of gump art, what checked boxes and
// radios add to the reply, and what a click does to the gump.
#include "game_ui/gumps/GGumpItemButtons.h"

#include "game/handlers/GumpReplies.h"
#include "game_ui/gumps/GenericGump.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/WindowTypes.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/DynamicImage.h"

namespace qm_gumps
{
namespace
{
CorvUi::Button* FindButton(const GGumpItem& item)
{
    CorvUi::Window* window = item.GetWindow();
    return window != nullptr && window->GetTypeId() == CorvUi::WindowType::kButton
               ? static_cast<CorvUi::Button*>(window)
               : nullptr;
}

// A reply button replies and closes the gump (which deletes the item: nothing of it is read
// afterwards); a page button turns to its page.
void ClickReplyOrPage(GenericGump& gump, bool reply, int32_t pageId, int32_t buttonId, bool mayStayOpen)
{
    if (reply)
    {
        gump.SendReply(static_cast<uint32_t>(buttonId));
        const bool stays =
            mayStayOpen && buttonId != 0 && GGumpItemButton::StaysOpenOnReply(gump.GetGumpId());
        if (!stays)
        {
            gump.Close();
        }
    }
    else if (pageId != 0)
    {
        gump.SetPage(pageId);
    }
}
} // namespace

CorvUi::Window* GGumpItemButtonBase::BuildButton(const GumpButtonArt& art)
{
    LoadedGumpArt normal;
    LoadedGumpArt pressed;
    GumpImageRequest normalLook;
    normalLook.artId = art.normalGumpId;
    GumpImageRequest pressedLook;
    pressedLook.artId = art.pressedGumpId;
    if (!LoadImageArt(normalLook, normal) || !LoadImageArt(pressedLook, pressed))
    {
        return nullptr;
    }
    SetSize(pressed.width, pressed.height);
    const auto x = static_cast<float>(GetX());
    const auto y = static_cast<float>(GetY());
    CorvUi::Window* window =
        CreateItemWindow(GetWindowName(), kTemplate, CorvUi::WindowType::kButton, x, y, true);
    if (window == nullptr)
    {
        return nullptr;
    }
    auto& button = static_cast<CorvUi::Button&>(*window);
    if (art.honoursHvHandleInput && GetGump().GetParseState().hvHandleInput)
    {
        button.SetLayer(1);
    }
    button.SetStayDown(art.toggle);
    button.SetDimensions(static_cast<float>(pressed.width), static_cast<float>(pressed.height));
    button.SetTexture(CorvUi::Button::kNormal, normal.texture);
    button.SetTexture(CorvUi::Button::kPressed, pressed.texture);
    button.SetPopable(false);
    button.SetPressed(art.pressed);
    GrowGumpToWindow(button, x, y);
    return window;
}

GGumpItemButton::GGumpItemButton(GenericGump& gump, int32_t x, int32_t y, uint32_t normalGumpId,
                                 uint32_t pressedGumpId, int32_t type, int32_t pageId, int32_t buttonId)
    : GGumpItemButtonBase(gump, x, y), m_type(type), m_pageId(pageId), m_buttonId(buttonId)
{
    BuildButton({normalGumpId, pressedGumpId, false, false, true});
}

void GGumpItemButton::OnClicked()
{
    ClickReplyOrPage(GetGump(), m_type != 0, m_pageId, m_buttonId, true);
}

GGumpItemSwitch::GGumpItemSwitch(GenericGump& gump, int32_t x, int32_t y, uint32_t offGumpId,
                                 uint32_t onGumpId, int32_t state, int32_t switchId)
    : GGumpItemButtonBase(gump, x, y), m_switchId(switchId)
{
    BuildButton({offGumpId, onGumpId, true, state != 0, false});
}

void GGumpItemSwitch::GatherReply(GumpReply& reply) const
{
    if (const CorvUi::Button* button = FindButton(*this); button != nullptr && button->IsPressed())
    {
        reply.switchIds.push_back(static_cast<uint32_t>(m_switchId));
    }
    GGumpItem::GatherReply(reply);
}

void GGumpItemRadioButton::OnClicked()
{
    const auto& siblings = GetParent() != nullptr ? GetParent()->GetChildren() : GetGump().GetItems();
    for (const std::unique_ptr<GGumpItem>& sibling : siblings)
    {
        if (sibling.get() == this || sibling->GetKind() != GGumpItemKind::kRadioButton)
        {
            continue;
        }
        if (CorvUi::Button* button = FindButton(*sibling); button != nullptr && button->IsPressed())
        {
            button->SetPressed(false);
        }
    }
}

GGumpItemButtonTileArt::GGumpItemButtonTileArt(GenericGump& gump, int32_t x, int32_t y, uint32_t normalGumpId,
                                               uint32_t pressedGumpId, int32_t type, int32_t pageId,
                                               int32_t buttonId, uint32_t tileId, uint32_t hue, int32_t tileX,
                                               int32_t tileY)
    : GGumpItemButtonBase(gump, x, y), m_type(type), m_pageId(pageId), m_buttonId(buttonId)
{
    const CorvUi::Window* button = BuildButton({normalGumpId, pressedGumpId, false, false, false});
    // Without its button the tile art has nothing to sit in.
    if (button == nullptr)
    {
        return;
    }
    GumpImageRequest look = TileArtRequest(tileId, hue, true);
    look.setId = false;
    LoadedGumpArt art;
    if (!LoadImageArt(look, art))
    {
        return;
    }
    const float buttonWidth = button->GetWidth();
    const float buttonHeight = button->GetHeight();
    auto width = static_cast<float>(art.width);
    auto height = static_cast<float>(art.height);
    auto left = static_cast<float>(tileX);
    auto top = static_cast<float>(tileY);
    if (width > buttonWidth && width > 0.0f)
    {
        const float ratio = buttonWidth / width;
        width *= ratio;
        height *= ratio;
        left *= ratio;
    }
    if (height > buttonHeight && height > 0.0f)
    {
        const float ratio = buttonHeight / height;
        width *= ratio;
        height *= ratio;
        top *= ratio;
    }
    look.width = static_cast<int32_t>(width);
    look.height = static_cast<int32_t>(height);
    if (CorvUi::Window* image = PlaceImage(GetImageName(), look, art, left, top, GetWindowName()))
    {
        image->SetHandleInput(false);
    }
}

void GGumpItemButtonTileArt::OnClicked()
{
    ClickReplyOrPage(GetGump(), m_type != 0, m_pageId, m_buttonId, false);
}
} // namespace qm_gumps
