// The process-wide table of interned strings behind NiFixedString. A string lives in one shared,
// counted block; the table holds one reference of its own and frees the block when the last
// handle goes away.
#pragma once

#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiMemObject.h"
#include "engine/core/NiTArray.h"

#include <cstdint>

class NiGlobalStringTable : public NiMemObject
{
public:
    // The address of a block's characters: usable directly as a C string.
    using GlobalStringHandle = char*;

    static constexpr uint32_t kNumBuckets = 513;
    static constexpr uint32_t kBucketGrowBy = 10;
    // The block's length field is 16 bits wide; longer texts are not interned.
    static constexpr uint32_t kMaxLength = 0xFFFF;
    // Bytes in front of the characters: count (32 bits), length (16), bucket index (16).
    static constexpr uint32_t kHeaderSize = 8;

    // Created by the core library's start-up, destroyed at its shutdown.
    static void Create();
    static void Destroy();
    static bool Exists();

    // Interns a text and returns its handle with one reference for the caller; null for null, for
    // texts longer than kMaxLength and when the table does not exist.
    static GlobalStringHandle AddString(const char* text);
    // The handle of an interned text without adding a reference, or null.
    static GlobalStringHandle FindString(const char* text, uint32_t length);
    // Frees a block whose only remaining reference is the table's.
    static void RemoveString(const char* handle, uint32_t bucketIndex);

    static uint32_t GetRefCount(const char* handle);
    static void IncRefCount(const char* handle);
    // Drops one reference; the release that leaves only the table's reference frees the block.
    static void DecRefCount(const char* handle);
    static uint32_t GetLength(const char* handle);
    static uint32_t GetBucketIndex(const char* handle);

    // h = h * 33 + c over the characters taken as signed 8-bit values, modulo the bucket count.
    static uint32_t HashFunction(const char* text, uint32_t length);

    static uint32_t GetBucketSize(uint32_t bucket);
    static uint32_t GetMaxBucketSize();
    static uint32_t GetTotalNumberOfStrings();
    static uint32_t GetNumCollisions();

private:
    NiGlobalStringTable();
    ~NiGlobalStringTable();

    GlobalStringHandle FindLocked(const char* text, uint32_t length, uint32_t bucket) const;

    NiTPrimitiveArray<GlobalStringHandle>* m_buckets[kNumBuckets];
    NiCriticalSection m_lock;
    uint32_t m_stringCount = 0;
    uint32_t m_collisions = 0;
};
