// Socket endpoints: the only code that moves bytes through sockets. Every failing socket call
// records its error in the endpoint and clears the thread's error; nothing waits or logs.
#pragma once

#include "net/buffers/BasicNetBuffer.h"
#include "net/core/SocketAddress.h"
#include "platform/Socket.h"

#include <cstdint>
#include <memory>

class BufferContainer;
class NetMessageSend;

class INetEndpoint
{
public:
    // Sends every queued byte it can in one scatter call and consumes what went; the bytes sent.
    virtual uint32_t Send(BufferContainer& queue) = 0;
    virtual uint32_t Receive(BasicNetBuffer& buffer) = 0;
    virtual bool IsClosed() const = 0;
    virtual SocketHandle GetSocket() const = 0;
    virtual void Close() = 0;
    // True while a connect is under way.
    virtual bool WantsWrite() const = 0;
    // Clears a pending connect and reports whether there was one.
    virtual bool FinishConnect() = 0;
    virtual int GetLastError() const = 0;
    // The error a connect under way has already ended with (0: none yet or none at all). The
    // system reports a failed non-blocking connect as writable, so the writer must ask.
    virtual int GetConnectError() { return 0; }
    // Changes whenever the endpoint takes a new socket: a closed socket's number may come back
    // for the next one within the same poll pass, and its readiness must not be inherited.
    virtual uint32_t GetSocketGeneration() const { return 0; }

protected:
    ~INetEndpoint() = default;
};

class IPCommonEndpoint : public INetEndpoint
{
public:
    IPCommonEndpoint() = default;
    IPCommonEndpoint(const IPCommonEndpoint&) = delete;
    IPCommonEndpoint& operator=(const IPCommonEndpoint&) = delete;
    virtual ~IPCommonEndpoint();

    uint32_t Send(BufferContainer& queue) override;
    uint32_t Receive(BasicNetBuffer& buffer) override;
    bool IsClosed() const override { return m_socket == kInvalidSocket; }
    SocketHandle GetSocket() const override { return m_socket; }
    void Close() override;
    bool WantsWrite() const override { return false; }
    bool FinishConnect() override { return false; }
    int GetLastError() const override { return m_lastError; }
    uint32_t GetSocketGeneration() const override { return m_generation; }

    bool SetBlocking(bool blocking);
    bool SetReuseAddress(bool on);
    // Bytes received; 0 when the peer has closed or on an error (which is recorded).
    uint32_t ReceiveRaw(uint8_t* data, uint32_t size);
    virtual bool IsConnecting() const { return false; }

    // True when the last ReceiveRaw saw the peer's orderly close.
    bool HasPeerClosed() const { return m_peerClosed; }
    // Records the thread's socket error in the endpoint and clears it.
    void RecordError();
    void RecordError(int error);

protected:
    void Adopt(SocketHandle socket);

    SocketHandle m_socket = kInvalidSocket;
    int32_t m_lastError = 0;
    bool m_peerClosed = false;
    uint32_t m_generation = 0;
};

class TCPEndpoint : public IPCommonEndpoint
{
public:
    bool WantsWrite() const override { return m_connectPending; }
    bool FinishConnect() override;
    bool IsConnecting() const override { return m_connectPending; }
    int GetConnectError() override;

    bool Create();
    bool SetKeepAlive(bool on);
    bool SetNoDelay(bool on);
    // True when connected or under way (a would-block result marks the connect pending).
    bool Connect(uint32_t address, uint16_t port);

private:
    bool m_connectPending = false;
};

class UDPEndpoint : public IPCommonEndpoint
{
public:
    bool Create();
    bool Connect(uint32_t address, uint16_t port);

    static bool Bind(const SocketAddress& address, UDPEndpoint& endpoint);
    // The datagram is the message's whole buffer; a short send counts as success.
    static bool SendTo(const SocketAddress& destination, UDPEndpoint& endpoint,
                       const NetMessageSend& message);
    // The datagram's length, or -1 (address left untouched).
    static int32_t ReceiveFrom(SocketAddress& source, UDPEndpoint& endpoint, BasicNetBuffer& buffer);
};
