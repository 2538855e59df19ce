// Helpers shared by the network tests: byte-vector buffers, a connection fed by hand and a
// handler that records what it was given.
#pragma once

#include "net/core/Connection.h"
#include "net/core/MessageDefinitionTable.h"

#include <cstdint>
#include <memory>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline NetBufferPtr MakeBuffer(const Bytes& bytes)
{
    return std::make_shared<BasicNetBuffer>(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

inline Bytes BufferBytes(const BasicNetBuffer& buffer)
{
    const uint8_t* data = buffer.GetData();
    return data == nullptr ? Bytes() : Bytes(data, data + buffer.GetSize());
}

inline Bytes ContainerBytes(const BufferContainer& container)
{
    Bytes out;
    for (uint32_t i = 0; i < container.GetAvailable(); ++i)
    {
        out.push_back(*container.PeekByte(i));
    }
    return out;
}

// A connection without a socket whose receive queue the test fills.
class FedConnection final : public BaseConnection
{
public:
    std::string GetName() const override { return "fed"; }

    void Feed(const Bytes& chunk)
    {
        GetReceiveQueue().Append(MakeBuffer(chunk));
        ProcessReceived();
    }
};

struct ReceivedMessage
{
    int32_t id;
    Bytes bytes;
    uint32_t position;
};

class MessageRecorder
{
public:
    void OnMessage(QMNetMessageReceivePtr message)
    {
        received.push_back(
            {message->GetMessageId(), BufferBytes(*message->GetBuffer()), message->GetPosition()});
    }

    void BindAll(BaseConnection& connection)
    {
        for (int32_t id = 0; id < 256; ++id)
        {
            connection.RegisterMessageHandler(id, MakeClassCallback(this, &MessageRecorder::OnMessage));
        }
    }

    std::vector<ReceivedMessage> received;
};
