// Writes asset database files ("tessmor.db") for tests, benchmarks and fuzz seeds.
//
// Layout: the 828-byte header (magic 'TSdb', version, total size, 68 descriptors of count,
// offset and a third word), then the source keys (descriptor 0), the string pool (1) and the
// record tables in descriptor order. Choices the format leaves open:
//   (a) the third word of every descriptor and the byte after each key's name are 0;
//   (b) every table after the keys starts on a multiple of 4 (zero padding); readers must not
//       rely on it, since keys have any length;
//   (c), (d) patch (12-byte) and region (32-byte) records are written as given: a record that
//       needs its dependency sub-block carries its offset itself, and the caller appends the
//       sub-blocks as records of their own kind's table or leaves them out;
//   (e) the 48 bytes of a texture pair record beyond its three key words are 0;
//   (f) sky records (descriptors 13, 14, 17) are written as given: word 4 must hold their size.
// A table with no records has count 0 and offset 0.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct AssetDatabaseWriterOptions
{
    uint32_t magic = 0x54536462;
    uint32_t version = 28;
    // Written in place of the true total size when not zero.
    uint32_t totalSizeOverride = 0;
    // Zero padding to a multiple of 4 in front of the string pool and each table.
    bool alignTables = true;
};

class AssetDatabaseWriter
{
public:
    explicit AssetDatabaseWriter(AssetDatabaseWriterOptions options = {});

    // Answers the new source's index.
    int32_t AddSource(uint8_t kind, uint16_t zone, const std::string& name, uint16_t number = 0);
    int32_t AddString(const std::string& text);
    // Appends a record's bytes to the table of a descriptor; answers its index in that table.
    int32_t AddRecord(int descriptor, std::vector<uint8_t> record);
    // A 60-byte texture pair record with key (key0, first, second).
    int32_t AddTexturePair(int32_t key0, int32_t first, int32_t second);

    std::vector<uint8_t> Build() const;

private:
    AssetDatabaseWriterOptions m_options;
    std::vector<std::vector<uint8_t>> m_keys;
    std::vector<std::string> m_strings;
    std::map<int, std::vector<std::vector<uint8_t>>> m_tables;
};

// A record of `size` zero bytes with 32-bit little-endian words set at the given word indexes.
std::vector<uint8_t> MakeAssetRecord(size_t size, const std::vector<std::pair<uint32_t, uint32_t>>& words);
// The 920-byte example database: fixture sources "a.dds" and "b.dds", the string "default" and
// one texture pair (-1, 0, 1).
std::vector<uint8_t> MakeExampleAssetDatabase();
// The 828-byte database with every table empty.
std::vector<uint8_t> MakeEmptyAssetDatabase();
