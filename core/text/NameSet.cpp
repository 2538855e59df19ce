// Name-hash sets over the 64-bit lookup3 name hash.
#include "core/text/NameSet.h"

#include "core/text/Lookup3.h"

#include <cstring>

bool HashName(const char* text, uint64_t* out)
{
    if (!text || !*text || !out)
        return false;
    *out = HashLittle64(text, std::strlen(text));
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
