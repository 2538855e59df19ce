// The working set of one readiness pass: read, write and error interest for up to 64 sockets
// each, answered by a poll with a time-out.
#pragma once

#include "platform/Socket.h"

#include <cstdint>

class SocketSet
{
public:
    static constexpr uint32_t kCapacity = 64;

    void Clear();
    // Enters the socket into each set asked for, once, while the set has room.
    void Add(SocketHandle socket, bool read, bool write, bool error);
    // Membership of the socket in the ready read, write and error sets after Select.
    void Test(SocketHandle socket, bool& read, bool& write, bool& error) const;
    // Polls the entered sockets; the number ready, or kSocketError.
    int Select(int timeoutMs);

    uint32_t GetCount(int set) const { return m_sets[set].count; }
    SocketHandle GetHighest() const { return m_highest; }

private:
    struct Set
    {
        uint32_t count = 0;
        SocketHandle sockets[kCapacity] = {};
        bool ready[kCapacity] = {};
    };

    static bool Contains(const Set& set, SocketHandle socket, bool readyOnly);

    Set m_sets[3]; // read, write, error
    SocketHandle m_highest = kInvalidSocket;
};
