// Gives the hotbar the input layer's key binding texts and parser and the gump dialogs' request
// for the next hotbar action.
#include "app/shell/AppHotbarServices.h"

#include "app/input/KeyBindingText.h"
#include "app/shell/KeyBindingCopy.h"
#include "game_ui/hotbar/HotbarNeighbours.h"
#include "game_ui/scenes/UIActions.h"

namespace
{
class AppHotbarNeighbours final : public qm_hotbar::IHotbarNeighbours
{
public:
    std::u16string GetBindingText(const qm_hotbar::HotbarKeyBinding& binding) override
    {
        return KeyBindingTextOf(binding);
    }
    std::u16string GetBindingShortText(const qm_hotbar::HotbarKeyBinding& binding) override
    {
        return input::KeyBindingToShortText(CopyKeyBinding<KeyBinding>(binding));
    }
    qm_hotbar::HotbarKeyBinding ParseBindingText(std::string_view text) override
    {
        return ParseKeyBindingTextAs<qm_hotbar::HotbarKeyBinding>(text);
    }
    bool IsActionRequestPending() override
    {
        const qm_scenes::UIActions* requests = qm_scenes::GetUIActions();
        return requests != nullptr && requests->IsRequestPending();
    }
    void SendActionRequest(uint32_t actionType, uint32_t actionValue) override
    {
        if (qm_scenes::UIActions* requests = qm_scenes::GetUIActions())
            requests->SendRequest(static_cast<uint16_t>(actionType), actionValue);
    }
};

AppHotbarNeighbours s_hotbarNeighbours;
} // namespace

void InstallAppHotbarServices()
{
    ServiceSlot<qm_hotbar::IHotbarNeighbours>::Install(&s_hotbarNeighbours);
}

void RemoveAppHotbarServices()
{
    ServiceSlot<qm_hotbar::IHotbarNeighbours>::Remove(&s_hotbarNeighbours);
}
