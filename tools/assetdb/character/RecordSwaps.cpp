// Field reversal over the engine's byte swapper.
#include "tools/assetdb/character/RecordSwaps.h"

#include "engine/core/NiEndian.h"

namespace tessmor
{
void SwapInt32InPlace(int32_t* value)
{
    NiEndian::Swap32(value);
}

void SwapFloatInPlace(float* value)
{
    NiEndian::Swap32(value);
}

uint32_t ByteSwap32InPlace(uint32_t* value)
{
    NiEndian::Swap32(value);
    return *value;
}

void SwapInt16At(uint8_t* bytes)
{
    NiEndian::Swap16(bytes);
}

void SwapInt32At(uint8_t* bytes)
{
    // Only the bytes are touched, so a field at any offset will do.
    SwapInt32InPlace(reinterpret_cast<int32_t*>(bytes));
}
} // namespace tessmor
