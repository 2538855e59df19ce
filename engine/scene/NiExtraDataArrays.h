// Helpers shared by the array-valued extra data: owned copies of strings and value arrays,
// their comparison, and bounded reads of counts from scene files.
#pragma once

#include <cstdint>

class NiStream;

namespace NiExtraDataArrays
{
// A copy made with NiMalloc; null for a null or empty text.
char* CopyString(const char* text);
// Frees each entry, then the array.
void FreeStrings(char**& strings, uint32_t count);
// A new array of copies (null entries stay null); null for a count of 0 or no source.
char** CopyStrings(const char* const* strings, uint32_t count);
// Two null entries are equal; a null and a non-null entry are not.
bool EqualStrings(const char* const* a, const char* const* b, uint32_t count);
// A byte-exact copy with NiMalloc; null for no bytes.
void* CopyBytes(const void* bytes, uint32_t size);

// Reads a count whose entries take at least minEntryBytes each in the file; a count the
// remaining bytes cannot hold marks the load corrupt and gives 0.
uint32_t ReadCount(NiStream& stream, uint32_t minEntryBytes);
// Reads count strings into a new array; null when count is 0.
char** LoadStrings(NiStream& stream, uint32_t count);
void SaveStrings(NiStream& stream, const char* const* strings, uint32_t count);
} // namespace NiExtraDataArrays
