// The base of every event posted through an EventProcessor: a 32-bit id made of a 16-bit
// category and a 16-bit number.
#pragma once

#include <cstdint>

constexpr uint32_t MakeEventId(uint16_t category, uint16_t number)
{
    return (static_cast<uint32_t>(category) << 16) | number;
}

class Event
{
public:
    explicit Event(uint32_t id) : m_id(id) {}
    virtual ~Event() = default;

    uint32_t GetId() const { return m_id; }

private:
    uint32_t m_id;
};
