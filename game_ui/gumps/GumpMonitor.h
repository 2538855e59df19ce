// The window monitor's records: a server's question about one window that waits for the window to
// open or close, and the entry that holds the questions about one window with what the manager
// last heard of it.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace qm_gumps
{
// The monitored window kinds.
constexpr uint16_t kMonitorContainer = 31001;
constexpr uint16_t kMonitorContainerToo = 31002;
constexpr uint16_t kMonitorPaperdoll = 31003;
constexpr uint16_t kMonitorStatus = 31004;
constexpr uint16_t kMonitorHotbar = 31005;
constexpr uint16_t kMonitorMenuBar = 31006;
constexpr uint16_t kMonitorRadar = 31007;
constexpr uint16_t kMonitorMap = 31008;
constexpr uint16_t kMonitorWarButton = 31009;

// What a recorded request waits for.
enum class MonitorWait : int32_t
{
    kOpen = 0,
    kClose = 1,
};

struct GumpMonitorRequest
{
    uint32_t requestId = 0;
    uint32_t windowKind = 0;
    uint32_t instanceId = 0;
    MonitorWait kind = MonitorWait::kOpen;

    bool operator==(const GumpMonitorRequest&) const = default;
};

class GumpMonitorEntry
{
public:
    virtual ~GumpMonitorEntry() = default;

    // Refreshes the flags from the window of that name, then keeps the request unless an equal
    // one already waits.
    void AddRequest(const std::string& windowName, const GumpMonitorRequest& request);
    // Applies a change the UI reported; false when it does not apply to what the entry knows.
    bool ApplyCreated();
    bool ApplyDestroyed();
    bool ApplyHidden();
    bool ApplyShown();
    // The requests a change of that direction answers, oldest first.
    std::vector<GumpMonitorRequest> CollectTriggered(MonitorWait kind) const;
    // Removes the first request equal to it; false when none is.
    bool RemoveRequest(const GumpMonitorRequest& request);

    bool IsOpen() const { return m_exists && m_showing; }
    bool Exists() const { return m_exists; }
    bool IsShowing() const { return m_showing; }
    bool IsEmpty() const { return m_requests.empty(); }
    std::vector<GumpMonitorRequest> GetRequests() const;

private:
    std::list<std::shared_ptr<GumpMonitorRequest>> m_requests;
    bool m_exists = false;
    bool m_showing = false;
};
} // namespace qm_gumps
