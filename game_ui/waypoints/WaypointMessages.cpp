// Reading the waypoint messages, bounded by the bytes received.
#include "game_ui/waypoints/WaypointMessages.h"

namespace qm_waypoints
{
namespace
{
// Big-endian fields at fixed offsets; what lies past the end reads as 0.
class WaypointFieldReader
{
public:
    WaypointFieldReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint32_t Read(size_t offset, size_t bytes) const
    {
        if (m_data == nullptr || offset + bytes > m_size)
            return 0;
        uint32_t value = 0;
        for (size_t i = 0; i < bytes; ++i)
            value = (value << 8) | m_data[offset + i];
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

constexpr size_t kArgumentsOffset = 21;
} // namespace

WaypointServerRecord ReadWaypointAddRecord(const uint8_t* data, size_t size)
{
    const WaypointFieldReader reader(data, size);
    WaypointServerRecord record;
    record.serial = reader.Read(3, 4);
    record.x = static_cast<uint16_t>(reader.Read(7, 2));
    record.y = static_cast<uint16_t>(reader.Read(9, 2));
    record.z = static_cast<int8_t>(static_cast<uint8_t>(reader.Read(11, 1)));
    record.facet = static_cast<uint8_t>(reader.Read(12, 1));
    record.type = static_cast<uint16_t>(reader.Read(13, 2));
    record.flags = static_cast<uint16_t>(reader.Read(15, 2));
    record.nameId = reader.Read(17, 4);
    size_t offset = kArgumentsOffset;
    while (data != nullptr && offset + 2 <= size)
    {
        std::u16string argument;
        while (offset + 2 <= size)
        {
            // Big-endian read, bytes exchanged: the strings travel little-endian.
            const auto unit = static_cast<char16_t>(data[offset] | (data[offset + 1] << 8));
            offset += 2;
            if (unit == 0)
                break;
            argument.push_back(unit);
        }
        record.arguments.push_back(std::move(argument));
    }
    return record;
}

uint32_t ReadWaypointRemoveSerial(const uint8_t* data, size_t size)
{
    return WaypointFieldReader(data, size).Read(1, 4);
}
} // namespace qm_waypoints
