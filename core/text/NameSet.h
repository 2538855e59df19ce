// Sets of 64-bit name hashes. The hash is the file system's 64-bit lookup3 name hash, which
// lives above this layer, so the program installs it at start-up (SetNameHashFunction).
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>

using NameSet = std::unordered_set<uint64_t>;
using NameHashFunction = uint64_t (*)(const void* bytes, size_t length);

// Installs the 64-bit hash HashName uses; null removes it.
void SetNameHashFunction(NameHashFunction function);

// False for a null or empty text, and while no hash function is installed.
bool HashName(const char* text, uint64_t* out);
void NameSetAdd(NameSet& set, const char* text);
bool NameSetContains(const NameSet& set, const char* text);
