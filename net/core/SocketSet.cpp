// Readiness sets over poll(): the three interest sets are merged per socket for one call and
// split again into ready flags per set.
#include "net/core/SocketSet.h"

#include <vector>

void SocketSet::Clear()
{
    for (Set& set : m_sets)
    {
        set.count = 0;
    }
    m_highest = kInvalidSocket;
}

bool SocketSet::Contains(const Set& set, SocketHandle socket, bool readyOnly)
{
    for (uint32_t i = 0; i < set.count; ++i)
    {
        if (set.sockets[i] == socket)
        {
            return !readyOnly || set.ready[i];
        }
    }
    return false;
}

void SocketSet::Add(SocketHandle socket, bool read, bool write, bool error)
{
    const bool wanted[3] = {read, write, error};
    for (int s = 0; s < 3; ++s)
    {
        Set& set = m_sets[s];
        if (wanted[s] && !Contains(set, socket, false) && set.count < kCapacity)
        {
            set.sockets[set.count] = socket;
            set.ready[set.count] = false;
            ++set.count;
        }
    }
    if (socket > m_highest)
    {
        m_highest = socket;
    }
}

void SocketSet::Test(SocketHandle socket, bool& read, bool& write, bool& error) const
{
    read = Contains(m_sets[0], socket, true);
    write = Contains(m_sets[1], socket, true);
    error = Contains(m_sets[2], socket, true);
}

int SocketSet::Select(int timeoutMs)
{
    std::vector<SocketPollEntry> entries;
    entries.reserve(kCapacity);
    for (int s = 0; s < 3; ++s)
    {
        for (uint32_t i = 0; i < m_sets[s].count; ++i)
        {
            const SocketHandle socket = m_sets[s].sockets[i];
            SocketPollEntry* entry = nullptr;
            for (SocketPollEntry& existing : entries)
            {
                if (existing.socket == socket)
                {
                    entry = &existing;
                    break;
                }
            }
            if (entry == nullptr)
            {
                entries.push_back(SocketPollEntry{});
                entry = &entries.back();
                entry->socket = socket;
            }
            entry->wantRead |= (s == 0);
            entry->wantWrite |= (s == 1);
            entry->wantError |= (s == 2);
        }
    }
    const int result = SocketPoll(entries.data(), entries.size(), timeoutMs);
    if (result < 0)
    {
        return result;
    }
    int ready = 0;
    for (int s = 0; s < 3; ++s)
    {
        Set& set = m_sets[s];
        for (uint32_t i = 0; i < set.count; ++i)
        {
            for (const SocketPollEntry& entry : entries)
            {
                if (entry.socket == set.sockets[i])
                {
                    set.ready[i] = s == 0 ? entry.readable : (s == 1 ? entry.writable : entry.failed);
                    break;
                }
            }
            ready += set.ready[i] ? 1 : 0;
        }
    }
    return ready;
}
