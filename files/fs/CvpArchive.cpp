// Package archive reader. Every count and offset read from the file is checked against the
// bytes actually present before it sizes a buffer or drives a loop.
#include "files/fs/CvpArchive.h"

#include "files/fs/CorvStreamDiskInputFile.h"
#include "files/fs/CvpFormat.h"
#include "files/fs/CvpTransform.h"
#include "files/fs/FileLog.h"
#include "files/fs/FileSystem.h"
#include "files/fs/FileView.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

using namespace CvpFormat;

namespace
{
// Highest ratio zlib's deflate can reach; an unpacked size beyond it cannot be genuine.
constexpr uint64_t kMaxInflateRatio = 1032;

uint16_t Get16(const uint8_t* p, bool big)
{
    return big ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Get32(const uint8_t* p, bool big)
{
    if (big)
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

uint64_t Get64(const uint8_t* p, bool big)
{
    const uint64_t first = Get32(p, big);
    const uint64_t second = Get32(p + 4, big);
    return big ? (first << 32) | second : (second << 32) | first;
}
} // namespace

CvpArchive::CvpArchive(const char* path) : m_path(path != nullptr ? path : "")
{
    Open();
}

CvpArchive::~CvpArchive() = default;

void CvpArchive::Open()
{
    auto stream = std::make_unique<CorvStreamDiskInputFile>(m_path.c_str());
    if (!stream->IsValid() || stream->GetSize64() == 0)
        return;
    m_stream = std::move(stream);
    m_fileSize = m_stream->GetSize64();

    uint8_t header[kHeaderSize];
    if (!ReadAt(0, header, sizeof(header)))
    {
        FileLogPrintf(FileLogLevel::Error, "Package archive '%s' is too short for its header.\n",
                      m_path.c_str());
        m_stream.reset();
        return;
    }
    m_bigEndian = Get32(header + kHeaderSignature, false) != kSignature &&
                  Get32(header + kHeaderSignature, true) == kSignature;
    const uint32_t version = Get32(header + kHeaderVersion, m_bigEndian);
    if (version < kFirstVersion || version > kLastVersion)
    {
        FileLogPrintf(FileLogLevel::Error, "Package archive '%s' has unsupported version %u.\n",
                      m_path.c_str(), version);
        m_stream.reset();
        return;
    }
    const uint64_t firstBlock = Get64(header + kHeaderFirstBlock, m_bigEndian);
    const uint32_t entryCount = Get32(header + kHeaderEntryCount, m_bigEndian);
    // Every entry needs a record in the file.
    if (entryCount > (m_fileSize - kHeaderSize) / kRecordSize)
    {
        FileLogPrintf(FileLogLevel::Error,
                      "Package archive '%s' claims %u entries, more than its size allows.\n", m_path.c_str(),
                      entryCount);
        m_stream.reset();
        return;
    }

    const uint64_t wanted = uint64_t{entryCount} + (uint64_t{entryCount} * 2) / 10;
    uint64_t capacity = 32;
    while (capacity < wanted)
        capacity <<= 1;
    m_slots.assign(capacity, Slot{});
    m_mask = static_cast<uint32_t>(capacity - 1);
    m_entries.reserve(entryCount);
    IndexBlocks(firstBlock, entryCount);
}

void CvpArchive::IndexBlocks(uint64_t firstBlock, uint32_t entryCount)
{
    std::unordered_set<uint64_t> visited;
    std::vector<uint8_t> block(kBlockSize);
    uint64_t blockOffset = firstBlock;
    const char* stopReason = nullptr;
    while (m_entries.size() < entryCount)
    {
        const bool outside = blockOffset > m_fileSize || kBlockSize > m_fileSize - blockOffset;
        if (outside || !visited.insert(blockOffset).second)
        {
            stopReason = outside ? "a block outside the file" : "a block chain loop";
            break;
        }
        if (!ReadAt(blockOffset, block.data(), kBlockSize))
        {
            stopReason = "a short block";
            break;
        }
        const uint32_t recordCount = Get32(block.data(), m_bigEndian);
        const uint64_t next = Get64(block.data() + 4, m_bigEndian);
        const uint32_t inBlock = std::min(recordCount, kRecordsPerBlock);
        for (uint32_t i = 0; i < inBlock && m_entries.size() < entryCount; ++i)
            AddRecord(block.data() + kBlockHeaderSize + i * kRecordSize);

        // Records beyond the first 100 follow the block directly.
        uint64_t remaining = recordCount - inBlock;
        uint64_t extraOffset = blockOffset + kBlockSize;
        while (remaining > 0 && m_entries.size() < entryCount)
        {
            const uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(remaining, kRecordsPerBlock));
            if (!ReadAt(extraOffset, block.data(), chunk * kRecordSize))
            {
                stopReason = "records running past the end of the file";
                break;
            }
            for (uint32_t i = 0; i < chunk && m_entries.size() < entryCount; ++i)
                AddRecord(block.data() + i * kRecordSize);
            remaining -= chunk;
            extraOffset += chunk * kRecordSize;
        }
        if (stopReason != nullptr || next == 0)
            break;
        blockOffset = next;
    }
    if (m_entries.size() < entryCount)
    {
        FileLogPrintf(FileLogLevel::Error, "Package archive '%s': only %zu of %u entries found (%s).\n",
                      m_path.c_str(), m_entries.size(), entryCount,
                      stopReason != nullptr ? stopReason : "chain ends");
    }
}

void CvpArchive::AddRecord(const uint8_t* record)
{
    Entry entry;
    entry.offset = Get64(record, m_bigEndian);
    if (entry.offset == 0)
        return; // a free record
    entry.metadataSize = Get32(record + 8, m_bigEndian);
    entry.storedSize = Get32(record + 12, m_bigEndian);
    entry.unpackedSize = Get32(record + 16, m_bigEndian);
    entry.hashLow = Get32(record + 20, m_bigEndian);
    entry.hashHigh = Get32(record + 24, m_bigEndian);
    entry.contentStamp = Get32(record + 28, m_bigEndian);
    entry.mode = Get16(record + 32, m_bigEndian);
    // The index runs on across blocks, so a duplicate name never shifts later entries onto
    // indexes that earlier names already point to; the first entry of a name stays the one found.
    const uint32_t index = static_cast<uint32_t>(m_entries.size());
    m_entries.push_back(entry);
    if (entry.hashLow == 0 && entry.hashHigh == 0)
        return; // such a slot would read as empty
    uint32_t slot = entry.hashLow & m_mask;
    for (uint32_t step = 0; step <= m_mask; ++step, slot = (slot + 1) & m_mask)
    {
        Slot& s = m_slots[slot];
        if (s.hashLow == 0 && s.hashHigh == 0)
        {
            s = Slot{entry.hashLow, entry.hashHigh, index};
            ++m_slotCount;
            return;
        }
        if (s.hashLow == entry.hashLow && s.hashHigh == entry.hashHigh)
            return;
    }
}

int32_t CvpArchive::FindEntry(uint64_t hash) const
{
    if (m_slots.empty())
        return -1;
    const uint32_t low = static_cast<uint32_t>(hash);
    const uint32_t high = static_cast<uint32_t>(hash >> 32);
    uint32_t slot = low & m_mask;
    for (uint32_t step = 0; step <= m_mask; ++step, slot = (slot + 1) & m_mask)
    {
        const Slot& s = m_slots[slot];
        if (s.hashLow == low && s.hashHigh == high)
            return static_cast<int32_t>(s.index);
        if (s.hashLow == 0 && s.hashHigh == 0)
            return -1;
    }
    return -1;
}

bool CvpArchive::IsOpen() const
{
    return m_stream != nullptr && m_fileSize != 0;
}

bool CvpArchive::IsValidIndex(int32_t index) const
{
    return index >= 0 && IsOpen() && static_cast<size_t>(index) < m_entries.size();
}

uint32_t CvpArchive::GetUnpackedSize(int32_t index) const
{
    return IsValidIndex(index) ? m_entries[index].unpackedSize : 0;
}

uint32_t CvpArchive::GetStoredSize(int32_t index) const
{
    return IsValidIndex(index) ? m_entries[index].storedSize : 0;
}

uint16_t CvpArchive::GetCompressionMode(int32_t index) const
{
    return IsValidIndex(index) ? m_entries[index].mode : 0;
}

uint32_t CvpArchive::GetContentStamp(int32_t index) const
{
    return IsValidIndex(index) ? m_entries[index].contentStamp : 0;
}

uint64_t CvpArchive::GetDataOffset(int32_t index) const
{
    return IsValidIndex(index) ? m_entries[index].offset + m_entries[index].metadataSize : 0;
}

bool CvpArchive::ReadAt(uint64_t offset, void* destination, size_t count)
{
    if (!m_stream || offset > m_fileSize || count > m_fileSize - offset)
        return false;
    if (static_cast<uint64_t>(m_stream->Tell64()) != offset &&
        !m_stream->Seek(static_cast<uint32_t>(offset), static_cast<uint32_t>(offset >> 32), 2))
        return false;
    return count == 0 || m_stream->Read(destination, 1, count);
}

bool CvpArchive::ReadStored(int32_t index, uint8_t* destination, size_t capacity)
{
    if (!IsValidIndex(index) || destination == nullptr || capacity < m_entries[index].storedSize)
        return false;
    if (!ReadAt(GetDataOffset(index), destination, m_entries[index].storedSize))
    {
        FileLogPrintf(FileLogLevel::Error, "Package archive '%s': entry %d lies outside the file.\n",
                      m_path.c_str(), index);
        return false;
    }
    return true;
}

bool CvpArchive::ReadStoredRange(int32_t index, uint64_t offset, uint32_t count, uint8_t* destination)
{
    if (!IsValidIndex(index) || destination == nullptr || offset > m_entries[index].storedSize ||
        count > m_entries[index].storedSize - offset)
        return false;
    return ReadAt(GetDataOffset(index) + offset, destination, count);
}

bool CvpArchive::InflateFromFile(const Entry& entry, uint8_t* destination, size_t expected)
{
    // Streams the stored bytes through inflate in chunks: no buffer of the whole stored size.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    // The chunk buffer grows only as far as the entries read need: a small entry touches (and
    // clears) no more than its own size.
    constexpr size_t kChunk = 256 * 1024;
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(entry.storedSize, kChunk));
    if (m_chunk.size() < wanted)
        m_chunk.resize(wanted);
    stream.next_out = destination;
    stream.avail_out = static_cast<uInt>(expected);
    uint64_t offset = entry.offset + entry.metadataSize;
    uint64_t remaining = entry.storedSize;
    int result = Z_OK;
    while (result == Z_OK && remaining > 0)
    {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(remaining, m_chunk.size()));
        if (!ReadAt(offset, m_chunk.data(), count))
        {
            result = Z_DATA_ERROR;
            break;
        }
        offset += count;
        remaining -= count;
        stream.next_in = m_chunk.data();
        stream.avail_in = static_cast<uInt>(count);
        do
        {
            result = inflate(&stream, Z_NO_FLUSH);
        } while (result == Z_OK && stream.avail_in > 0);
    }
    const bool ok = result == Z_STREAM_END && stream.total_out == expected;
    inflateEnd(&stream);
    return ok;
}

