// Interlocked increment and decrement of 32-bit values, returning the new value.
#pragma once

#include <atomic>
#include <cstdint>

inline uint32_t NiAtomicIncrement(uint32_t& value)
{
    return std::atomic_ref<uint32_t>(value).fetch_add(1) + 1;
}

inline uint32_t NiAtomicDecrement(uint32_t& value)
{
    return std::atomic_ref<uint32_t>(value).fetch_sub(1) - 1;
}

inline int32_t NiAtomicIncrement(int32_t& value)
{
    return std::atomic_ref<int32_t>(value).fetch_add(1) + 1;
}

inline int32_t NiAtomicDecrement(int32_t& value)
{
    return std::atomic_ref<int32_t>(value).fetch_sub(1) - 1;
}
