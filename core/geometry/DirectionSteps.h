// The cell step of each of the eight directions, shared by the client's movement and the test
// shard that answers its steps.
#pragma once

#include <cstdint>

// Directions run clockwise from north (0) in a grid whose y grows to the south; 8 is "none",
// whose step is zero.
constexpr int32_t kDirectionNone = 8;

struct DirectionStep
{
    int32_t dx;
    int32_t dy;
};
constexpr DirectionStep kDirectionSteps[9] = {{0, -1}, {1, -1}, {1, 0},   {1, 1}, {0, 1},
                                              {-1, 1}, {-1, 0}, {-1, -1}, {0, 0}};

// The step of `direction`; the zero step for 8 and for anything outside 0..8.
constexpr DirectionStep GetDirectionStep(int32_t direction)
{
    return direction >= 0 && direction <= 8 ? kDirectionSteps[direction] : kDirectionSteps[8];
}
