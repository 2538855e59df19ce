// The button items of a generic gump: reply and page buttons (with or without tile art inside),
// check boxes and radio buttons, each a button window with its normal and pressed gump art.
#pragma once

#include "game_ui/gumps/GGumpItemPictures.h"

namespace qm_gumps
{
struct GumpButtonArt
{
    uint32_t normalGumpId = 0;
    uint32_t pressedGumpId = 0;
    bool toggle = false;
    bool pressed = false;
    bool honoursHvHandleInput = false;
};

class GGumpItemButtonBase : public GGumpItemImage
{
public:
    static constexpr const char* kTemplate = "GenericGumpButtonTemplate";

    using GGumpItemImage::GGumpItemImage;

protected:
    // The button window, or null when either art is missing.
    CorvUi::Window* BuildButton(const GumpButtonArt& art);
};

class GGumpItemButton final : public GGumpItemButtonBase
{
public:
    // Gumps whose reply buttons other than 0 leave them open.
    static bool StaysOpenOnReply(uint32_t gumpId) { return gumpId == 9232 || gumpId == 9266; }

    GGumpItemButton(GenericGump& gump, int32_t x, int32_t y, uint32_t normalGumpId, uint32_t pressedGumpId,
                    int32_t type, int32_t pageId, int32_t buttonId);
    GGumpItemKind GetKind() const override { return GGumpItemKind::kButton; }
    void OnClicked() override;
    bool IsReplyButton() const { return m_type != 0; }
    int32_t GetPageId() const { return m_pageId; }
    int32_t GetButtonId() const { return m_buttonId; }

private:
    int32_t m_type = 0;
    int32_t m_pageId = 0;
    int32_t m_buttonId = 0;
};

// A check box or radio: a toggle button whose switch id goes into the reply while it is pressed.
class GGumpItemSwitch : public GGumpItemButtonBase
{
public:
    GGumpItemSwitch(GenericGump& gump, int32_t x, int32_t y, uint32_t offGumpId, uint32_t onGumpId,
                    int32_t state, int32_t switchId);
    void GatherReply(GumpReply& reply) const override;
    int32_t GetSwitchId() const { return m_switchId; }

private:
    int32_t m_switchId = 0;
};

class GGumpItemCheckBox final : public GGumpItemSwitch
{
public:
    using GGumpItemSwitch::GGumpItemSwitch;
    GGumpItemKind GetKind() const override { return GGumpItemKind::kCheckBox; }
};

class GGumpItemRadioButton final : public GGumpItemSwitch
{
public:
    using GGumpItemSwitch::GGumpItemSwitch;
    GGumpItemKind GetKind() const override { return GGumpItemKind::kRadioButton; }
    // Releases the other pressed radio buttons among its siblings.
    void OnClicked() override;
};

// A button with a tile's legacy art inside it, scaled down to fit.
class GGumpItemButtonTileArt final : public GGumpItemButtonBase
{
public:
    GGumpItemButtonTileArt(GenericGump& gump, int32_t x, int32_t y, uint32_t normalGumpId,
                           uint32_t pressedGumpId, int32_t type, int32_t pageId, int32_t buttonId,
                           uint32_t tileId, uint32_t hue, int32_t tileX, int32_t tileY);
    GGumpItemKind GetKind() const override { return GGumpItemKind::kButtonTileArt; }
    void OnClicked() override;
    std::string GetImageName() const { return GetWindowName() + "Image"; }

private:
    int32_t m_type = 0;
    int32_t m_pageId = 0;
    int32_t m_buttonId = 0;
};
} // namespace qm_gumps
