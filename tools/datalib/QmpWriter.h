// Builds package archives (".qmp") for tests, benchmarks and fuzz seeds: entries from
// (name, bytes, mode, stamp, time), in either byte order, with chosen block sizes, free records
// and deliberate damage; holds the encoder of the archive transform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct QmpEntrySpec
{
    std::string name;
    std::vector<uint8_t> bytes;
    uint16_t mode = 0;
    uint32_t stamp = 0;
    uint64_t time = 0;
    bool writeName = true; // metadata tag 1
    bool writeTime = true; // metadata tag 3
    // Records written before the name and time, e.g. to test the metadata walk.
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> extraMetadata;
    // Damage: sizes written into the record instead of the true ones.
    std::optional<uint32_t> storedSizeOverride;
    std::optional<uint32_t> unpackedSizeOverride;
    // Hash written instead of the name's own (e.g. to make two names collide).
    std::optional<uint64_t> hashOverride;
    // The bytes are already in the stored form of the mode (for entries too large to pack here);
    // the unpacked size then comes from unpackedSizeOverride.
    bool bytesPacked = false;
};

struct QmpWriterOptions
{
    uint32_t version = 5;
    bool bigEndian = false;
    // Entry records per block; above 100 the extra records follow the block directly.
    uint32_t recordsPerBlock = 100;
    // Free records (offset 0) put in front of the entries of every block.
    uint32_t freeRecordsPerBlock = 0;
    // Damage: entry count written into the header instead of the true one.
    std::optional<uint32_t> headerEntryCount;
    // Damage: the file is cut to this many bytes.
    std::optional<size_t> truncateTo;
    // Damage: single bytes overwritten after the build, (offset, value).
    std::vector<std::pair<size_t, uint8_t>> pokes;
};

// Where the builder put things, for tests that damage them precisely.
struct QmpLayout
{
    std::vector<uint64_t> entryOffsets;  // start of each entry's metadata
    std::vector<uint64_t> dataOffsets;   // start of each entry's stored bytes
    std::vector<uint64_t> recordOffsets; // each entry's 34-byte record
    std::vector<uint64_t> blockOffsets;
};

class QmpWriter
{
public:
    explicit QmpWriter(QmpWriterOptions options = {});

    void Add(QmpEntrySpec entry);
    void Add(std::string name, std::vector<uint8_t> bytes, uint16_t mode, uint32_t stamp = 0,
             uint64_t time = 0);

    std::vector<uint8_t> Build(QmpLayout* layout = nullptr) const;
    bool WriteFile(const std::string& path, QmpLayout* layout = nullptr) const;

    // The stored form of `bytes` in a compression mode (0 stored, 1 zlib, 2 transform,
    // 3 zlib of the transform).
    static std::vector<uint8_t> Pack(const std::vector<uint8_t>& bytes, uint16_t mode);
    // Encoder of the archive transform: the inverse of CvpTransformDecode.
    static std::vector<uint8_t> EncodeTransform(const uint8_t* data, size_t size);

private:
    QmpWriterOptions m_options;
    std::vector<QmpEntrySpec> m_entries;
};

// Deterministic test bytes: `size` bytes from a small generator; `alphabet` limits the values
// so that the data compresses.
std::vector<uint8_t> MakeTestBytes(size_t size, uint32_t seed, int alphabet = 256);
