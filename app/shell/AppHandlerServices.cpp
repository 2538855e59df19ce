// The message handlers' view of the shell: play state, cursor, events and the chat settings.
#include "app/shell/AppHandlerServices.h"

#include "app/settings/UserSettings.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/MouseCursor.h"
#include "app/shell/QMApplication.h"
#include "core/events/Event.h"
#include "game/handlers/HandlerServices.h"
#include "platform/system/OpenUrl.h"

namespace
{

class AppHandlerShell final : public IHandlerShell
{
public:
    bool IsInPlayState() override
    {
        const QMApplication* app = QMApplication::GetInstance();
        return app != nullptr && app->IsInPlayState();
    }
    int32_t GetCursorKind() override
    {
        const QMApplication* app = QMApplication::GetInstance();
        return app != nullptr && app->GetMouseCursor() != nullptr ? app->GetMouseCursor()->GetKind() : 0;
    }
    void DispatchEvent(uint32_t eventId) override { DispatchApplicationEvent(eventId); }
    ChatFilterSettings GetChatFilters() override
    {
        const ProfanitySettings& profanity = GetUserSettings().profanity;
        return {profanity.BadWordFilter, profanity.IgnoreListFilter, profanity.IgnoreConfListFilter};
    }
    std::string GetChatChannel() override { return GetUserSettings().interface.chatChannel; }
    bool IsPartyInvitePopUpEnabled() override { return GetUserSettings().interface.partyInvitePopUp; }
    void AddEventHandler(uint32_t eventId, BaseProcessorObj* handler) override
    {
        const QMApplication* app = QMApplication::GetInstance();
        if (app != nullptr && app->GetEventProcessor() != nullptr)
            app->GetEventProcessor()->AddHandler(handler, eventId, handler);
    }
    bool OpenWebLink(const std::string& url) override { return plat::OpenUrl(url); }
};

AppHandlerShell s_shell;

} // namespace

void InstallAppHandlerServices()
{
    ServiceSlot<IHandlerShell>::Install(&s_shell);
}

void RemoveAppHandlerServices()
{
    ServiceSlot<IHandlerShell>::Install(nullptr);
}
