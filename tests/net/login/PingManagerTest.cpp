// Shard pings over loopback: one tracker per address, a ping every five seconds, replies
// matched by sender with their round-trip times, and a loss that cannot wrap.
#include "net/login/PingManager.h"
#include "core/threads/Timer.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr uint32_t kShardAddress = 0x7F000002;

// A UDP socket on a loopback address that echoes what it is sent, by hand.
class UdpPeer
{
public:
    UdpPeer(uint32_t address, uint16_t port)
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        in.sin_addr.s_addr = htonl(address);
        m_bound = ::bind(m_socket, reinterpret_cast<sockaddr*>(&in), sizeof(in)) == 0;
        socklen_t length = sizeof(in);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&in), &length);
        m_port = ntohs(in.sin_port);
    }
    ~UdpPeer() { ::close(m_socket); }

    bool IsBound() const { return m_bound; }
    uint16_t Port() const { return m_port; }

    // Waits for one datagram and sends it back `copies` times; returns its bytes.
    std::vector<uint8_t> Echo(int copies)
    {
        pollfd fd{m_socket, POLLIN, 0};
        if (::poll(&fd, 1, 2000) <= 0)
        {
            return {};
        }
        uint8_t data[64];
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        const ssize_t got =
            ::recvfrom(m_socket, data, sizeof(data), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got <= 0)
        {
            return {};
        }
        m_lastSender = from;
        for (int i = 0; i < copies; ++i)
        {
            ::sendto(m_socket, data, static_cast<size_t>(got), 0, reinterpret_cast<sockaddr*>(&from), length);
        }
        return std::vector<uint8_t>(data, data + got);
    }

    void SendToLastSender(const std::vector<uint8_t>& bytes)
    {
        ::sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&m_lastSender),
                 sizeof(m_lastSender));
    }

private:
    int m_socket = -1;
    bool m_bound = false;
    uint16_t m_port = 0;
    sockaddr_in m_lastSender{};
};

// Runs updates until the tracker counts the wanted replies (they cross loopback at once).
void UpdateUntilReceived(PingManager& pings, const PingManager::PingTracker& tracker, uint32_t wanted)
{
    for (int i = 0; i < 200 && tracker.received < wanted; ++i)
    {
        pings.Update();
        ::usleep(1000);
    }
}
} // namespace

TEST(PingManagerTest, PingsEveryFiveSecondsAndMeasuresTheEcho)
{
    ScopedManualClock clock;
    clock->AdvanceMs(1000);
    InitTimer();
    UdpPeer shard(kShardAddress, 0);
    ASSERT_TRUE(shard.IsBound());
    PingManager pings(shard.Port());
    ASSERT_TRUE(pings.Initialize());
    pings.AddTarget(kShardAddress);
    pings.AddTarget(kShardAddress);
    EXPECT_EQ(pings.GetTrackerCount(), 1u) << "one tracker per address";

    pings.Update();
    const auto tracker = pings.GetTracker(kShardAddress);
    EXPECT_EQ(tracker->sent, 0u) << "nothing is sent while pinging is off";

    pings.SetPinging(true);
    pings.Update();
    EXPECT_EQ(tracker->sent, 0u) << "the first ping waits until five seconds of the clock have passed";
    clock->AdvanceMs(5000);
    pings.Update();
    ASSERT_EQ(tracker->sent, 1u);
    const uint32_t stamp = PingManager::Now();
    const std::vector<uint8_t> datagram = shard.Echo(1);
    EXPECT_EQ(datagram,
              (std::vector<uint8_t>{0x2E, 0xE0, 0, static_cast<uint8_t>(stamp >> 24),
                                    static_cast<uint8_t>(stamp >> 16), static_cast<uint8_t>(stamp >> 8),
                                    static_cast<uint8_t>(stamp)}));
    clock->AdvanceMs(7);
    UpdateUntilReceived(pings, *tracker, 1);
    EXPECT_EQ(tracker->received, 1u);
    EXPECT_EQ(tracker->minimum, 7u);
    EXPECT_EQ(tracker->maximum, 7u);
    EXPECT_EQ(tracker->average, 7u);
    EXPECT_EQ(tracker->sent, 1u) << "not yet five seconds since the last ping";

    clock->AdvanceMs(4994);
    pings.Update();
    EXPECT_EQ(tracker->sent, 2u);
}

TEST(PingManagerTest, RepliesBeyondThePingsSentDoNotWrapTheLoss)
{
    ScopedManualClock clock;
    clock->AdvanceMs(6000);
    InitTimer();
    UdpPeer shard(kShardAddress, 0);
    PingManager pings(shard.Port());
    ASSERT_TRUE(pings.Initialize());
    pings.AddTarget(kShardAddress);
    pings.SetPinging(true);
    pings.Update();
    const auto tracker = pings.GetTracker(kShardAddress);
    ASSERT_EQ(tracker->sent, 1u);
    shard.Echo(2);
    UpdateUntilReceived(pings, *tracker, 2);
    EXPECT_EQ(tracker->received, 2u) << "a second reply to the same ping counts again";
    EXPECT_EQ(tracker->LossPercent(), 0u);

    // A datagram shorter than a ping still counts, with time stamp 0.
    shard.SendToLastSender({0x2E});
    UpdateUntilReceived(pings, *tracker, 3);
    EXPECT_EQ(tracker->received, 3u);
    EXPECT_EQ(tracker->maximum, PingManager::Now());

    PingManager::PingTracker lossy(1);
    lossy.sent = 4;
    lossy.received = 1;
    EXPECT_EQ(lossy.LossPercent(), 75u);
}

TEST(PingManagerTest, ClearStopsPingingAndDropsTheTrackers)
{
    PingManager pings;
    pings.AddTarget(1);
    pings.AddTarget(2);
    pings.SetPinging(true);
    pings.SetSingleTarget(true);
    const auto kept = pings.GetTracker(2);
    pings.Clear();
    EXPECT_FALSE(pings.IsPinging());
    EXPECT_TRUE(pings.IsSingleTarget()) << "the single-target flag is not touched";
    EXPECT_EQ(pings.GetTrackerCount(), 0u);
    EXPECT_EQ(kept->address, 2u) << "a tracker handed out stays valid";
    pings.Update(); // no endpoint: nothing happens
}
