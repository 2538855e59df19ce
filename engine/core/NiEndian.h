// Byte swapping of buffers element by element, each element described by its component sizes.
#pragma once

#include <cstddef>
#include <cstdint>

class NiEndian
{
public:
    // Reverses each 2-, 4- or 8-byte component of every element in place (1-byte components and
    // other widths stay); elements repeat until totalBytes is covered.
    static void SwapComponents(void* buffer, uint32_t totalBytes, const uint32_t* componentSizes,
                               uint32_t componentCount);
    static void Swap16(void* buffer, uint32_t count = 1);
    static void Swap32(void* buffer, uint32_t count = 1);
    static void Swap64(void* buffer, uint32_t count = 1);
    static void Swap(uint8_t* first, uint8_t* second);
    static bool IsLittleEndian() { return true; }
};
