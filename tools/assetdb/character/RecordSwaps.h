// Byte-order reversal of one record field in place, for turning character records into the
// other byte order.
#pragma once

#include <cstdint>

namespace tessmor
{
void SwapInt32InPlace(int32_t* value);
void SwapFloatInPlace(float* value);
// Answers the reversed word.
uint32_t ByteSwap32InPlace(uint32_t* value);
// The 16-bit field at `bytes`; fields of packed records sit at any byte offset.
void SwapInt16At(uint8_t* bytes);
// The 32-bit field at `bytes`.
void SwapInt32At(uint8_t* bytes);
} // namespace tessmor
