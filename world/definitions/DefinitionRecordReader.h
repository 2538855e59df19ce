// Field readers shared by the definition records: dictionary strings with a range check and the
// flag bytes that must hold 0 or 1. Everything else is read with ReadBlobValue directly.
#pragma once

#include <cstdint>
#include <string>

class Blob;

// A u32 string-dictionary index. An index outside the dictionary (or no dictionary loaded)
// gives an empty string and clears ok; a read past the end leaves `out` unchanged.
bool ReadRecordString(const Blob& blob, uint32_t& cursor, std::string& out, bool& ok);

// A byte that must be 0 or 1: any other value clears ok and counts as false. A read past the
// end leaves `value` unchanged.
bool ReadRecordFlag01(const Blob& blob, uint32_t& cursor, bool& value, bool& ok);

// How many entries of `entrySize` bytes can still follow the cursor: counts read from a record
// are clamped by it before anything is reserved.
uint32_t RecordEntriesLeft(const Blob& blob, uint32_t cursor, uint32_t entrySize);
