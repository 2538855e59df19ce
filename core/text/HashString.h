// The one string hash of the client's name tables: Bob Jenkins' published lookup2 function.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kHashStringSeed = 0x67520592;

uint32_t Lookup2Hash(const void* key, size_t length, uint32_t initval);
// Lookup2Hash of the 12 bytes of three words stored little-endian, without the byte copy.
uint32_t Lookup2HashWords(uint32_t word0, uint32_t word1, uint32_t word2, uint32_t initval);
// Lookup2Hash of the text's bytes without the terminator, seeded with kHashStringSeed.
uint32_t HashString(const char* text);