bool CvpArchive::UnpackBuffer(const uint8_t* stored, uint32_t storedSize, uint16_t mode, uint8_t* destination,
                              uint32_t unpackedSize)
{
    if (stored == nullptr || destination == nullptr)
        return false;
    switch (mode)
    {
    case kModeStored:
        if (storedSize != unpackedSize)
            return false;
        std::memcpy(destination, stored, storedSize);
        return true;
    case kModeZlib:
    {
        uLongf length = unpackedSize;
        return uncompress(destination, &length, stored, storedSize) == Z_OK && length == unpackedSize;
    }
    case kModeTransform:
        return CvpTransformDecode(stored, storedSize, destination, unpackedSize) ==
               static_cast<int64_t>(unpackedSize);
    case kModeZlibTransform:
    {
        const size_t middleSize = size_t{unpackedSize} + kTransformOverhead;
        std::unique_ptr<uint8_t[]> middle(new (std::nothrow) uint8_t[middleSize]);
        uLongf length = middleSize;
        if (!middle || uncompress(middle.get(), &length, stored, storedSize) != Z_OK || length != middleSize)
            return false;
        return CvpTransformDecode(middle.get(), middleSize, destination, unpackedSize) ==
               static_cast<int64_t>(unpackedSize);
    }
    default:
        return false;
    }
}

