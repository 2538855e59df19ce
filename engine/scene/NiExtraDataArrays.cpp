// Owned strings and arrays of the extra-data family.
#include "engine/scene/NiExtraDataArrays.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"

#include <cstring>

namespace NiExtraDataArrays
{
char* CopyString(const char* text)
{
    if (text == nullptr || text[0] == '\0')
    {
        return nullptr;
    }
    const size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(NiMalloc(length));
    std::memcpy(copy, text, length);
    return copy;
}

void FreeStrings(char**& strings, uint32_t count)
{
    if (strings == nullptr)
    {
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        NiFree(strings[i]);
    }
    NiFree(strings);
    strings = nullptr;
}

char** CopyStrings(const char* const* strings, uint32_t count)
{
    if (strings == nullptr || count == 0)
    {
        return nullptr;
    }
    auto** copy = static_cast<char**>(NiMalloc(sizeof(char*) * count));
    for (uint32_t i = 0; i < count; ++i)
    {
        copy[i] = CopyString(strings[i]);
    }
    return copy;
}

bool EqualStrings(const char* const* a, const char* const* b, uint32_t count)
{
    if (a == nullptr || b == nullptr)
    {
        return a == b;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        if (a[i] == nullptr || b[i] == nullptr)
        {
            if (a[i] != b[i])
            {
                return false;
            }
        }
        else if (std::strcmp(a[i], b[i]) != 0)
        {
            return false;
        }
    }
    return true;
}

void* CopyBytes(const void* bytes, uint32_t size)
{
    if (bytes == nullptr || size == 0)
    {
        return nullptr;
    }
    void* copy = NiMalloc(size);
    std::memcpy(copy, bytes, size);
    return copy;
}

uint32_t ReadCount(NiStream& stream, uint32_t minEntryBytes)
{
    uint32_t count = 0;
    if (!stream.Read(count))
    {
        return 0;
    }
    if (minEntryBytes != 0 && count > stream.GetRemainingInput() / minEntryBytes)
    {
        stream.MarkCorrupt();
        return 0;
    }
    return count;
}

char** LoadStrings(NiStream& stream, uint32_t count)
{
    if (count == 0)
    {
        return nullptr;
    }
    auto** strings = static_cast<char**>(NiMalloc(sizeof(char*) * count));
    for (uint32_t i = 0; i < count; ++i)
    {
        strings[i] = nullptr;
        stream.LoadCString(strings[i]);
    }
    return strings;
}

void SaveStrings(NiStream& stream, const char* const* strings, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        stream.SaveCString(strings != nullptr ? strings[i] : nullptr);
    }
}
} // namespace NiExtraDataArrays
