// Sets of 64-bit name hashes: the same 64-bit lookup3 hash the package archives key names by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>

using NameSet = std::unordered_set<uint64_t>;

// False for a null or empty text.
bool HashName(const char* text, uint64_t* out);
void NameSetAdd(NameSet& set, const char* text);
bool NameSetContains(const NameSet& set, const char* text);
