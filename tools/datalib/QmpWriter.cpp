// Package archive builder for tests: entries first, then the chain of entry blocks.
#include "tools/datalib/QmpWriter.h"

#include "files/fs/CvpFormat.h"
#include "files/fs/FileSystem.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

using namespace CvpFormat;

namespace
{
class ByteSink
{
public:
    explicit ByteSink(bool big) : m_big(big) {}
    void U16(uint16_t v)
    {
        if (m_big)
            Bytes({static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
        else
            Bytes({static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (m_big ? 24 - 8 * i : 8 * i)));
    }
    void U64(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            out.push_back(static_cast<uint8_t>(v >> (m_big ? 56 - 8 * i : 8 * i)));
    }
    void U64Le(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Bytes(std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }
    void Bytes(const std::vector<uint8_t>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
    void Zeros(size_t n) { out.insert(out.end(), n, 0); }

    std::vector<uint8_t> out;

private:
    bool m_big;
};

struct Record
{
    uint64_t offset = 0;
    uint32_t metadataSize = 0;
    uint32_t storedSize = 0;
    uint32_t unpackedSize = 0;
    uint64_t hash = 0;
    uint32_t stamp = 0;
    uint16_t mode = 0;
};

void WriteRecord(ByteSink& sink, const Record& r)
{
    sink.U64(r.offset);
    sink.U32(r.metadataSize);
    sink.U32(r.storedSize);
    sink.U32(r.unpackedSize);
    sink.U32(static_cast<uint32_t>(r.hash));
    sink.U32(static_cast<uint32_t>(r.hash >> 32));
    sink.U32(r.stamp);
    sink.U16(r.mode);
}
} // namespace

QmpWriter::QmpWriter(QmpWriterOptions options) : m_options(std::move(options)) {}

void QmpWriter::Add(QmpEntrySpec entry)
{
    m_entries.push_back(std::move(entry));
}

void QmpWriter::Add(std::string name, std::vector<uint8_t> bytes, uint16_t mode, uint32_t stamp,
                    uint64_t time)
{
    QmpEntrySpec entry;
    entry.name = std::move(name);
    entry.bytes = std::move(bytes);
    entry.mode = mode;
    entry.stamp = stamp;
    entry.time = time;
    Add(std::move(entry));
}

std::vector<uint8_t> QmpWriter::Pack(const std::vector<uint8_t>& bytes, uint16_t mode)
{
    auto deflate = [](const std::vector<uint8_t>& in)
    {
        uLongf length = compressBound(in.size());
        std::vector<uint8_t> out(length);
        compress2(out.data(), &length, in.data(), in.size(), 6);
        out.resize(length);
        return out;
    };
    switch (mode)
    {
    case kModeZlib:
        return deflate(bytes);
    case kModeTransform:
        return EncodeTransform(bytes.data(), bytes.size());
    case kModeZlibTransform:
        return deflate(EncodeTransform(bytes.data(), bytes.size()));
    default:
        return bytes;
    }
}

std::vector<uint8_t> QmpWriter::EncodeTransform(const uint8_t* data, size_t size)
{
    std::array<uint32_t, 256> counts{};
    for (size_t i = 0; i < size; ++i)
        ++counts[data[i]];

    // The decoder's list starts in order of first occurrence and stays ordered by next occurrence.
    std::vector<uint8_t> list;
    std::array<bool, 256> seen{};
    for (size_t i = 0; i < size; ++i)
    {
        if (!seen[data[i]])
        {
            seen[data[i]] = true;
            list.push_back(data[i]);
        }
    }
    std::vector<uint8_t> order;
    for (int x = 0; x < 256; ++x)
    {
        if (counts[x] > 0)
            order.push_back(static_cast<uint8_t>(x));
    }
    std::stable_sort(order.begin(), order.end(), [&](uint8_t l, uint8_t r) { return counts[l] > counts[r]; });
    std::array<size_t, 256> stretch{};
    size_t p = 0;
    for (const uint8_t x : order)
    {
        stretch[x] = p;
        p += counts[x];
    }

    std::vector<uint8_t> ranks(size);
    for (size_t i = 0; i < list.size(); ++i)
        ranks[stretch[list[i]]] = static_cast<uint8_t>(i);

    std::vector<size_t> nextOccurrence(size);
    std::array<size_t, 256> lastSeen;
    lastSeen.fill(SIZE_MAX);
    for (size_t i = size; i-- > 0;)
    {
        nextOccurrence[i] = lastSeen[data[i]];
        lastSeen[data[i]] = i;
    }
    std::array<size_t, 256> nextTime = lastSeen; // first occurrence of each value
    std::array<uint32_t, 256> emitted{};
    for (size_t t = 0; t < size; ++t)
    {
        const uint8_t x = list.front();
        list.erase(list.begin());
        const uint32_t j = ++emitted[x];
        if (j < counts[x])
        {
            nextTime[x] = nextOccurrence[t];
            size_t r = 0;
            while (r < list.size() && nextTime[list[r]] < nextTime[x])
                ++r;
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(r), x);
            ranks[stretch[x] + j] = static_cast<uint8_t>(r);
        }
    }

    std::vector<uint8_t> middle;
    middle.reserve(kTransformCountsSize + size);
    for (const uint32_t c : counts)
    {
        for (int i = 0; i < 4; ++i)
            middle.push_back(static_cast<uint8_t>(c >> (8 * i)));
    }
    middle.insert(middle.end(), ranks.begin(), ranks.end());

    std::vector<uint8_t> out;
    out.reserve(4 + middle.size());
    const uint32_t lengthWord = static_cast<uint32_t>(size) ^ kTransformLengthKey;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(lengthWord >> (8 * i)));
    std::array<uint8_t, 256> symbols;
    for (int i = 0; i < 256; ++i)
        symbols[i] = static_cast<uint8_t>(i);
    for (const uint8_t b : middle)
    {
        const uint8_t k =
            static_cast<uint8_t>(std::find(symbols.begin(), symbols.end(), b) - symbols.begin());
        std::memmove(&symbols[1], &symbols[0], k);
        symbols[0] = b;
        out.push_back(k);
    }
    return out;
}

std::vector<uint8_t> QmpWriter::Build(QmpLayout* layout) const
{
    const bool big = m_options.bigEndian;
    ByteSink sink(big);
    sink.Zeros(kHeaderSize);
    QmpLayout local;
    QmpLayout& where = layout != nullptr ? *layout : local;
    where = QmpLayout{};

    std::vector<Record> records;
    for (const QmpEntrySpec& entry : m_entries)
    {
        Record r;
        r.offset = sink.out.size();
        where.entryOffsets.push_back(r.offset);
        const size_t metadataStart = sink.out.size();
        for (const auto& [tag, bytes] : entry.extraMetadata)
        {
            sink.U16(tag);
            sink.U16(static_cast<uint16_t>(bytes.size()));
            sink.Bytes(bytes);
        }
        if (entry.writeName)
        {
            sink.U16(kTagName);
            sink.U16(static_cast<uint16_t>(entry.name.size()));
            sink.out.insert(sink.out.end(), entry.name.begin(), entry.name.end());
        }
        if (entry.writeTime)
        {
            sink.U16(kTagTime);
            sink.U16(8);
            sink.U64Le(entry.time);
        }
        r.metadataSize = static_cast<uint32_t>(sink.out.size() - metadataStart);
        const std::vector<uint8_t> stored = entry.bytesPacked ? entry.bytes : Pack(entry.bytes, entry.mode);
        where.dataOffsets.push_back(sink.out.size());
        sink.Bytes(stored);
        r.storedSize = entry.storedSizeOverride.value_or(static_cast<uint32_t>(stored.size()));
        r.unpackedSize = entry.unpackedSizeOverride.value_or(static_cast<uint32_t>(entry.bytes.size()));
        r.hash = entry.hashOverride.value_or(FileSystem::MakeNameHash(entry.name.c_str()));
        r.stamp = entry.stamp;
        r.mode = entry.mode;
        records.push_back(r);
    }

    const uint32_t perBlock = std::max<uint32_t>(m_options.recordsPerBlock, 1);
    const size_t blockCount = records.empty() ? 0 : (records.size() + perBlock - 1) / perBlock;
    uint64_t firstBlock = 0;
    size_t next = 0;
    for (size_t b = 0; b < blockCount; ++b)
    {
        const size_t used = std::min<size_t>(perBlock, records.size() - next);
        const uint32_t count = static_cast<uint32_t>(used + m_options.freeRecordsPerBlock);
        const size_t slots = std::max<size_t>(count, kRecordsPerBlock);
        const uint64_t blockOffset = sink.out.size();
        if (b == 0)
            firstBlock = blockOffset;
        where.blockOffsets.push_back(blockOffset);
        const uint64_t nextBlock =
            b + 1 < blockCount ? blockOffset + kBlockHeaderSize + slots * kRecordSize : 0;
        sink.U32(count);
        sink.U64(nextBlock);
        for (uint32_t f = 0; f < m_options.freeRecordsPerBlock; ++f)
        {
            // A free record: offset 0, the rest filled with noise the reader must ignore.
            Record noise;
            noise.metadataSize = 0xdead;
            noise.hash = 0x1234567890abcdefull + f;
            WriteRecord(sink, noise);
        }
        for (size_t i = 0; i < used; ++i)
        {
            where.recordOffsets.push_back(sink.out.size());
            WriteRecord(sink, records[next++]);
        }
        sink.Zeros((slots - count) * kRecordSize);
    }

    std::vector<uint8_t>& out = sink.out;
    ByteSink header(big);
    header.out.assign(std::begin(kFormatTag), std::end(kFormatTag));
    header.U32(m_options.version);
    header.U32(kSignature);
    header.U64(firstBlock);
    header.U32(kRecordsPerBlock);
    header.U32(m_options.headerEntryCount.value_or(static_cast<uint32_t>(records.size())));
    header.U32(0);
    header.U64(out.size());
    std::copy(header.out.begin(), header.out.end(), out.begin());

    for (const auto& [offset, value] : m_options.pokes)
    {
        if (offset < out.size())
            out[offset] = value;
    }
    if (m_options.truncateTo && *m_options.truncateTo < out.size())
        out.resize(*m_options.truncateTo);
    return out;
}

bool QmpWriter::WriteFile(const std::string& path, QmpLayout* layout) const
{
    const std::vector<uint8_t> bytes = Build(layout);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

std::vector<uint8_t> MakeTestBytes(size_t size, uint32_t seed, int alphabet)
{
    std::vector<uint8_t> out(size);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        out[i] = static_cast<uint8_t>(state % static_cast<uint32_t>(alphabet));
    }
    return out;
}
