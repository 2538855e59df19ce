// The window monitor and highlight: the server's questions whether a window is open (0xE7),
// answered at once or when the UI reports the window's change (0xE8), and the highlight of a
// window (0xE9) published through the HighlightEffect model.
#include "game_ui/gumps/GumpManager.h"

#include "game_ui/gumps/GumpMonitor.h"
#include "game_ui/minimodels/CMiniModelType.h"
#include "game_ui/minimodels/GameSystemSources.h"
#include "game_ui/minimodels/MiniModelTable.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"

#include <cstdio>

namespace qm_gumps
{
namespace
{
constexpr uint32_t kHighlightSuffixLength = 64;
constexpr const char* kHighlightEffect = "HighlightEffect";
constexpr const char* kHighlightTemplate = "HighlightEffectWindow";

enum MonitorAction : uint8_t
{
    kAskNow = 0,
    kTellWhenOpen = 1,
    kTellWhenClosed = 2,
};

struct MonitoredWindowKind
{
    uint16_t kind;
    const char* base;
    // "%s_%d", "%s%d" or "%s"; the hotbar names its first bar whatever the id.
    const char* format;
    bool fixedNumber;
};

constexpr MonitoredWindowKind kMonitoredKinds[] = {
    {kMonitorContainer, "ContainerWindow", "%s_%d", false},
    {kMonitorContainerToo, "ContainerWindow", "%s_%d", false},
    {kMonitorPaperdoll, "PaperdollWindow", "%s%d", false},
    {kMonitorStatus, "StatusWindow", "%s", false},
    {kMonitorHotbar, "Hotbar", "%s%d", true},
    {kMonitorMenuBar, "MenuBarWindow", "%s", false},
    {kMonitorRadar, "RadarWindow", "%s", false},
    {kMonitorMap, "MapWindow", "%s", false},
    {kMonitorWarButton, "MenuBarWindowWarButton", "%s", false},
};

// Answers the highlight model from the manager of the moment.
class ManagerHighlightSource final : public qm_minimodels::IMiniModelHighlight
{
public:
    bool TakePendingHighlight(std::string& windowName, float& seconds) override
    {
        GumpManager* const manager = GetGumpManager();
        return manager != nullptr && manager->TakePendingHighlight(windowName, seconds);
    }
};

ManagerHighlightSource g_highlightSource;
} // namespace

void InstallHighlightSource(bool install)
{
    qm_minimodels::GameSystemSources sources = qm_minimodels::GetGameSystemSources();
    if (install)
        sources.highlight = &g_highlightSource;
    else if (sources.highlight == &g_highlightSource)
        sources.highlight = nullptr;
    else
        return;
    qm_minimodels::SetGameSystemSources(sources);
}

std::string GetMonitoredWindowName(uint16_t windowKind, uint32_t instanceId)
{
    for (const MonitoredWindowKind& entry : kMonitoredKinds)
    {
        if (entry.kind != windowKind)
            continue;
        char name[1024];
        const int number = entry.fixedNumber ? 1 : static_cast<int32_t>(instanceId);
        std::snprintf(name, sizeof(name), entry.format, entry.base, number);
        return name;
    }
    return {};
}

QMNetMessageSendPtr BuildMonitorReply(uint32_t requestId, uint16_t windowKind, uint32_t instanceId,
                                      uint8_t action, bool state)
{
    QMNetMessageSendPtr message = CreateGameMessage(kMonitorReplyMessage, false);
    message->WriteUInt32(requestId);
    message->WriteUInt16(windowKind);
    message->WriteUInt32(instanceId);
    message->WriteUInt8(action);
    message->WriteUInt8(state ? 1 : 0);
    return message;
}

void SendMonitorReply(uint32_t requestId, uint16_t windowKind, uint32_t instanceId, uint8_t action,
                      bool state)
{
    SendGumpMessage(BuildMonitorReply(requestId, windowKind, instanceId, action, state));
}

bool GumpManager::IsMonitoredWindowShowing(uint16_t windowKind, uint32_t instanceId)
{
    const CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get();
    const CorvUi::Window* const window =
        ui != nullptr ? ui->FindWindow(GetMonitoredWindowName(windowKind, instanceId)) : nullptr;
    return window != nullptr && window->IsShowing();
}

void GumpManager::OnMonitorRequest(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    uint32_t requestId = 0;
    uint16_t windowKind = 0;
    uint32_t instanceId = 0;
    uint8_t action = 0;
    message->ReadUInt32(requestId);
    message->ReadUInt16(windowKind);
    message->ReadUInt32(instanceId);
    message->ReadUInt8(action);

    const bool state = IsMonitoredWindowShowing(windowKind, instanceId);
    GumpMonitorRequest request{requestId, windowKind, instanceId, MonitorWait::kOpen};
    switch (action)
    {
    case kAskNow:
        SendMonitorReply(requestId, windowKind, instanceId, kAskNow, state);
        break;
    case kTellWhenOpen:
        if (state)
            SendMonitorReply(requestId, windowKind, instanceId, kTellWhenOpen, true);
        else
            AddMonitorRequest(request);
        break;
    case kTellWhenClosed:
        if (!state)
        {
            SendMonitorReply(requestId, windowKind, instanceId, kTellWhenClosed, false);
        }
        else
        {
            request.kind = MonitorWait::kClose;
            AddMonitorRequest(request);
        }
        break;
    default:
        break;
    }
}

void GumpManager::AddMonitorRequest(const GumpMonitorRequest& request)
{
    const std::string name =
        GetMonitoredWindowName(static_cast<uint16_t>(request.windowKind), request.instanceId);
    std::shared_ptr<GumpMonitorEntry>& entry = m_monitors[name];
    if (entry == nullptr)
        entry = std::make_shared<GumpMonitorEntry>();
    entry->AddRequest(name, request);
}

void GumpManager::OnWindowDisplayChange(const std::string& windowName, WindowDisplayChange change)
{
    const auto found = m_monitors.find(windowName);
    if (found == m_monitors.end())
        return;
    // Held here: answering may end the entry, and a script may post further changes meanwhile.
    const std::shared_ptr<GumpMonitorEntry> entry = found->second;
    bool applies = false;
    MonitorWait answered = MonitorWait::kOpen;
    switch (change)
    {
    case WindowDisplayChange::kCreated:
        applies = entry->ApplyCreated();
        break;
    case WindowDisplayChange::kDestroyed:
        applies = entry->ApplyDestroyed();
        answered = MonitorWait::kClose;
        break;
    case WindowDisplayChange::kHidden:
        applies = entry->ApplyHidden();
        answered = MonitorWait::kClose;
        break;
    case WindowDisplayChange::kShown:
        applies = entry->ApplyShown();
        break;
    }
    if (!applies)
        return;
    const uint8_t action = answered == MonitorWait::kOpen ? kTellWhenOpen : kTellWhenClosed;
    for (const GumpMonitorRequest& request : entry->CollectTriggered(answered))
    {
        SendMonitorReply(request.requestId, static_cast<uint16_t>(request.windowKind), request.instanceId,
                         action, entry->IsOpen());
        FinishMonitorRequest(windowName, request);
    }
}

void GumpManager::FinishMonitorRequest(const std::string& windowName, const GumpMonitorRequest& request)
{
    const auto found = m_monitors.find(windowName);
    if (found == m_monitors.end())
        return;
    found->second->RemoveRequest(request);
    if (found->second->IsEmpty())
        m_monitors.erase(found);
}

std::vector<GumpMonitorRequest> GumpManager::GetPendingMonitorRequests(const std::string& windowName) const
{
    const auto found = m_monitors.find(windowName);
    return found != m_monitors.end() ? found->second->GetRequests() : std::vector<GumpMonitorRequest>();
}

void GumpManager::OnHighlight(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
        return;
    uint16_t windowKind = 0;
    uint32_t instanceId = 0;
    std::string suffix;
    uint32_t duration = 0;
    message->ReadUInt16(windowKind);
    message->ReadUInt32(instanceId);
    message->ReadString(kHighlightSuffixLength, suffix);
    message->ReadUInt32(duration);

    const std::string effectName = kHighlightEffect + suffix;
    m_highlightPending = true;
    m_highlightTarget = GetMonitoredWindowName(windowKind, instanceId) + suffix;
    m_highlightSeconds = static_cast<float>(duration) * 0.001f;
    if (CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get())
    {
        CorvUi::Window* const existing = ui->FindWindow(effectName);
        if (m_highlightSeconds > 0.0f)
        {
            // A highlight already on screen takes the new request through the model.
            if (existing == nullptr)
                ui->CreateWindowFromTemplate(effectName, kHighlightTemplate, "Root", true);
        }
        else if (existing != nullptr)
        {
            ui->DestroyWindow(existing, false);
        }
    }
    qm_minimodels::UpdateMiniModel(qm_minimodels::FindMiniModelTable(), qm_minimodels::kModelHighlightEffect,
                                   0);
}

bool GumpManager::TakePendingHighlight(std::string& windowName, float& seconds)
{
    if (!m_highlightPending)
        return false;
    m_highlightPending = false;
    windowName = m_highlightTarget;
    seconds = m_highlightSeconds;
    return true;
}
} // namespace qm_gumps
