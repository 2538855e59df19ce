// Hash map keyed by C strings. Keys are not copied: the map keeps the caller's pointer, so keys
// must outlive their entries. Keys compare byte for byte.
#pragma once

#include "engine/core/NiTMapBase.h"

#include <cstring>

template <class TVal> class NiTStringMap : public NiTMapBase<const char*, TVal>
{
public:
    explicit NiTStringMap(uint32_t hashSize = NiTMapBase<const char*, TVal>::kDefaultBuckets)
        : NiTMapBase<const char*, TVal>(hashSize)
    {
    }
    ~NiTStringMap() override { this->RemoveAll(); }

    // h = h * 33 + c over the bytes, each taken as a signed 8-bit value, in 32-bit arithmetic.
    static uint32_t HashString(const char* key)
    {
        uint32_t hash = 0;
        for (const char* c = key; *c; ++c)
        {
            hash = hash * 33 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
        }
        return hash;
    }

protected:
    uint32_t KeyToHashIndex(const char* key) const override { return HashString(key) % this->GetHashSize(); }
    bool IsKeysEqual(const char* key1, const char* key2) const override
    {
        return std::strcmp(key1, key2) == 0;
    }
};
