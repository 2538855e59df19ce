// Connections: one TCP link with its endpoint, send and receive queues, transform lists and the
// map from message id to handler. Driven from outside by the reactor's poll.
#pragma once

#include "net/buffers/BufferContainer.h"
#include "net/core/QMCallback.h"
#include "net/core/QMNetMessage.h"
#include "net/core/SocketAddress.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class INetEndpoint;
class INetworkTransform;
class SocketSet;
class TCPEndpoint;

using MessageCallback = IQMCallback<QMNetMessageReceivePtr>;
using MessageCallbackPtr = std::shared_ptr<MessageCallback>;
using NetworkTransformList = std::vector<std::shared_ptr<INetworkTransform>>;

// Handler per message id; ids are one byte on the wire.
struct MessageHandlerMap
{
    std::array<MessageCallbackPtr, 256> handlers;
};

// Binds the callback to the id, replacing (and releasing) an earlier binding.
bool RegisterMessageHandler(MessageHandlerMap& map, int32_t id, MessageCallbackPtr callback);
// Drops the binding of the key-exchange message.
void RemoveKeyExchangeHandler(MessageHandlerMap& map);
// Calls the handler bound to the id; false (message dropped) when none is bound.
bool DispatchMessage(const MessageHandlerMap& map, int32_t id, const QMNetMessageReceivePtr& message);

// The error recorded in the endpoint when the server's stream breaks the protocol.
constexpr int32_t kNetProtocolError = 30001;

class IConnection
{
public:
    virtual ~IConnection() = default;
    virtual void Initialize() = 0;
    virtual void Terminate() = 0;
    virtual void Update() = 0;
    virtual void PrepareSelect(SocketSet& set, bool read, bool write, bool error) = 0;
    virtual void ProcessSelect(SocketSet& set, bool read, bool write, bool error) = 0;
};

class BasicConnection : public IConnection
{
public:
    BasicConnection();

    void Initialize() override {}
    void Terminate() override {}
    void Update() override {}
    void PrepareSelect(SocketSet& set, bool read, bool write, bool error) override;
    void ProcessSelect(SocketSet& set, bool read, bool write, bool error) override;

    virtual void OnReadable() {}
    virtual void OnWritable();
    virtual void OnConnectionLost();
    virtual void OnConnected() {}
    virtual void OnConnectFailed() {}
    // True after it has declared the connection lost.
    virtual bool CheckSocketError();

    BufferContainer& GetSendQueue() { return *m_sendQueue; }
    BufferContainer& GetReceiveQueue() { return *m_receiveQueue; }

protected:
    std::shared_ptr<INetEndpoint> m_endpoint;
    BufferContainerPtr m_sendQueue;
    BufferContainerPtr m_receiveQueue;
    uint32_t m_preparedGeneration = 0;
};

class BaseConnection : public BasicConnection
{
public:
    static constexpr uint32_t kScratchSize = 0x20000;
    static constexpr uint32_t kMaxReadPerPass = 0x1000000;

    BaseConnection();
    ~BaseConnection() override;

    void OnReadable() override;

    virtual bool FilterMessage(int32_t id, const QMNetMessageReceivePtr& message);
    virtual bool ConnectTo(const SocketAddress& address);
    // Sends a finished game message through the outgoing transforms; a message whose length
    // does not match its definition is dropped.
    virtual void Send(const QMNetMessageSendPtr& message);
    virtual void SendThroughTransforms(const NetMessage& message);
    // Queues the bytes untransformed: the first bytes of a connection travel in plain.
    virtual void SendRaw(const NetMessage& message);
    virtual void Disconnect();
    virtual void ResetBuffers();
    virtual void ClearTransforms();
    virtual void Reset();
    virtual std::string GetName() const = 0;

    void AddOutgoingTransform(std::shared_ptr<INetworkTransform> transform);
    void AddIncomingTransform(std::shared_ptr<INetworkTransform> transform);
    void FlushSend();

    // Framing: one whole message off the receive queue, or null while none is complete. A
    // length field that cannot be framed drops the connection as a protocol error.
    QMNetMessageReceivePtr ExtractMessage();
    void ProcessReceived();
    void HandleMessage(const QMNetMessageReceivePtr& message);

    // The server broke the protocol: the connection drops and reports itself lost. Handlers
    // that find a message malformed beyond use call it too.
    void ReportProtocolError();

    MessageHandlerMap& GetHandlerMap() { return m_handlers; }
    bool RegisterMessageHandler(int32_t id, MessageCallbackPtr callback);
    TCPEndpoint& GetEndpoint() { return *m_tcpEndpoint; }
    bool IsConnected() const;

protected:
    void ReadAvailable(BufferContainer& into);
    void RunTransforms(const NetworkTransformList& list, const BufferContainerPtr& container,
                       BufferContainer& destination);

    std::shared_ptr<TCPEndpoint> m_tcpEndpoint;
    MessageHandlerMap m_handlers;
    NetworkTransformList m_outgoing;
    NetworkTransformList m_incoming;
    std::vector<uint8_t> m_scratch;
};