bool CvpArchive::Unpack(const Entry& entry, uint8_t* destination)
{
    switch (entry.mode)
    {
    case kModeStored:
        return ReadAt(entry.offset + entry.metadataSize, destination, entry.storedSize);
    case kModeZlib:
        return InflateFromFile(entry, destination, entry.unpackedSize);
    case kModeTransform:
    {
        std::unique_ptr<uint8_t[]> stored(new (std::nothrow) uint8_t[entry.storedSize]);
        if (!stored || !ReadAt(entry.offset + entry.metadataSize, stored.get(), entry.storedSize))
            return false;
        return CvpTransformDecode(stored.get(), entry.storedSize, destination, entry.unpackedSize) ==
               static_cast<int64_t>(entry.unpackedSize);
    }
    case kModeZlibTransform:
    {
        // zlib holds the transformed stream, which is the unpacked bytes plus the transform's
        // fixed overhead; inflate that into its own buffer, then decode into the destination.
        const size_t middleSize = size_t{entry.unpackedSize} + kTransformOverhead;
        std::unique_ptr<uint8_t[]> middle(new (std::nothrow) uint8_t[middleSize]);
        if (!middle || !InflateFromFile(entry, middle.get(), middleSize))
            return false;
        return CvpTransformDecode(middle.get(), middleSize, destination, entry.unpackedSize) ==
               static_cast<int64_t>(entry.unpackedSize);
    }
    default:
        return false;
    }
}

