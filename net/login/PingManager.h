// Shard pings: one UDP socket, one tracker per shard address, a time-stamped datagram to each
// every five seconds, and the echoed replies matched back to their trackers for the round-trip
// times and the loss. Main thread only; one Update per frame.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

class UDPEndpoint;

class PingManager
{
public:
    static constexpr uint16_t kPingPort = 12000;
    static constexpr uint32_t kPingIntervalMs = 5000;

    struct PingTracker
    {
        explicit PingTracker(uint32_t trackedAddress) : address(trackedAddress) {}

        uint32_t address;
        uint32_t sent = 0;
        uint32_t received = 0;
        uint32_t minimum = 0xFFFFFFFFu;
        uint32_t maximum = 0;
        uint32_t average = 0;
        uint32_t lastSent = 0;
        // Loss in percent; a reply beyond the pings sent never makes it wrap.
        uint32_t LossPercent() const;
    };
    using TrackerPtr = std::shared_ptr<PingTracker>;

    // The port is the one bound locally and pinged remotely; tests pick a free one.
    explicit PingManager(uint16_t port = kPingPort);
    ~PingManager();

    bool Initialize();
    void AddTarget(uint32_t address);
    TrackerPtr GetTracker(uint32_t address) const;
    // The tracker of the lowest address, or empty.
    TrackerPtr GetFirstTracker() const;
    void Clear();
    void Update();

    bool IsPinging() const { return m_pinging; }
    void SetPinging(bool pinging) { m_pinging = pinging; }
    bool IsSingleTarget() const { return m_singleTarget; }
    void SetSingleTarget(bool single) { m_singleTarget = single; }
    size_t GetTrackerCount() const { return m_trackers.size(); }

    void SendPing(PingTracker& tracker, UDPEndpoint& endpoint);
    void HandleReply(const uint8_t* data, uint32_t size, PingTracker& tracker);

    static uint32_t Now();

private:
    std::map<uint32_t, TrackerPtr> m_trackers;
    std::shared_ptr<UDPEndpoint> m_endpoint;
    uint16_t m_port;
    bool m_pinging = false;
    bool m_singleTarget = false;
};

bool CreatePingManager(uint16_t port = PingManager::kPingPort);
PingManager* GetPingManager();
void DestroyPingManager();
