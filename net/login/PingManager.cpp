// Shard pings over UDP.
#include "net/login/PingManager.h"

#include "core/threads/Timer.h"
#include "net/buffers/BasicNetBuffer.h"
#include "net/core/NetEndpoint.h"
#include "net/core/NetMessage.h"
#include "net/core/QMNetMessage.h"
#include "net/core/SocketAddress.h"

namespace
{
std::unique_ptr<PingManager> g_pingManager;
constexpr uint32_t kReceiveSize = 1024;
} // namespace

uint32_t PingManager::PingTracker::LossPercent() const
{
    if (sent == 0 || received >= sent)
    {
        return 0;
    }
    return static_cast<uint32_t>((uint64_t{sent - received} * 100) / sent);
}

PingManager::PingManager(uint16_t port) : m_port(port) {}

PingManager::~PingManager() = default;

uint32_t PingManager::Now()
{
    return static_cast<uint32_t>(GetTime100us() / 10);
}

bool PingManager::Initialize()
{
    m_endpoint = std::make_shared<UDPEndpoint>();
    m_endpoint->Create();
    m_endpoint->SetReuseAddress(true);
    m_endpoint->SetBlocking(false);
    return UDPEndpoint::Bind(SocketAddress{0, m_port}, *m_endpoint);
}

void PingManager::AddTarget(uint32_t address)
{
    if (m_trackers.find(address) == m_trackers.end())
    {
        m_trackers.emplace(address, std::make_shared<PingTracker>(address));
    }
}

PingManager::TrackerPtr PingManager::GetTracker(uint32_t address) const
{
    const auto found = m_trackers.find(address);
    return found == m_trackers.end() ? TrackerPtr() : found->second;
}

PingManager::TrackerPtr PingManager::GetFirstTracker() const
{
    return m_trackers.empty() ? TrackerPtr() : m_trackers.begin()->second;
}

void PingManager::Clear()
{
    m_pinging = false;
    m_trackers.clear();
}

void PingManager::Update()
{
    if (!m_pinging || !m_endpoint || m_endpoint->IsClosed())
    {
        return;
    }
    for (auto& [address, tracker] : m_trackers)
    {
        SendPing(*tracker, *m_endpoint);
    }
    for (;;)
    {
        BasicNetBuffer buffer;
        buffer.Resize(kReceiveSize);
        SocketAddress source;
        const int32_t received = UDPEndpoint::ReceiveFrom(source, *m_endpoint, buffer);
        if (received <= 0)
        {
            break;
        }
        const auto found = m_trackers.find(source.address);
        if (found != m_trackers.end())
        {
            HandleReply(buffer.GetData(), static_cast<uint32_t>(received), *found->second);
        }
    }
}

void PingManager::SendPing(PingTracker& tracker, UDPEndpoint& endpoint)
{
    const uint32_t now = Now();
    if (now - tracker.lastSent <= kPingIntervalMs)
    {
        return;
    }
    NetMessageSend ping;
    const uint8_t datagram[7] = {static_cast<uint8_t>(kPingPort >> 8),
                                 static_cast<uint8_t>(kPingPort & 0xFF),
                                 0,
                                 static_cast<uint8_t>(now >> 24),
                                 static_cast<uint8_t>(now >> 16),
                                 static_cast<uint8_t>(now >> 8),
                                 static_cast<uint8_t>(now)};
    ping.WriteBytes(datagram, sizeof(datagram));
    if (UDPEndpoint::SendTo(SocketAddress{tracker.address, m_port}, endpoint, ping))
    {
        ++tracker.sent;
        tracker.lastSent = now;
    }
}

void PingManager::HandleReply(const uint8_t* data, uint32_t size, PingTracker& tracker)
{
    auto buffer = std::make_shared<BasicNetBuffer>(data, size);
    QMNetMessageReceive reply(buffer, 0, 0);
    uint16_t marker = 0;
    reply.ReadUInt16(marker);
    if (reply.GetRemaining() > 0)
    {
        uint8_t skipped = 0;
        reply.ReadUInt8(skipped);
    }
    uint32_t stamp = 0;
    reply.ReadUInt32(stamp);

    const uint32_t rtt = Now() - stamp;
    if (rtt < tracker.minimum)
    {
        tracker.minimum = rtt;
    }
    if (rtt > tracker.maximum)
    {
        tracker.maximum = rtt;
    }
    tracker.average = static_cast<uint32_t>((uint64_t{tracker.average} * tracker.received + rtt) /
                                            (uint64_t{tracker.received} + 1));
    ++tracker.received;
}

bool CreatePingManager(uint16_t port)
{
    if (!g_pingManager)
    {
        g_pingManager = std::make_unique<PingManager>(port);
    }
    return g_pingManager != nullptr;
}

PingManager* GetPingManager()
{
    return g_pingManager.get();
}

void DestroyPingManager()
{
    g_pingManager.reset();
}
