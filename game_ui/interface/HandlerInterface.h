// The game interface's side of the message handlers' services: the windows the handlers open and
// close by object (paperdolls, overhead names, tracking arrows, health bars, numbered windows),
// chat lines, the UI's screen metrics and its event queue, and the objects' item-properties names.
#pragma once

#include "game/handlers/HandlerServices.h"

namespace qm_interface
{
class InterfaceHandlerServices final : public IHandlerInterface
{
public:
    void ClosePaperdollWindow(uint32_t serial) override;
    // The health bar's disabling and the overhead name's removal of the user actions.
    void NotifyHealthBarMobileGone(uint32_t serial) override;
    void CloseOverheadTextWindow(uint32_t serial) override;
    // The party's members classified again in the target list (health bars follow).
    void RefreshPartyHealthBars() override;
    void ShowTrackingPointer(uint32_t trackedId) override;
    void RemoveTrackingPointer(uint32_t trackedId) override;
    void AddChatText(const std::u16string& name, int32_t sourceId, int32_t channel, uint32_t colour,
                     bool alwaysShow, const std::u16string& text, uint32_t textId) override;
    void AddChatTextFromTid(uint32_t textId, int32_t channel) override;
    void GetScreenMetrics(float& width, float& height, float& scale) override;
    void QueueInterfaceEvent(uint32_t eventId) override;
    bool FindNumberedWindow(const char* templateName, int32_t number) override;
    bool CreateNumberedWindow(const char* templateName, int32_t number) override;
    void DestroyNumberedWindow(const char* templateName, int32_t number) override;
    void ShowNumberedWindow(const char* templateName, int32_t number) override;
    void OpenPaperdollWindow(uint32_t serial, const std::string& title, uint8_t flags) override;
    void DestroyWindowByName(const std::string& name) override;
    // The item-properties manager's name of the object.
    bool FindItemPropertiesName(uint64_t id, std::u16string& name) override;
    bool IsAllowedWebLink(const std::string& url) override;
};

constexpr const char* kTrackingPointerTemplate = "TrackingPointer";
constexpr const char* kOverheadTextTemplate = "OverheadTextWindow";
constexpr const char* kMobileHealthBarTemplate = "MobileHealthBar";
constexpr uint32_t kEventUpdateTrackingPointer = 0x30016;
constexpr uint32_t kEventDisableHealthBarWindow = 0x30010;

// The one instance the shell installs.
InterfaceHandlerServices& GetInterfaceHandlerServices();
} // namespace qm_interface
