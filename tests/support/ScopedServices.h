// Installs one object as several of its service interfaces for the lifetime of a scope, as
// ScopedService does for one, and puts back what each slot held before.
#pragma once

#include "core/static/ServiceSlot.h"

#include <tuple>

template <typename... Interfaces> class ScopedServices
{
public:
    template <typename Object>
    explicit ScopedServices(Object& object) : m_slots(static_cast<Interfaces*>(&object)...)
    {
    }
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    std::tuple<ScopedService<Interfaces>...> m_slots;
};
