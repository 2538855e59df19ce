// One process-wide slot per service interface: the implementation its owner installed, or, until
// then, the interface's own quiet defaults. Every service interface of the client that answers
// as an absent subsystem by default is reached this way, so that each owner installs its part
// on its own, and a test's scope installs and removes its stand-in the same way.
#pragma once

#include <atomic>

template <typename Interface> class ServiceSlot
{
public:
    // Null restores the quiet defaults. The service must outlive its installation. Any thread.
    static void Install(Interface* service) { s_installed.store(service); }
    static Interface* GetInstalled() { return s_installed.load(); }
    static Interface& Get()
    {
        Interface* const installed = s_installed.load();
        return installed != nullptr ? *installed : Quiet();
    }

private:
    static Interface& Quiet()
    {
        static Interface quiet;
        return quiet;
    }

    static inline std::atomic<Interface*> s_installed{nullptr};
};

template <typename Interface> Interface& GetService()
{
    return ServiceSlot<Interface>::Get();
}

// Installs a service for the lifetime of a scope and puts back what was installed before.
template <typename Interface> class ScopedService
{
public:
    explicit ScopedService(Interface* service) : m_previous(ServiceSlot<Interface>::GetInstalled())
    {
        ServiceSlot<Interface>::Install(service);
    }
    ~ScopedService() { ServiceSlot<Interface>::Install(m_previous); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Interface* m_previous;
};
