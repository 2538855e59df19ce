// Takes a compiled-shader cache file apart and puts it back together, so that tests can change
// one field of a file the compiler wrote and still have every other field (offsets, hashes, name
// distances) consistent.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qm::test
{

struct ShaderCacheImage
{
    struct Slot
    {
        uint32_t keyLow;
        uint32_t keyHigh;
        int32_t value;
    };
    struct Name
    {
        uint32_t kind;
        uint16_t count;
        std::string name;
    };

    uint32_t magic = 0x43765368u;
    uint32_t word1 = 10;
    uint32_t word2 = 34;
    uint32_t sourceHash = 0;
    uint32_t usedSlots = 0;
    std::vector<Slot> slots;
    std::vector<std::vector<uint8_t>> records;
    std::vector<Name> names;

    static uint32_t U32(const std::vector<uint8_t>& b, size_t at)
    {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
    }
    static void Put32(std::vector<uint8_t>& b, uint32_t v)
    {
        for (int s = 0; s < 32; s += 8)
        {
            b.push_back(static_cast<uint8_t>(v >> s));
        }
    }
    static void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
        {
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        }
    }

    // Reads a well-formed file (one the compiler wrote).
    static ShaderCacheImage Parse(const std::vector<uint8_t>& b)
    {
        ShaderCacheImage image;
        image.magic = U32(b, 0);
        image.word1 = U32(b, 4);
        image.word2 = U32(b, 8);
        image.sourceHash = U32(b, 12);
        const uint32_t n = U32(b, 16);
        image.usedSlots = U32(b, 20);
        const uint32_t m = U32(b, 24);
        const uint32_t k = U32(b, 28);
        const uint32_t nameOffset = U32(b, 32);
        for (uint32_t i = 0; i < n; ++i)
        {
            const size_t at = 36 + 12 * i;
            image.slots.push_back({U32(b, at), U32(b, at + 4), static_cast<int32_t>(U32(b, at + 8))});
        }
        const size_t offsets = 36 + 12 * size_t{n};
        for (uint32_t i = 0; i < m; ++i)
        {
            const size_t at = U32(b, offsets + 4 * i);
            const size_t size = 8 + 3 * size_t{b[at + 6]} + (b[at + 4] | b[at + 5] << 8);
            image.records.emplace_back(b.begin() + at, b.begin() + at + size);
        }
        for (uint32_t i = 0; i < k; ++i)
        {
            const size_t at = nameOffset + 10 * i;
            Name name{U32(b, at + 4), static_cast<uint16_t>(b[at + 8] | b[at + 9] << 8), {}};
            name.name = reinterpret_cast<const char*>(b.data() + at + U32(b, at));
            image.names.push_back(name);
        }
        return image;
    }

    static uint32_t RecordHash(const std::vector<uint8_t>& record)
    {
        const Bytef zero[4] = {0, 0, 0, 0};
        uLong hash = adler32(0, zero, 4);
        return static_cast<uint32_t>(adler32(hash, record.data() + 4, static_cast<uInt>(record.size() - 4)));
    }

    // The file; each record's hash is computed from it.
    std::vector<uint8_t> Write() const
    {
        std::vector<uint8_t> b;
        for (uint32_t word : {magic, word1, word2, sourceHash, static_cast<uint32_t>(slots.size()), usedSlots,
                              static_cast<uint32_t>(records.size()), static_cast<uint32_t>(names.size()), 0u})
        {
            Put32(b, word);
        }
        for (const Slot& slot : slots)
        {
            Put32(b, slot.keyLow);
            Put32(b, slot.keyHigh);
            Put32(b, static_cast<uint32_t>(slot.value));
        }
        const size_t offsets = b.size();
        b.resize(b.size() + 8 * records.size(), 0);
        for (size_t i = 0; i < records.size(); ++i)
        {
            Set32(b, offsets + 4 * i, static_cast<uint32_t>(b.size()));
            Set32(b, offsets + 4 * (records.size() + i), RecordHash(records[i]));
            b.insert(b.end(), records[i].begin(), records[i].end());
        }
        while (b.size() % 4 != 0)
        {
            b.push_back(0);
        }
        Set32(b, 32, static_cast<uint32_t>(b.size()));
        size_t written = 0;
        for (size_t i = 0; i < names.size(); ++i)
        {
            Put32(b, static_cast<uint32_t>((names.size() - i) * 10 + written));
            Put32(b, names[i].kind);
            b.push_back(static_cast<uint8_t>(names[i].count));
            b.push_back(static_cast<uint8_t>(names[i].count >> 8));
            written += names[i].name.size() + 1;
        }
        for (const Name& name : names)
        {
            b.insert(b.end(), name.name.begin(), name.name.end());
            b.push_back(0);
        }
        return b;
    }
};

} // namespace qm::test
