// The poll of every connection once per frame: one readiness pass with a zero time-out over
// all registered connections. There is no network thread.
#pragma once

#include <memory>
#include <set>

class IConnection;

class INetReactor
{
public:
    virtual void AddConnection(const std::shared_ptr<IConnection>& connection) = 0;
    virtual void Poll() = 0;

protected:
    ~INetReactor() = default;
};

class BasicReactor final : public INetReactor
{
public:
    // Adding a connection twice keeps one entry; connections are never removed.
    void AddConnection(const std::shared_ptr<IConnection>& connection) override;
    void Poll() override;

    size_t GetConnectionCount() const { return m_connections.size(); }

private:
    std::set<std::shared_ptr<IConnection>> m_connections;
};
