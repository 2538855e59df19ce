// The socket layer over loopback: error numbering, polling, scatter sends beyond the system's
// piece limit, and sends to a vanished peer that must fail rather than raise a signal.
#include "platform/Socket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace
{
constexpr uint32_t kLoopback = 0x7F000001;

struct ConnectedPair
{
    SocketHandle listener = kInvalidSocket;
    SocketHandle client = kInvalidSocket;
    SocketHandle server = kInvalidSocket;

    ConnectedPair()
    {
        listener = SocketCreate(SocketKind::Stream);
        SocketBind(listener, kLoopback, 0);
        SocketListen(listener, 1);
        uint16_t port = 0;
        SocketGetLocalName(listener, nullptr, &port);
        client = SocketCreate(SocketKind::Stream);
        SocketConnect(client, kLoopback, port);
        server = SocketAccept(listener, nullptr, nullptr);
    }
    ~ConnectedPair()
    {
        for (SocketHandle s : {listener, client, server})
        {
            if (s != kInvalidSocket)
            {
                SocketClose(s);
            }
        }
    }
};
} // namespace

TEST(SocketTest, ErrnoValuesMapToTheClassicNumbers)
{
    EXPECT_EQ(SocketErrorFromErrno(0), 0);
    EXPECT_EQ(SocketErrorFromErrno(EAGAIN), kSocketErrorWouldBlock);
    EXPECT_EQ(SocketErrorFromErrno(EINPROGRESS), kSocketErrorInProgress);
    EXPECT_EQ(SocketErrorFromErrno(ECONNREFUSED), kSocketErrorConnectionRefused);
    EXPECT_EQ(SocketErrorFromErrno(EPIPE), kSocketErrorConnectionReset);
    EXPECT_EQ(SocketErrorFromErrno(ELOOP), kSocketErrorOtherBase + ELOOP);
}

TEST(SocketTest, NonBlockingReceiveWithNothingReportsWouldBlock)
{
    ConnectedPair pair;
    ASSERT_NE(pair.server, kInvalidSocket);
    ASSERT_EQ(SocketSetNonBlocking(pair.server, true), 0);
    uint8_t byte = 0;
    SocketSetLastError(0);
    EXPECT_EQ(SocketReceive(pair.server, &byte, 1), kSocketError);
    EXPECT_EQ(SocketGetLastError(), kSocketErrorWouldBlock);
}

TEST(SocketTest, PollReportsReadabilityAndWritability)
{
    ConnectedPair pair;
    SocketPollEntry entries[2];
    entries[0].socket = pair.server;
    entries[0].wantRead = true;
    entries[0].wantError = true;
    entries[1].socket = pair.client;
    entries[1].wantWrite = true;
    EXPECT_EQ(SocketPoll(entries, 2, 0), 1);
    EXPECT_FALSE(entries[0].readable);
    EXPECT_TRUE(entries[1].writable);

    const uint8_t byte = 7;
    const SocketBuffer piece{&byte, 1};
    size_t sent = 0;
    ASSERT_EQ(SocketSendScatter(pair.client, &piece, 1, &sent), 0);
    EXPECT_EQ(SocketPoll(entries, 2, 1000), 2);
    EXPECT_TRUE(entries[0].readable);
    EXPECT_FALSE(entries[0].failed);
}

TEST(SocketTest, ScatterSendTakesMorePiecesThanOneCallAllows)
{
    ConnectedPair pair;
    std::vector<uint8_t> bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    std::vector<SocketBuffer> pieces;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        pieces.push_back({&bytes[i], 1});
    }
    size_t sent = 0;
    ASSERT_EQ(SocketSendScatter(pair.client, pieces.data(), pieces.size(), &sent), 0);
    EXPECT_EQ(sent, bytes.size());
    std::vector<uint8_t> received;
    while (received.size() < bytes.size())
    {
        uint8_t buffer[4096];
        const long got = SocketReceive(pair.server, buffer, sizeof(buffer));
        ASSERT_GT(got, 0);
        received.insert(received.end(), buffer, buffer + got);
    }
    EXPECT_EQ(received, bytes);
}

TEST(SocketTest, SendToAClosedPeerFailsWithoutASignal)
{
    ConnectedPair pair;
    SocketClose(pair.server);
    pair.server = kInvalidSocket;
    std::vector<uint8_t> bytes(65536, 1);
    const SocketBuffer piece{bytes.data(), bytes.size()};
    int result = 0;
    for (int i = 0; i < 50 && result == 0; ++i)
    {
        size_t sent = 0;
        result = SocketSendScatter(pair.client, &piece, 1, &sent);
    }
    EXPECT_EQ(result, kSocketError);
    EXPECT_EQ(SocketGetLastError(), kSocketErrorConnectionReset);
}

TEST(SocketTest, HostNameResolvesAndAddressesFormat)
{
    uint32_t address = 0;
    ASSERT_TRUE(SocketResolveHostName("localhost", &address));
    EXPECT_EQ(address >> 24, 127u);
    EXPECT_FALSE(SocketResolveHostName("no-such-host.invalid", &address));
    char text[16];
    SocketFormatAddress(0x0A000001, text, sizeof(text));
    EXPECT_STREQ(text, "10.0.0.1");
    char name[256];
    EXPECT_EQ(SocketGetHostName(name, sizeof(name)), 0);
}
