// Loopback helpers for network tests: a TCP listener on 127.0.0.1 with an ephemeral port, its
// accepted peer with timed reads and writes, and a free port nobody listens on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LoopbackPeer
{
public:
    LoopbackPeer() = default;
    explicit LoopbackPeer(int socket) : m_socket(socket) {}
    LoopbackPeer(LoopbackPeer&& other) noexcept;
    LoopbackPeer& operator=(LoopbackPeer&& other) noexcept;
    ~LoopbackPeer();

    bool IsOpen() const { return m_socket >= 0; }
    bool Write(const std::vector<uint8_t>& bytes);
    // Reads until count bytes came or the time ran out; returns what came.
    std::vector<uint8_t> Read(size_t count, int timeoutMs = 2000);
    // Whatever is readable now, waiting at most timeoutMs for the first byte.
    std::vector<uint8_t> ReadAvailable(int timeoutMs);
    void Close();

private:
    int m_socket = -1;
};

class LoopbackListener
{
public:
    LoopbackListener();
    ~LoopbackListener();

    uint16_t Port() const { return m_port; }
    // Waits up to timeoutMs for one client.
    LoopbackPeer Accept(int timeoutMs = 2000);

private:
    int m_socket = -1;
    uint16_t m_port = 0;
};

constexpr uint32_t kLoopbackAddress = 0x7F000001;

// A loopback port that was free a moment ago: connecting to it is refused.
uint16_t FindClosedLoopbackPort();
