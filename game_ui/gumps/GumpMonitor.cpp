// The window monitor's entry: the server's pending questions about one window and whether the
// window exists and shows, as last seen.
#include "game_ui/gumps/GumpMonitor.h"

#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"

#include <algorithm>

namespace qm_gumps
{
void GumpMonitorEntry::AddRequest(const std::string& windowName, const GumpMonitorRequest& request)
{
    const CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get();
    const CorvUi::Window* const window = ui != nullptr ? ui->FindWindow(windowName) : nullptr;
    m_exists = window != nullptr;
    m_showing = window != nullptr && window->IsShowing();
    const bool known =
        std::any_of(m_requests.begin(), m_requests.end(),
                    [&](const std::shared_ptr<GumpMonitorRequest>& held) { return *held == request; });
    if (!known)
        m_requests.push_back(std::make_shared<GumpMonitorRequest>(request));
}

bool GumpMonitorEntry::ApplyCreated()
{
    if (m_exists)
        return false;
    m_exists = true;
    m_showing = true;
    return true;
}

bool GumpMonitorEntry::ApplyDestroyed()
{
    if (!m_exists)
        return false;
    m_exists = false;
    m_showing = false;
    return true;
}

bool GumpMonitorEntry::ApplyHidden()
{
    if (!m_showing)
        return false;
    m_showing = false;
    return true;
}

bool GumpMonitorEntry::ApplyShown()
{
    if (m_showing)
        return false;
    m_showing = true;
    return true;
}

std::vector<GumpMonitorRequest> GumpMonitorEntry::CollectTriggered(MonitorWait kind) const
{
    std::vector<GumpMonitorRequest> triggered;
    for (const std::shared_ptr<GumpMonitorRequest>& request : m_requests)
    {
        if (request->kind == kind)
            triggered.push_back(*request);
    }
    return triggered;
}

bool GumpMonitorEntry::RemoveRequest(const GumpMonitorRequest& request)
{
    const auto found =
        std::find_if(m_requests.begin(), m_requests.end(),
                     [&](const std::shared_ptr<GumpMonitorRequest>& held) { return *held == request; });
    if (found == m_requests.end())
        return false;
    m_requests.erase(found);
    return true;
}

std::vector<GumpMonitorRequest> GumpMonitorEntry::GetRequests() const
{
    std::vector<GumpMonitorRequest> requests;
    for (const std::shared_ptr<GumpMonitorRequest>& request : m_requests)
        requests.push_back(*request);
    return requests;
}
} // namespace qm_gumps
