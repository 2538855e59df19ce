// The request to move the player to a place of a facet (event 0x2002E), raised by the radar's
// scripts for whoever is allowed to carry it out.
#pragma once

#include "core/events/Event.h"

#include <cstdint>

namespace Core
{
class TeleportRequest final : public Event
{
public:
    static constexpr uint32_t kEventId = 0x2002E;

    TeleportRequest(int32_t x, int32_t y, int32_t facet) : Event(kEventId), m_x(x), m_y(y), m_facet(facet) {}

    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    int32_t GetFacet() const { return m_facet; }

private:
    int32_t m_x;
    int32_t m_y;
    int32_t m_facet;
};
} // namespace Core
