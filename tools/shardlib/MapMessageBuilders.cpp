// Sea-chart message builders.
#include "tools/shardlib/MapMessageBuilders.h"

namespace
{
void Put16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

void Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    Put16(bytes, static_cast<uint16_t>(value >> 16));
    Put16(bytes, static_cast<uint16_t>(value));
}

std::vector<uint8_t> MapDetails(uint8_t id, const ShardChart& chart)
{
    std::vector<uint8_t> bytes{id};
    Put32(bytes, chart.serial);
    for (const uint16_t field :
         {chart.art, chart.x1, chart.y1, chart.x2, chart.y2, chart.width, chart.height})
        Put16(bytes, field);
    return bytes;
}
} // namespace

std::vector<uint8_t> BuildMapDetailsMessage(const ShardChart& chart)
{
    return MapDetails(0x90, chart);
}

std::vector<uint8_t> BuildMapDetailsWithFacetMessage(const ShardChart& chart, uint16_t facet)
{
    std::vector<uint8_t> bytes = MapDetails(0xF5, chart);
    Put16(bytes, facet);
    return bytes;
}

std::vector<uint8_t> BuildMapCommandMessage(uint32_t serial, uint8_t command, uint8_t index, uint16_t x,
                                            uint16_t y)
{
    std::vector<uint8_t> bytes{0x56};
    Put32(bytes, serial);
    bytes.push_back(command);
    bytes.push_back(index);
    Put16(bytes, x);
    Put16(bytes, y);
    return bytes;
}
