// Byte swapping of 16-bit values in place, for UTF-16 text stored in the other byte order.
#pragma once

#include <cstddef>
#include <cstdint>

void SwapBytes16(uint16_t* value);
void SwapBytes16Array(uint16_t* values, size_t count);
