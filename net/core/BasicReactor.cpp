// One readiness pass: every connection enters its socket, one poll that never waits, then every
// connection acts on what was reported for its socket and then checks its timers.
#include "net/core/BasicReactor.h"

#include "net/core/Connection.h"
#include "net/core/SocketSet.h"

#include <vector>

void BasicReactor::AddConnection(const std::shared_ptr<IConnection>& connection)
{
    if (connection)
    {
        m_connections.insert(connection);
    }
}

void BasicReactor::Poll()
{
    SocketSet set;
    for (const std::shared_ptr<IConnection>& connection : m_connections)
    {
        connection->PrepareSelect(set, true, true, true);
    }
    const int result = set.Select(0);
    if (result == kSocketError)
    {
        SocketSetLastError(0);
    }
    else if (result > 0)
    {
        for (const std::shared_ptr<IConnection>& connection : m_connections)
        {
            connection->ProcessSelect(set, true, true, true);
        }
    }
    // Time-outs run on every pass, also when no socket had anything to report.
    for (const std::shared_ptr<IConnection>& connection : m_connections)
    {
        connection->Update();
    }
}
