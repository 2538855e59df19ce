// What an asset is to the asset manager and its cache: something that reports its memory and
// may forbid its eviction.
#pragma once

#include <cstdint>

class IMemoryReport
{
public:
    virtual uint32_t GetMemorySize() const = 0;
    virtual ~IMemoryReport() = default;
};

class IAsset : public IMemoryReport
{
public:
    // Assets that must stay loaded answer false; the cache then never evicts them.
    virtual bool CanRelease() const { return true; }
};
