// Terrain patch records of the database: one per (zone, column, row), each depending on the
// zone's "sector.dat" source, found through a sorted index that catches up lazily.
#pragma once

#include <cstddef>
#include <cstdint>

namespace CorvAssets
{
class Database;
}

namespace tessmor
{

constexpr size_t kPatchRecordSize = 28;
constexpr size_t kPatchFileNameCapacity = 500;

// The record's table index; creates the record when the key is new.
int32_t GetPatchIndex(CorvAssets::Database& db, uint16_t zone, uint8_t x, uint8_t y);
// The record, or null for an index past the table.
uint8_t* GetPatch(CorvAssets::Database& db, int32_t index);
// The patch image path, truncated to the capacity; false with an empty text for an index past
// the table.
bool GetPatchFileName(CorvAssets::Database& db, int32_t index, char* out,
                      size_t capacity = kPatchFileNameCapacity);

uint16_t PatchZone(const uint8_t* record);
uint8_t PatchColumn(const uint8_t* record);
uint8_t PatchRow(const uint8_t* record);
// The record's dependency entry (the record plus its offset word).
uint8_t* PatchDependency(uint8_t* record);

} // namespace tessmor
