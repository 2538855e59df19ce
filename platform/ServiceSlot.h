// One process-wide slot per service interface: the implementation its owner installed, or, until
// then, the interface's default. It lives at the lowest level so that the platform's own services
// (the clipboard, the machine probes) are reached the same way as everything above them;
// everything above the platform includes it through core/static/ServiceSlot.h.
#pragma once

#include <atomic>

// What a slot answers with while nothing is installed: the interface's own quiet bodies. An
// interface whose default is an implementation of its own (the system clock, the SDL clipboard)
// declares a specialisation right after the interface in its header and defines it in its source.
template <typename Interface> Interface& DefaultService()
{
    static Interface quiet;
    return quiet;
}

template <typename Interface> class ServiceSlot
{
public:
    // Null restores the default. The service must outlive its installation. Any thread.
    static void Install(Interface* service) { s_installed.store(service); }
    // Empties the slot if `mine` is still what it holds; a service installed since stays. For an
    // owner going away that cannot know whether someone replaced it. Any thread.
    static void Remove(Interface* mine)
    {
        Interface* expected = mine;
        s_installed.compare_exchange_strong(expected, nullptr);
    }
    // Null while nothing is installed, for the callers to whom absence means something.
    static Interface* GetInstalled() { return s_installed.load(); }
    static Interface& Get()
    {
        Interface* const installed = s_installed.load();
        return installed != nullptr ? *installed : DefaultService<Interface>();
    }

private:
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
