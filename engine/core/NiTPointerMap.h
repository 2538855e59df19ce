// Hash map keyed by pointer-sized values (pointers or integers): a key's bucket is the key taken
// as an unsigned 32-bit number modulo the bucket count.
#pragma once

#include "engine/core/NiTMapBase.h"

#include <type_traits>

template <class TKey, class TVal> class NiTPointerMap : public NiTMapBase<TKey, TVal>
{
public:
    explicit NiTPointerMap(uint32_t hashSize = NiTMapBase<TKey, TVal>::kDefaultBuckets)
        : NiTMapBase<TKey, TVal>(hashSize)
    {
    }
    ~NiTPointerMap() override { this->RemoveAll(); }

protected:
    uint32_t KeyToHashIndex(TKey key) const override
    {
        uint32_t value;
        if constexpr (std::is_pointer_v<TKey>)
        {
            value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
        }
        else
        {
            value = static_cast<uint32_t>(key);
        }
        return value % this->GetHashSize();
    }
};
