// Layout constants of the package archive (".qmp") format, shared by the reader and the test
// tools that build archives; the transform's length key is this project's own choice.
#pragma once

#include <cstddef>
#include <cstdint>

namespace CvpFormat
{
// Written by our builders at offset 0; the reader does not check it.
constexpr uint8_t kFormatTag[4] = {'Q', 'M', 'P', 'K'};
constexpr uint32_t kSignature = 0xfd23ec43;
constexpr uint32_t kFirstVersion = 4;
constexpr uint32_t kLastVersion = 5;

constexpr size_t kHeaderSize = 40;
constexpr size_t kBlockHeaderSize = 12;
constexpr size_t kRecordSize = 34;
constexpr uint32_t kRecordsPerBlock = 100;
constexpr size_t kBlockSize = kBlockHeaderSize + kRecordsPerBlock * kRecordSize; // 3412

// Header field offsets.
constexpr size_t kHeaderVersion = 4;
constexpr size_t kHeaderSignature = 8;
constexpr size_t kHeaderFirstBlock = 12;
constexpr size_t kHeaderEntryCount = 24;

// Compression modes of an entry.
constexpr uint16_t kModeStored = 0;
constexpr uint16_t kModeZlib = 1;
constexpr uint16_t kModeTransform = 2;
constexpr uint16_t kModeZlibTransform = 3;

// Metadata record tags.
constexpr uint16_t kTagName = 1;
constexpr uint16_t kTagTime = 3;
constexpr uint16_t kTagWholeMetadata = 4;
constexpr size_t kMetadataHeadSize = 4;

// The transform's first word holds the decoded length XOR this key.
constexpr uint32_t kTransformLengthKey = 0x5ca1ab1e;
// A transformed stream is the length word, 256 u32 counts and one rank byte per output byte.
constexpr size_t kTransformCountsSize = 256 * 4;
constexpr size_t kTransformOverhead = 4 + kTransformCountsSize;
} // namespace CvpFormat
