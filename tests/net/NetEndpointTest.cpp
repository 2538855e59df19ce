// Endpoints and socket sets: connect states, receive results, UDP datagrams on loopback, the
// resolver's dotted-quad rules and the 64-socket set limit.
#include "net/core/NetEndpoint.h"
#include "net/buffers/BufferContainer.h"
#include "net/core/NetMessage.h"
#include "net/core/SocketSet.h"
#include "tests/support/net/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(NetEndpointTest, PendingConnectIsFinishedOnce)
{
    LoopbackListener listener;
    TCPEndpoint endpoint;
    EXPECT_TRUE(endpoint.IsClosed());
    ASSERT_TRUE(endpoint.Create());
    ASSERT_TRUE(endpoint.SetBlocking(false));
    ASSERT_TRUE(endpoint.Connect(kLoopbackAddress, listener.Port()));
    if (endpoint.WantsWrite())
    {
        EXPECT_TRUE(endpoint.IsConnecting());
        EXPECT_EQ(endpoint.GetLastError(), kSocketErrorWouldBlock);
        EXPECT_TRUE(endpoint.FinishConnect());
    }
    EXPECT_FALSE(endpoint.FinishConnect());
    EXPECT_FALSE(endpoint.WantsWrite());
}

TEST(NetEndpointTest, FailedConnectOnAnEndpointWithoutSocketRecordsTheError)
{
    TCPEndpoint endpoint;
    EXPECT_FALSE(endpoint.Connect(kLoopbackAddress, 1));
    EXPECT_FALSE(endpoint.WantsWrite());
    EXPECT_EQ(endpoint.GetLastError(), kSocketErrorBadHandle);
    endpoint.Close();
    EXPECT_TRUE(endpoint.IsClosed());
}

TEST(NetEndpointTest, ReceiveGivesZeroOnCloseAndOnError)
{
    LoopbackListener listener;
    TCPEndpoint endpoint;
    ASSERT_TRUE(endpoint.Create());
    ASSERT_TRUE(endpoint.Connect(kLoopbackAddress, listener.Port()));
    LoopbackPeer peer = listener.Accept();
    ASSERT_TRUE(endpoint.SetBlocking(false));
    uint8_t data[16];
    EXPECT_EQ(endpoint.ReceiveRaw(data, sizeof(data)), 0u);
    EXPECT_EQ(endpoint.GetLastError(), kSocketErrorWouldBlock);
    ASSERT_TRUE(peer.Write({1, 2, 3}));
    peer.Close();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(endpoint.ReceiveRaw(data, sizeof(data)), 3u);
    EXPECT_EQ(endpoint.ReceiveRaw(data, sizeof(data)), 0u);
    EXPECT_TRUE(endpoint.HasPeerClosed());
    EXPECT_EQ(endpoint.GetLastError(), kSocketErrorWouldBlock) << "a close records nothing";
}

TEST(NetEndpointTest, SendConsumesWhatWent)
{
    LoopbackListener listener;
    TCPEndpoint endpoint;
    ASSERT_TRUE(endpoint.Create());
    ASSERT_TRUE(endpoint.Connect(kLoopbackAddress, listener.Port()));
    LoopbackPeer peer = listener.Accept();
    BufferContainer queue;
    const uint8_t first[] = {1, 2, 3};
    const uint8_t second[] = {4, 5};
    queue.Append(std::make_shared<BasicNetBuffer>(first, 3));
    queue.Append(std::make_shared<BasicNetBuffer>(second, 2));
    queue.Consume(1);
    EXPECT_EQ(endpoint.Send(queue), 4u);
    EXPECT_EQ(queue.GetAvailable(), 0u);
    EXPECT_EQ(peer.Read(4), (std::vector<uint8_t>{2, 3, 4, 5}));
}