bool CvpArchive::EntryFits(const Entry& entry) const
{
    if (entry.offset > m_fileSize ||
        uint64_t{entry.metadataSize} + entry.storedSize > m_fileSize - entry.offset)
        return false;
    switch (entry.mode)
    {
    case kModeStored:
        return entry.unpackedSize == entry.storedSize;
    case kModeTransform:
        return uint64_t{entry.unpackedSize} + kTransformOverhead <= entry.storedSize;
    default:
        return uint64_t{entry.unpackedSize} <= uint64_t{entry.storedSize} * kMaxInflateRatio + 64;
    }
}

bool CvpArchive::ReadEntry(int32_t index, uint8_t* destination, size_t capacity)
{
    if (!IsValidIndex(index) || destination == nullptr)
        return false;
    const Entry& entry = m_entries[index];
    if (entry.storedSize == 0 || entry.unpackedSize == 0 || capacity < entry.unpackedSize)
        return false;
    if (!EntryFits(entry))
    {
        FileLogPrintf(FileLogLevel::Error,
                      "Package archive '%s': entry %d has sizes that do not fit the file.\n", m_path.c_str(),
                      index);
        return false;
    }
    if (!Unpack(entry, destination))
    {
        FileLogPrintf(FileLogLevel::Error, "Package archive '%s': entry %d (mode %u) cannot be unpacked.\n",
                      m_path.c_str(), index, entry.mode);
        return false;
    }
    return true;
}

bool CvpArchive::MapStoredEntry(int32_t index, FileView& view) const
{
    if (!IsValidIndex(index))
        return false;
    const Entry& entry = m_entries[index];
    if (entry.mode != kModeStored || entry.unpackedSize == 0 || !EntryFits(entry))
        return false;
    // The descriptor the index was read from: the same file even if its path now names another.
    return view.MapRange(m_stream->GetHandle(), entry.offset + entry.metadataSize, entry.unpackedSize, true);
}

uint8_t* CvpArchive::ReadEntryAlloc(int32_t index, const char* tag)
{
    if (!IsValidIndex(index) || m_entries[index].unpackedSize == 0)
        return nullptr;
    const Entry& entry = m_entries[index];
    // Refuse sizes that cannot be genuine before allocating for them.
    if (!EntryFits(entry))
    {
        FileLogPrintf(FileLogLevel::Error,
                      "Package archive '%s': entry %d has sizes that do not fit the file.\n", m_path.c_str(),
                      index);
        return nullptr;
    }
    uint8_t* buffer = static_cast<uint8_t*>(FileSystem::AllocateBuffer(entry.unpackedSize, tag));
    if (buffer == nullptr)
        return nullptr;
    if (!ReadEntry(index, buffer, entry.unpackedSize))
    {
        FileSystem::FreeBuffer(buffer);
        return nullptr;
    }
    return buffer;
}

