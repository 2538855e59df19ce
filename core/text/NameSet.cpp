// Name-hash sets over an installed 64-bit hash.
#include "core/text/NameSet.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<NameHashFunction> g_nameHash{nullptr};
} // namespace

void SetNameHashFunction(NameHashFunction function)
{
    g_nameHash.store(function, std::memory_order_release);
}

bool HashName(const char* text, uint64_t* out)
{
    const NameHashFunction hash = g_nameHash.load(std::memory_order_acquire);
    if (!text || !*text || !out || !hash)
        return false;
    *out = hash(text, std::strlen(text));
    return true;
}

void NameSetAdd(NameSet& set, const char* text)
{
    uint64_t h;
    if (HashName(text, &h))
        set.insert(h);
}

bool NameSetContains(const NameSet& set, const char* text)
{
    uint64_t h;
    return HashName(text, &h) && set.count(h) != 0;
}
