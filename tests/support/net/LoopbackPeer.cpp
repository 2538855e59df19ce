// Loopback test sockets over plain POSIX calls.
#include "tests/support/net/LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(kLoopbackAddress);
    return in;
}

bool WaitReadable(int socket, int timeoutMs)
{
    pollfd fd{socket, POLLIN, 0};
    return poll(&fd, 1, timeoutMs) > 0;
}
} // namespace

LoopbackPeer::LoopbackPeer(LoopbackPeer&& other) noexcept : m_socket(other.m_socket)
{
    other.m_socket = -1;
}

LoopbackPeer& LoopbackPeer::operator=(LoopbackPeer&& other) noexcept
{
    if (this != &other)
    {
        Close();
        m_socket = other.m_socket;
        other.m_socket = -1;
    }
    return *this;
}

LoopbackPeer::~LoopbackPeer()
{
    Close();
}

void LoopbackPeer::Close()
{
    if (m_socket >= 0)
    {
        close(m_socket);
        m_socket = -1;
    }
}

bool LoopbackPeer::Write(const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t sent = send(m_socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0)
        {
            return false;
        }
        done += static_cast<size_t>(sent);
    }
    return true;
}

std::vector<uint8_t> LoopbackPeer::Read(size_t count, int timeoutMs)
{
    std::vector<uint8_t> out;
    while (out.size() < count && WaitReadable(m_socket, timeoutMs))
    {
        uint8_t buffer[4096];
        const size_t wanted = count - out.size() < sizeof(buffer) ? count - out.size() : sizeof(buffer);
        const ssize_t got = recv(m_socket, buffer, wanted, 0);
        if (got <= 0)
        {
            break;
        }
        out.insert(out.end(), buffer, buffer + got);
    }
    return out;
}

std::vector<uint8_t> LoopbackPeer::ReadAvailable(int timeoutMs)
{
    std::vector<uint8_t> out;
    int wait = timeoutMs;
    while (WaitReadable(m_socket, wait))
    {
        uint8_t buffer[4096];
        const ssize_t got = recv(m_socket, buffer, sizeof(buffer), 0);
        if (got <= 0)
        {
            break;
        }
        out.insert(out.end(), buffer, buffer + got);
        wait = 20;
    }
    return out;
}

LoopbackListener::LoopbackListener()
{
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in in = Loopback(0);
    bind(m_socket, reinterpret_cast<const sockaddr*>(&in), sizeof(in));
    listen(m_socket, 4);
    sockaddr_in bound{};
    socklen_t length = sizeof(bound);
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&bound), &length);
    m_port = ntohs(bound.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    if (m_socket >= 0)
    {
        close(m_socket);
    }
}

LoopbackPeer LoopbackListener::Accept(int timeoutMs)
{
    if (!WaitReadable(m_socket, timeoutMs))
    {
        return LoopbackPeer();
    }
    return LoopbackPeer(accept(m_socket, nullptr, nullptr));
}

uint16_t FindClosedLoopbackPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in in = Loopback(0);
    bind(probe, reinterpret_cast<const sockaddr*>(&in), sizeof(in));
    sockaddr_in bound{};
    socklen_t length = sizeof(bound);
    getsockname(probe, reinterpret_cast<sockaddr*>(&bound), &length);
    close(probe);
    return ntohs(bound.sin_port);
}
