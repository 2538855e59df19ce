// Comma-separated fields: splitting a field off the front of a text into a buffer, popping
// fields off a shrinking line buffer, and typed parsers on top. A pair of '"' encloses text in
// which commas are plain characters. Field buffers are bounded: longer fields are cut.
#pragma once

#include <cstddef>
#include <cstdint>

// The buffer size of the typed parsers; fields longer than kCsvFieldSize - 1 are cut.
constexpr size_t kCsvFieldSize = 256;

// Copies the first field of text into buffer (cut to size - 1) and returns how many
// characters were consumed, i.e. the offset of the next field; 0 for null or empty input.
uint32_t CsvSplitField(const char* text, char* buffer, uint32_t size);
// Takes the first field off line into field (cut to fieldSize - 1 characters; the rest of
// the field is skipped) and moves the rest of the line to its front.
bool CsvPopField(char* line, char* field, size_t fieldSize = kCsvFieldSize);

bool CsvParseIntField(int32_t* out, char* line);
bool CsvParseUIntField(uint32_t* out, char* line);
bool CsvParseShortField(int16_t* out, char* line);
bool CsvParseUShortField(uint16_t* out, char* line);
bool CsvParseUnsignedField(uint32_t* out, char* line, int base);
bool CsvParseFloatField(float* out, char* line);
