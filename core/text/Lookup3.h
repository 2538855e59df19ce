// Bob Jenkins' lookup3 hash functions as published (2006): the archive name hash and the
// string hashes of the file layer use hashlittle2 with both initial values 0.
#pragma once

#include <cstddef>
#include <cstdint>

// Hash of `length` 32-bit words.
uint32_t hashword(const uint32_t* key, size_t length, uint32_t initval);
// Two-result form of hashword: *pc and *pb are the initial values and receive the results.
void hashword2(const uint32_t* key, size_t length, uint32_t* pc, uint32_t* pb);
// Hash of `length` bytes read as little-endian groups; any alignment.
uint32_t hashlittle(const void* key, size_t length, uint32_t initval);
// Two-result form of hashlittle: *pc is the primary, *pb the secondary value, in and out.
void hashlittle2(const void* key, size_t length, uint32_t* pc, uint32_t* pb);
// Hash of `length` bytes read as big-endian groups.
uint32_t hashbig(const void* key, size_t length, uint32_t initval);
// Two-result form of hashbig, returning both final values like hashlittle2.
void hashbig2(const void* key, size_t length, uint32_t* pc, uint32_t* pb);

// The 64-bit name hash used by the package archives: hashlittle2 with both initial values 0,
// primary result in the low 32 bits and secondary result in the high 32 bits.
uint64_t HashLittle64(const void* key, size_t length);