bool CvpArchive::ReadMetadataArea(const Entry& entry, std::vector<uint8_t>& area)
{
    // Written as a difference: a damaged offset near the top of the range would make the sum wrap
    // and let a huge metadata size through.
    if (entry.offset > m_fileSize || entry.metadataSize > m_fileSize - entry.offset)
        return false;
    area.resize(entry.metadataSize);
    return ReadAt(entry.offset, area.data(), area.size());
}

std::unique_ptr<uint8_t[]> CvpArchive::GetMetadata(int32_t index, uint16_t tag, uint32_t* outLength)
{
    if (!IsValidIndex(index) || m_entries[index].metadataSize == 0)
        return nullptr;
    std::vector<uint8_t> area;
    if (!ReadMetadataArea(m_entries[index], area))
    {
        FileLogPrintf(FileLogLevel::Error,
                      "Package archive '%s': metadata of entry %d lies outside the file.\n", m_path.c_str(),
                      index);
        return nullptr;
    }
    if (tag == kTagWholeMetadata && outLength != nullptr)
    {
        auto copy = std::make_unique<uint8_t[]>(area.size());
        std::memcpy(copy.get(), area.data(), area.size());
        *outLength = static_cast<uint32_t>(area.size());
        return copy;
    }
    // Each record is a 4-byte head and its bytes; the walk never leaves the metadata area.
    size_t position = 0;
    while (area.size() - position >= kMetadataHeadSize)
    {
        const uint16_t recordTag = Get16(&area[position], m_bigEndian);
        const uint16_t length = Get16(&area[position + 2], m_bigEndian);
        position += kMetadataHeadSize;
        if (length > area.size() - position)
        {
            FileLogPrintf(FileLogLevel::Error, "Package archive '%s': metadata of entry %d is damaged.\n",
                          m_path.c_str(), index);
            return nullptr;
        }
        if (recordTag == tag)
        {
            auto copy = std::make_unique<uint8_t[]>(length);
            std::memcpy(copy.get(), &area[position], length);
            if (outLength != nullptr)
                *outLength = length;
            return copy;
        }
        position += length;
    }
    return nullptr;
}

uint64_t CvpArchive::GetEntryTime(int32_t index)
{
    uint32_t length = 0;
    const std::unique_ptr<uint8_t[]> record = GetMetadata(index, kTagTime, &length);
    if (!record || length < 8)
        return 0;
    // The time is kept in the writer's own order, which is little-endian in every archive.
    return Get64(record.get(), false);
}

void CvpArchive::GetEntryName(int32_t index, char* destination, size_t capacity)
{
    if (destination == nullptr || capacity == 0)
        return;
    std::memset(destination, 0, capacity);
    uint32_t length = 0;
    const std::unique_ptr<uint8_t[]> record = GetMetadata(index, kTagName, &length);
    if (!record)
        return;
    std::memcpy(destination, record.get(), std::min<size_t>(length, capacity - 1));
}

const std::vector<std::string>& CvpArchive::GetNameList()
{
    if (!m_namesBuilt)
    {
        m_namesBuilt = true;
        char name[260];
        for (uint32_t i = 0; i < GetEntryCount(); ++i)
        {
            GetEntryName(static_cast<int32_t>(i), name, sizeof(name));
            m_names.emplace_back(name);
        }
    }
    return m_names;
}

void CvpArchive::ListEntries(std::vector<CvpEntryListRecord>& out, bool withTimes)
{
    if (!IsOpen())
        return;
    for (uint32_t i = 0; i < GetEntryCount(); ++i)
    {
        if (m_entries[i].storedSize == 0)
            continue;
        const int32_t index = static_cast<int32_t>(i);
        out.push_back(CvpEntryListRecord{index, withTimes ? GetEntryTime(index) : 0});
    }
}