TEST(NetEndpointTest, UdpDatagramsOnLoopback)
{
    UDPEndpoint receiver;
    ASSERT_TRUE(receiver.Create());
    ASSERT_TRUE(receiver.SetReuseAddress(true));
    ASSERT_TRUE(receiver.SetBlocking(false));
    ASSERT_TRUE(UDPEndpoint::Bind({kLoopbackAddress, 0}, receiver));
    uint16_t port = 0;
    ASSERT_EQ(SocketGetLocalName(receiver.GetSocket(), nullptr, &port), 0);

    BasicNetBuffer buffer(1024);
    SocketAddress from{1, 1};
    EXPECT_EQ(UDPEndpoint::ReceiveFrom(from, receiver, buffer), -1);
    EXPECT_EQ(receiver.GetLastError(), kSocketErrorWouldBlock);
    EXPECT_EQ(from.address, 1u) << "left untouched on failure";

    UDPEndpoint sender;
    ASSERT_TRUE(sender.Create());
    ASSERT_TRUE(UDPEndpoint::Bind({kLoopbackAddress, 0}, sender));
    uint16_t senderPort = 0;
    SocketGetLocalName(sender.GetSocket(), nullptr, &senderPort);
    NetMessageSend ping;
    ping.WriteUInt8(0x01);
    ping.WriteUInt32(0xDEADBEEF);
    ASSERT_TRUE(UDPEndpoint::SendTo({kLoopbackAddress, port}, sender, ping));

    int32_t length = -1;
    for (int i = 0; i < 200 && length < 0; ++i)
    {
        length = UDPEndpoint::ReceiveFrom(from, receiver, buffer);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(length, 5);
    EXPECT_EQ(from.address, kLoopbackAddress);
    EXPECT_EQ(from.port, senderPort);
    EXPECT_EQ(buffer.GetData()[1], 0xDE);
}

TEST(NetEndpointTest, ResolveAddressRules)
{
    EXPECT_EQ(ResolveAddress("10.0.0.1"), 0x0A000001u);
    EXPECT_EQ(ResolveAddress("256.1.1.1"), ResolveAddress("0.1.1.1"));
    EXPECT_EQ(ResolveAddress("127.0.0.1:2593"), 0x7F000001u);
    EXPECT_EQ(ResolveAddress("no-such-host.invalid"), 0u);
    EXPECT_EQ(ResolveAddress(nullptr), 0u);
    EXPECT_EQ(ResolveAddress("localhost") >> 24, 127u);
}

TEST(SocketSetTest, AddsOnceAndStopsAtSixtyFour)
{
    SocketSet set;
    set.Add(5, true, false, true);
    set.Add(5, true, true, true);
    EXPECT_EQ(set.GetCount(0), 1u);
    EXPECT_EQ(set.GetCount(1), 1u);
    EXPECT_EQ(set.GetCount(2), 1u);
    for (SocketHandle s = 100; s < 163; ++s)
    {
        set.Add(s, true, false, false);
    }
    EXPECT_EQ(set.GetCount(0), 64u);
    set.Add(500, true, false, false);
    EXPECT_EQ(set.GetCount(0), 64u);
    EXPECT_EQ(set.GetHighest(), 500);
}

TEST(SocketSetTest, SelectReportsPerSet)
{
    LoopbackListener listener;
    TCPEndpoint endpoint;
    ASSERT_TRUE(endpoint.Create());
    ASSERT_TRUE(endpoint.Connect(kLoopbackAddress, listener.Port()));
    LoopbackPeer peer = listener.Accept();
    ASSERT_TRUE(peer.Write({1}));
    SocketSet set;
    set.Add(endpoint.GetSocket(), true, true, true);
    int ready = 0;
    for (int i = 0; i < 100 && ready < 2; ++i)
    {
        ready = set.Select(10);
    }
    EXPECT_EQ(ready, 2);
    bool read = false;
    bool write = false;
    bool error = true;
    set.Test(endpoint.GetSocket(), read, write, error);
    EXPECT_TRUE(read);
    EXPECT_TRUE(write);
    EXPECT_FALSE(error);
}
