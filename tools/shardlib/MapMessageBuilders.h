// The server's sea-chart messages: map details (0x90), map details with a facet (0xF5) and the
// map command (0x56), whole messages with the id first, fields big-endian.
#pragma once

#include <cstdint>
#include <vector>

struct ShardChart
{
    uint32_t serial = 0;
    uint16_t art = 0x139D;
    uint16_t x1 = 0;
    uint16_t y1 = 0;
    uint16_t x2 = 0;
    uint16_t y2 = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

std::vector<uint8_t> BuildMapDetailsMessage(const ShardChart& chart);
std::vector<uint8_t> BuildMapDetailsWithFacetMessage(const ShardChart& chart, uint16_t facet);
std::vector<uint8_t> BuildMapCommandMessage(uint32_t serial, uint8_t command, uint8_t index, uint16_t x,
                                            uint16_t y);
