// Connection behaviour shared by the login and game connections: the socket cycle, the send
// path through the transforms, the read path through transforms, framing and dispatch.
#include "net/core/Connection.h"

#include "net/buffers/INetworkTransform.h"
#include "net/core/MessageDefinitionTable.h"
#include "net/core/NetEndpoint.h"
#include "net/core/SocketSet.h"

bool RegisterMessageHandler(MessageHandlerMap& map, int32_t id, MessageCallbackPtr callback)
{
    if (id < 0 || id > 0xFF)
    {
        return false;
    }
    map.handlers[static_cast<size_t>(id)] = std::move(callback);
    return true;
}

void RemoveKeyExchangeHandler(MessageHandlerMap& map)
{
    map.handlers[0xE3].reset();
}

bool DispatchMessage(const MessageHandlerMap& map, int32_t id, const QMNetMessageReceivePtr& message)
{
    if (id < 0 || id > 0xFF)
    {
        return false;
    }
    // A handler may rebind its own id while it runs; the copy keeps it alive until it returns.
    const MessageCallbackPtr callback = map.handlers[static_cast<size_t>(id)];
    if (!callback)
    {
        return false;
    }
    callback->Invoke(message);
    return true;
}

BasicConnection::BasicConnection()
    : m_sendQueue(std::make_shared<BufferContainer>()), m_receiveQueue(std::make_shared<BufferContainer>())
{
}

void BasicConnection::PrepareSelect(SocketSet& set, bool read, bool write, bool error)
{
    if (!m_endpoint || m_endpoint->IsClosed())
    {
        return;
    }
    const bool wantsWrite = write && (m_sendQueue->GetAvailable() > 0 || m_endpoint->WantsWrite());
    m_preparedGeneration = m_endpoint->GetSocketGeneration();
    set.Add(m_endpoint->GetSocket(), read, wantsWrite, error);
}

void BasicConnection::ProcessSelect(SocketSet& set, bool read, bool write, bool error)
{
    if (!m_endpoint || m_endpoint->IsClosed() || m_endpoint->GetSocketGeneration() != m_preparedGeneration)
    {
        return;
    }
    bool inRead = false;
    bool inWrite = false;
    bool inError = false;
    set.Test(m_endpoint->GetSocket(), inRead, inWrite, inError);
    if (error && inError)
    {
        OnConnectionLost();
    }
    if (write && inWrite)
    {
        OnWritable();
    }
    if (read && inRead)
    {
        OnReadable();
    }
}

void BasicConnection::OnWritable()
{
    if (m_endpoint->IsClosed())
    {
        return;
    }
    // A failed connect also reports writable here; its error says it never connected.
    if (m_endpoint->WantsWrite() && m_endpoint->GetConnectError() != 0)
    {
        OnConnectionLost();
        return;
    }
    if (m_endpoint->FinishConnect())
    {
        OnConnected();
    }
    m_endpoint->Send(*m_sendQueue);
    CheckSocketError();
}

void BasicConnection::OnConnectionLost()
{
    if (m_endpoint->FinishConnect())
    {
        OnConnectFailed();
    }
    m_endpoint->Close();
}

bool BasicConnection::CheckSocketError()
{
    const int error = m_endpoint->GetLastError();
    if (error == 0 || error == kSocketErrorWouldBlock)
    {
        return false;
    }
    OnConnectionLost();
    return true;
}

BaseConnection::BaseConnection() : m_tcpEndpoint(std::make_shared<TCPEndpoint>()), m_scratch(kScratchSize, 0)
{
    m_endpoint = m_tcpEndpoint;
}

BaseConnection::~BaseConnection() = default;

bool BaseConnection::IsConnected() const
{
    return !m_tcpEndpoint->IsClosed() && !m_tcpEndpoint->IsConnecting();
}

bool BaseConnection::FilterMessage(int32_t, const QMNetMessageReceivePtr&)
{
    return true;
}

bool BaseConnection::ConnectTo(const SocketAddress& address)
{
    m_tcpEndpoint->Create();
    m_tcpEndpoint->SetBlocking(false);
    m_tcpEndpoint->SetKeepAlive(true);
    m_tcpEndpoint->SetNoDelay(true);
    return m_tcpEndpoint->Connect(address.address, address.port);
}

void BaseConnection::Send(const QMNetMessageSendPtr& message)
{
    if (message && message->FinalizeLength())
    {
        SendThroughTransforms(*message);
    }
}

void BaseConnection::SendThroughTransforms(const NetMessage& message)
{
    auto container = std::make_shared<BufferContainer>();
    container->Append(message.GetBuffer());
    RunTransforms(m_outgoing, container, *m_sendQueue);
    FlushSend();
}

void BaseConnection::SendRaw(const NetMessage& message)
{
    m_sendQueue->Append(message.GetBuffer());
    FlushSend();
}

void BaseConnection::Disconnect()
{
    if (!m_tcpEndpoint->IsClosed())
    {
        m_tcpEndpoint->Close();
    }
    // A pending connect dies with its socket.
    m_tcpEndpoint->FinishConnect();
}

void BaseConnection::ResetBuffers()
{
    m_receiveQueue->Clear();
    m_sendQueue->Clear();
}

