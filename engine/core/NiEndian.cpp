// Per-component byte swapping.
#include "engine/core/NiEndian.h"

#include <algorithm>

void NiEndian::Swap(uint8_t* first, uint8_t* second)
{
    const uint8_t value = *first;
    *first = *second;
    *second = value;
}

void NiEndian::Swap16(void* buffer, uint32_t count)
{
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < count; ++i, bytes += 2)
    {
        std::reverse(bytes, bytes + 2);
    }
}

void NiEndian::Swap32(void* buffer, uint32_t count)
{
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < count; ++i, bytes += 4)
    {
        std::reverse(bytes, bytes + 4);
    }
}

void NiEndian::Swap64(void* buffer, uint32_t count)
{
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < count; ++i, bytes += 8)
    {
        std::reverse(bytes, bytes + 8);
    }
}

void NiEndian::SwapComponents(void* buffer, uint32_t totalBytes, const uint32_t* componentSizes,
                              uint32_t componentCount)
{
    if (buffer == nullptr || componentSizes == nullptr || componentCount == 0 ||
        (componentCount == 1 && componentSizes[0] == 1))
    {
        return;
    }
    uint32_t elementSize = 0;
    for (uint32_t i = 0; i < componentCount; ++i)
    {
        elementSize += componentSizes[i];
    }
    if (elementSize == 0)
    {
        return;
    }
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    uint32_t offset = 0;
    // Only whole components are swapped; a trailing partial one is left as it is.
    while (offset < totalBytes)
    {
        for (uint32_t i = 0; i < componentCount && offset < totalBytes; ++i)
        {
            const uint32_t size = componentSizes[i];
            if (offset + size > totalBytes)
            {
                return;
            }
            if (size == 2 || size == 4 || size == 8)
            {
                std::reverse(bytes + offset, bytes + offset + size);
            }
            offset += size;
        }
    }
}
