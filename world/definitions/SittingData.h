// How a body sits on an object: six values in record order, the first a mask of the directions
// (bit n for direction n) in which the body can be shown.
#pragma once

#include <array>
#include <cstdint>

struct SittingData
{
    std::array<uint32_t, 6> values{};
};
