// Endpoint operations over the platform socket layer.
#include "net/core/NetEndpoint.h"

#include "net/buffers/BufferContainer.h"
#include "net/core/NetMessage.h"

#include <cstdio>
#include <vector>

IPCommonEndpoint::~IPCommonEndpoint()
{
    if (m_socket != kInvalidSocket)
    {
        SocketClose(m_socket);
    }
}

void IPCommonEndpoint::RecordError()
{
    m_lastError = SocketGetLastError();
    SocketSetLastError(0);
}

void IPCommonEndpoint::RecordError(int error)
{
    m_lastError = error;
    SocketSetLastError(0);
}

void IPCommonEndpoint::Adopt(SocketHandle socket)
{
    // A socket still held would leak if it were simply replaced.
    if (m_socket != kInvalidSocket)
    {
        SocketClose(m_socket);
    }
    m_socket = socket;
    ++m_generation;
    m_peerClosed = false;
    // An error of the previous socket must not condemn the new one.
    m_lastError = 0;
}

uint32_t IPCommonEndpoint::Send(BufferContainer& queue)
{
    const uint32_t count = queue.GetBufferCount();
    if (count == 0)
    {
        return 0;
    }
    std::vector<SocketBuffer> entries(count);
    const uint32_t filled = queue.FillScatterList(entries.data(), count);
    size_t sent = 0;
    if (SocketSendScatter(m_socket, entries.data(), filled, &sent) == kSocketError)
    {
        RecordError();
    }
    queue.Consume(static_cast<uint32_t>(sent));
    return static_cast<uint32_t>(sent);
}

uint32_t IPCommonEndpoint::Receive(BasicNetBuffer& buffer)
{
    return ReceiveRaw(buffer.GetData(), buffer.GetSize());
}

void IPCommonEndpoint::Close()
{
    if (m_socket != kInvalidSocket)
    {
        SocketClose(m_socket);
        SocketSetLastError(0);
        m_socket = kInvalidSocket;
    }
}

bool IPCommonEndpoint::SetBlocking(bool blocking)
{
    if (SocketSetNonBlocking(m_socket, !blocking) == kSocketError)
    {
        RecordError();
        return false;
    }
    return true;
}

bool IPCommonEndpoint::SetReuseAddress(bool on)
{
    if (SocketSetReuseAddress(m_socket, on) == kSocketError)
    {
        RecordError();
        return false;
    }
    return true;
}

uint32_t IPCommonEndpoint::ReceiveRaw(uint8_t* data, uint32_t size)
{
    if (data == nullptr || size == 0)
    {
        return 0;
    }
    const long result = SocketReceive(m_socket, data, size);
    if (result == kSocketError)
    {
        RecordError();
        return 0;
    }
    m_peerClosed = result == 0;
    return static_cast<uint32_t>(result);
}

bool TCPEndpoint::FinishConnect()
{
    if (!m_connectPending)
    {
        return false;
    }
    m_connectPending = false;
    return true;
}

int TCPEndpoint::GetConnectError()
{
    if (!m_connectPending || m_socket == kInvalidSocket)
    {
        return 0;
    }
    const int error = SocketTakePendingError(m_socket);
    if (error == kSocketError)
    {
        RecordError();
        return m_lastError;
    }
    if (error != 0)
    {
        RecordError(error);
    }
    return error;
}

bool TCPEndpoint::Create()
{
    const SocketHandle socket = SocketCreate(SocketKind::Stream);
    Adopt(socket);
    m_connectPending = false;
    if (socket == kInvalidSocket)
    {
        RecordError();
        return false;
    }
    return true;
}

bool TCPEndpoint::SetKeepAlive(bool on)
{
    if (SocketSetKeepAlive(m_socket, on) == kSocketError)
    {
        RecordError();
        return false;
    }
    return true;
}

bool TCPEndpoint::SetNoDelay(bool on)
{
    if (SocketSetNoDelay(m_socket, on) == kSocketError)
    {
        RecordError();
        return false;
    }
    return true;
}

bool TCPEndpoint::Connect(uint32_t address, uint16_t port)
{
    if (SocketConnect(m_socket, address, port) == 0)
    {
        return true;
    }
    RecordError();
    if (m_lastError == kSocketErrorWouldBlock)
    {
        m_connectPending = true;
        return true;
    }
    return false;
}

bool UDPEndpoint::Create()
{
    const SocketHandle socket = SocketCreate(SocketKind::Datagram);
    Adopt(socket);
    if (socket == kInvalidSocket)
    {
        RecordError();
        return false;
    }
    return true;
}

bool UDPEndpoint::Connect(uint32_t address, uint16_t port)
{
    if (SocketConnect(m_socket, address, port) != 0)
    {
        RecordError();
        return false;
    }
    return true;
}

bool UDPEndpoint::Bind(const SocketAddress& address, UDPEndpoint& endpoint)
{
    if (SocketBind(endpoint.m_socket, address.address, address.port) == kSocketError)
    {
        endpoint.RecordError();
        return false;
    }
    return true;
}

bool UDPEndpoint::SendTo(const SocketAddress& destination, UDPEndpoint& endpoint,
                         const NetMessageSend& message)
{
    const NetBufferPtr buffer = message.GetBuffer();
    const long result = SocketSendTo(endpoint.m_socket, buffer->GetData(), buffer->GetSize(),
                                     destination.address, destination.port);
    if (result == kSocketError)
    {
        endpoint.RecordError();
        return false;
    }
    return true;
}

int32_t UDPEndpoint::ReceiveFrom(SocketAddress& source, UDPEndpoint& endpoint, BasicNetBuffer& buffer)
{
    uint32_t address = 0;
    uint16_t port = 0;
    const long result =
        SocketReceiveFrom(endpoint.m_socket, buffer.GetData(), buffer.GetSize(), &address, &port);
    if (result == kSocketError)
    {
        endpoint.RecordError();
        return -1;
    }
    source.address = address;
    source.port = port;
    return static_cast<int32_t>(result);
}

uint32_t ResolveAddress(const char* host)
{
    if (host == nullptr)
    {
        return 0;
    }
    unsigned parts[4] = {};
    if (std::sscanf(host, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]) == 4)
    {
        return ((parts[0] & 0xFF) << 24) | ((parts[1] & 0xFF) << 16) | ((parts[2] & 0xFF) << 8) |
               (parts[3] & 0xFF);
    }
    uint32_t address = 0;
    if (!SocketResolveHostName(host, &address))
    {
        SocketSetLastError(0);
        return 0;
    }
    return address;
}
