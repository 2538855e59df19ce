// The event the world raises when the player's facet changes, with the new facet number.
#pragma once

#include "core/events/Event.h"

#include <cstdint>

class FacetChangeEvent final : public Event
{
public:
    static constexpr uint32_t kId = 0x30002;

    explicit FacetChangeEvent(int32_t facet) : Event(kId), m_facet(facet) {}
    int32_t GetFacet() const { return m_facet; }

private:
    int32_t m_facet;
};
