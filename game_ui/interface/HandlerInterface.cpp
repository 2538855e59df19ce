// The interface's side of the message handlers' services.
#include "game_ui/interface/HandlerInterface.h"

#include "game_ui/actions/HealthBars.h"
#include "game_ui/actions/Targeting.h"
#include "game_ui/interface/ChatText.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "game_ui/interface/NamedWindows.h"
#include "game_ui/interface/WebLinks.h"
#include "game_ui/items/QMItemPropertiesManager.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"

namespace qm_interface
{
namespace
{
// The numbered windows of the handlers carry a 32-bit serial as their number.
int32_t SerialNumber(uint32_t serial)
{
    return static_cast<int32_t>(serial);
}

void DestroyIfPresent(CorvUi::Window* window)
{
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    if (ui != nullptr && window != nullptr)
        ui->DestroyWindow(window, false);
}
} // namespace

void InterfaceHandlerServices::ClosePaperdollWindow(uint32_t serial)
{
    qm_interface::ClosePaperdollWindow(serial);
}

void InterfaceHandlerServices::NotifyHealthBarMobileGone(uint32_t serial)
{
    qm_actions::DisableHealthBar(serial);
}

void InterfaceHandlerServices::CloseOverheadTextWindow(uint32_t serial)
{
    qm_actions::DestroyOverheadName(serial);
}

void InterfaceHandlerServices::RefreshPartyHealthBars()
{
    qm_actions::GetTargeting().RefreshPartyTargets();
}

void InterfaceHandlerServices::ShowTrackingPointer(uint32_t trackedId)
{
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    if (ui == nullptr)
        return;
    const int32_t number = SerialNumber(trackedId);
    CorvUi::Window* arrow = qm_interface::FindNumberedWindow(number, kTrackingPointerTemplate);
    if (arrow == nullptr)
    {
        arrow = qm_interface::CreateNumberedWindow(number, kTrackingPointerTemplate);
        if (arrow != nullptr)
            arrow->SetId(number);
    }
    // Every arrow message asks the scripts to place the arrow again, new window or not.
    ui->QueueEvent(kEventUpdateTrackingPointer);
}

void InterfaceHandlerServices::RemoveTrackingPointer(uint32_t trackedId)
{
    DestroyIfPresent(qm_interface::FindNumberedWindow(SerialNumber(trackedId), kTrackingPointerTemplate));
}

void InterfaceHandlerServices::AddChatText(const std::u16string& name, int32_t sourceId, int32_t channel,
                                           uint32_t colour, bool alwaysShow, const std::u16string& text,
                                           uint32_t textId)
{
    qm_interface::AddChatText(name, text, static_cast<uint32_t>(sourceId), channel, colour, alwaysShow,
                              textId);
}

void InterfaceHandlerServices::AddChatTextFromTid(uint32_t textId, int32_t channel)
{
    qm_interface::AddChatTextFromTid(textId, channel);
}

void InterfaceHandlerServices::GetScreenMetrics(float& width, float& height, float& scale)
{
    const CorvUi::CorvelInterface* ui = GetInterfaceHost();
    width = ui != nullptr ? ui->GetScreenWidth() : 0.0f;
    height = ui != nullptr ? ui->GetScreenHeight() : 0.0f;
    scale = ui != nullptr ? ui->GetUiScale() : 1.0f;
}

void InterfaceHandlerServices::QueueInterfaceEvent(uint32_t eventId)
{
    if (CorvUi::CorvelInterface* ui = GetInterfaceHost())
        ui->QueueEvent(eventId);
}

bool InterfaceHandlerServices::FindNumberedWindow(const char* templateName, int32_t number)
{
    return templateName != nullptr && qm_interface::FindNumberedWindow(number, templateName) != nullptr;
}

bool InterfaceHandlerServices::CreateNumberedWindow(const char* templateName, int32_t number)
{
    return templateName != nullptr && qm_interface::CreateNumberedWindow(number, templateName) != nullptr;
}

void InterfaceHandlerServices::DestroyNumberedWindow(const char* templateName, int32_t number)
{
    if (templateName != nullptr)
        DestroyIfPresent(qm_interface::FindNumberedWindow(number, templateName));
}

void InterfaceHandlerServices::ShowNumberedWindow(const char* templateName, int32_t number)
{
    CorvUi::Window* window =
        templateName != nullptr ? qm_interface::FindNumberedWindow(number, templateName) : nullptr;
    if (window != nullptr)
        window->SetShowing(true);
}

void InterfaceHandlerServices::OpenPaperdollWindow(uint32_t serial, const std::string& title, uint8_t flags)
{
    qm_interface::OpenPaperdollWindow(serial, title, flags);
}

void InterfaceHandlerServices::DestroyWindowByName(const std::string& name)
{
    CorvUi::CorvelInterface* ui = GetInterfaceHost();
    if (ui != nullptr)
        DestroyIfPresent(ui->FindWindow(name));
}

InterfaceHandlerServices& GetInterfaceHandlerServices()
{
    static InterfaceHandlerServices services;
    return services;
}
bool InterfaceHandlerServices::FindItemPropertiesName(uint64_t id, std::u16string& name)
{
    qm_items::QMItemPropertiesManager* manager = qm_items::GetItemPropertiesManager();
    return manager != nullptr && manager->FindName(id, name);
}
bool InterfaceHandlerServices::IsAllowedWebLink(const std::string& url)
{
    return IsAllowedUrl(url, GetService<IInterfaceSettings>().GetAllowedWebHosts());
}
} // namespace qm_interface
