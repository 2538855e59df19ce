// 16-bit byte swapping.
#include "core/text/ByteOrder.h"

void SwapBytes16(uint16_t* value)
{
    if (value)
        *value = static_cast<uint16_t>((*value >> 8) | (*value << 8));
}

void SwapBytes16Array(uint16_t* values, size_t count)
{
    if (!values)
        return;
    for (size_t i = 0; i < count; ++i)
        SwapBytes16(values + i);
}