void BaseConnection::ClearTransforms()
{
    m_incoming.clear();
    m_outgoing.clear();
}

void BaseConnection::Reset()
{
    Disconnect();
    ResetBuffers();
    ClearTransforms();
}

void BaseConnection::AddOutgoingTransform(std::shared_ptr<INetworkTransform> transform)
{
    if (transform)
    {
        m_outgoing.push_back(std::move(transform));
    }
}

void BaseConnection::AddIncomingTransform(std::shared_ptr<INetworkTransform> transform)
{
    if (transform)
    {
        m_incoming.push_back(std::move(transform));
    }
}

void BaseConnection::FlushSend()
{
    if (m_tcpEndpoint->IsClosed())
    {
        return;
    }
    SocketSet set;
    PrepareSelect(set, false, true, false);
    const int result = set.Select(0);
    if (result == kSocketError)
    {
        const int error = SocketGetLastError();
        SocketSetLastError(0);
        if (error != kSocketErrorWouldBlock && error != kSocketErrorInProgress)
        {
            OnConnectionLost();
        }
        return;
    }
    if (result > 0)
    {
        ProcessSelect(set, false, true, false);
    }
}

void BaseConnection::RunTransforms(const NetworkTransformList& list, const BufferContainerPtr& container,
                                   BufferContainer& destination)
{
    BufferContainerPtr current = container;
    for (const std::shared_ptr<INetworkTransform>& transform : list)
    {
        if (!current)
        {
            break;
        }
        current = transform->Transform(current);
    }
    if (current)
    {
        destination.AppendAll(*current);
    }
}

void BaseConnection::ReadAvailable(BufferContainer& into)
{
    // A peer that sends as fast as we read would keep one pass reading forever; what is left
    // after this much is read by the next poll.
    while (!m_tcpEndpoint->IsClosed() && into.GetAvailable() < kMaxReadPerPass)
    {
        const uint32_t received = m_tcpEndpoint->ReceiveRaw(m_scratch.data(), kScratchSize);
        CheckSocketError();
        if (received == 0)
        {
            break;
        }
        into.Append(std::make_shared<BasicNetBuffer>(m_scratch.data(), received));
    }
}

void BaseConnection::OnReadable()
{
    if (m_tcpEndpoint->WantsWrite())
    {
        return;
    }
    auto container = std::make_shared<BufferContainer>();
    ReadAvailable(*container);
    if (container->GetAvailable() > 0)
    {
        RunTransforms(m_incoming, container, *m_receiveQueue);
        for (const std::shared_ptr<INetworkTransform>& transform : m_incoming)
        {
            if (transform->HasFailed())
            {
                ReportProtocolError();
                return;
            }
        }
        ProcessReceived();
    }
    // The server closed the link in an orderly way: what it sent first has been handled, and
    // the user learns that the connection is gone instead of waiting on a dead socket.
    if (!m_tcpEndpoint->IsClosed() && m_tcpEndpoint->HasPeerClosed())
    {
        OnConnectionLost();
    }
}

QMNetMessageReceivePtr BaseConnection::ExtractMessage()
{
    BufferContainer& queue = *m_receiveQueue;
    const uint32_t available = queue.GetAvailable();
    if (available == 0)
    {
        return nullptr;
    }
    const uint8_t id = *queue.PeekByte(0);
    const MessageDefinitionTable* table = GetMessageDefinitionTable();
    const MessageDefinition* definition = table != nullptr ? table->Find(id) : nullptr;
    uint32_t length = 0;
    uint32_t bodyStart = 1;
    if (definition == nullptr || definition->variableLength != 0)
    {
        if (available < 3)
        {
            return nullptr;
        }
        length = (static_cast<uint32_t>(*queue.PeekByte(1)) << 8) | *queue.PeekByte(2);
        bodyStart = 3;
        if (length < 3)
        {
            // The length counts the id and itself; anything shorter can never be framed.
            ReportProtocolError();
            return nullptr;
        }
    }
    else
    {
        length = definition->length;
    }
    if (available < length)
    {
        return nullptr;
    }
    NetBufferPtr buffer = queue.Take(length);
    auto message = std::make_shared<QMNetMessageReceive>(std::move(buffer), bodyStart, id);
    queue.Consume(length);
    return message;
}

void BaseConnection::ProcessReceived()
{
    while (QMNetMessageReceivePtr message = ExtractMessage())
    {
        HandleMessage(message);
    }
}

void BaseConnection::HandleMessage(const QMNetMessageReceivePtr& message)
{
    const int32_t id = message->GetMessageId();
    if (FilterMessage(id, message))
    {
        DispatchMessage(m_handlers, id, message);
    }
}

void BaseConnection::ReportProtocolError()
{
    m_tcpEndpoint->RecordError(kNetProtocolError);
    m_receiveQueue->Clear();
    if (!m_tcpEndpoint->IsClosed())
    {
        OnConnectionLost();
    }
}

bool BaseConnection::RegisterMessageHandler(int32_t id, MessageCallbackPtr callback)
{
    return ::RegisterMessageHandler(m_handlers, id, std::move(callback));
}
