// Circular pool of keyed records in a memory-mapped file. Every record walk is bounded by the
// number of records the file could hold, and every offset is checked against the file.
#include "files/fs/CircularPoolMemoryMappedFile.h"

#include "files/fs/FileLog.h"

#include <cstring>

namespace
{
uint32_t Load32(const uint8_t* p)
{
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void Store32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
} // namespace

CircularPoolMemoryMappedFile::CircularPoolMemoryMappedFile(const char* name)
    : WritableMemoryMappedFile(name), m_poolName(name != nullptr ? name : "")
{
}

CircularPoolMemoryMappedFile::~CircularPoolMemoryMappedFile()
{
    CircularPoolMemoryMappedFile::Close();
}

uint8_t* CircularPoolMemoryMappedFile::Open()
{
    if (m_header != nullptr)
        return m_header + kHeaderSize;
    if (WritableMemoryMappedFile::Open() == nullptr)
        return nullptr;
    if (m_size <= kHeaderSize)
    {
        WritableMemoryMappedFile::Close();
        return nullptr;
    }
    m_header = m_view;
    const Header header = ReadHeader();
    if (header.marker != 1)
    {
        Format();
    }
    else if (!HeaderIsConsistent(header))
    {
        ReportDamage("its header does not fit the file");
        Format();
    }
    return m_header + kHeaderSize;
}

void CircularPoolMemoryMappedFile::Close()
{
    m_header = nullptr;
    m_index.clear();
    WritableMemoryMappedFile::Close();
}

CircularPoolMemoryMappedFile::Header CircularPoolMemoryMappedFile::ReadHeader() const
{
    Header h;
    if (m_header == nullptr)
        return h;
    h.marker = Load32(m_header);
    h.writePosition = Load32(m_header + 4);
    h.freeBytes = Load32(m_header + 8);
    h.oldest = Load32(m_header + 12);
    h.newest = Load32(m_header + 16);
    return h;
}

void CircularPoolMemoryMappedFile::WriteHeader(const Header& h)
{
    Store32(m_header, h.marker);
    Store32(m_header + 4, h.writePosition);
    Store32(m_header + 8, h.freeBytes);
    Store32(m_header + 12, h.oldest);
    Store32(m_header + 16, h.newest);
    FlushRange(0, kHeaderSize);
}

void CircularPoolMemoryMappedFile::Format()
{
    m_index.clear();
    WriteHeader(Header{1, kHeaderSize, m_size - kHeaderSize, 0, 0});
}

bool CircularPoolMemoryMappedFile::HeaderIsConsistent(const Header& h) const
{
    auto recordOffsetOk = [this](uint32_t offset)
    { return offset >= kHeaderSize && offset <= m_size - kRecordHeaderSize; };
    if (h.writePosition < kHeaderSize || h.writePosition > m_size || h.freeBytes > m_size - h.writePosition)
        return false;
    if ((h.oldest == 0) != (h.newest == 0))
        return false;
    return h.oldest == 0 || (recordOffsetOk(h.oldest) && recordOffsetOk(h.newest));
}

void CircularPoolMemoryMappedFile::ReportDamage(const char* what)
{
    FileLogPrintf(FileLogLevel::Error, "Pool file '%s' is damaged: %s.\n", m_poolName.c_str(), what);
}

bool CircularPoolMemoryMappedFile::ReadRecord(uint32_t offset, Record& record) const
{
    if (offset < kHeaderSize || offset > m_size - kRecordHeaderSize)
        return false;
    const uint8_t* p = m_view + offset;
    record.key = static_cast<int32_t>(Load32(p));
    record.size = static_cast<int32_t>(Load32(p + 4));
    record.next = Load32(p + 8);
    record.previous = Load32(p + 12);
    return record.size >= 0 &&
           uint64_t{offset} + kRecordHeaderSize + static_cast<uint32_t>(record.size) <= m_size;
}

void CircularPoolMemoryMappedFile::WriteRecord(uint32_t offset, const Record& record)
{
    if (offset < kHeaderSize || offset > m_size - kRecordHeaderSize)
        return;
    uint8_t* p = m_view + offset;
    Store32(p, static_cast<uint32_t>(record.key));
    Store32(p + 4, static_cast<uint32_t>(record.size));
    Store32(p + 8, record.next);
    Store32(p + 12, record.previous);
    FlushRange(offset, kRecordHeaderSize);
}

uint32_t CircularPoolMemoryMappedFile::FindRecord(int32_t key)
{
    if (const auto known = m_index.find(key); known != m_index.end())
    {
        Record record;
        if (ReadRecord(known->second, record) && record.key == key)
            return known->second;
        m_index.erase(known);
    }
    const Header h = ReadHeader();
    const uint32_t maxSteps = (m_size - kHeaderSize) / kRecordHeaderSize + 1;
    uint32_t current = h.oldest;
    for (uint32_t step = 0; current != 0; ++step)
    {
        Record record;
        if (step >= maxSteps || !ReadRecord(current, record))
        {
            ReportDamage(step >= maxSteps ? "its record chain does not end"
                                          : "a record lies outside the file");
            // A chain that cannot be walked cannot be stored behind either: start afresh.
            Format();
            m_damageFound = true;
            return 0;
        }
        if (record.key != kDeletedKey)
            m_index[record.key] = current;
        if (record.key == key)
            return current;
        if (record.next == current || record.next == h.oldest)
            return 0;
        current = record.next;
    }
    return 0;
}

const uint8_t* CircularPoolMemoryMappedFile::GetRecord(int32_t key, int32_t* sizeOut, bool* damaged)
{
    if (damaged != nullptr)
        *damaged = false;
    if (m_header == nullptr || key == kDeletedKey)
        return nullptr;
    m_damageFound = false;
    const uint32_t offset = FindRecord(key);
    if (damaged != nullptr)
        *damaged = m_damageFound;
    Record record;
    if (offset == 0 || !ReadRecord(offset, record))
        return nullptr;
    if (sizeOut != nullptr)
        *sizeOut = record.size;
    return m_view + offset + kRecordHeaderSize;
}

bool CircularPoolMemoryMappedFile::PutRecord(int32_t key, const void* data, int32_t size)
{
    if (m_header == nullptr || key == kDeletedKey || size < 0 || (data == nullptr && size > 0))
        return false;
    const uint64_t needed = uint64_t{static_cast<uint32_t>(size)} + kRecordHeaderSize;
    // A record that could never fit is refused before anything is dropped for it.
    if (needed > m_size - kHeaderSize)
    {
        FileLogPrintf(FileLogLevel::Error, "Pool file '%s': a record of %d bytes cannot fit.\n",
                      m_poolName.c_str(), size);
        return false;
    }
    // Each drop frees at least one record header, so the pool empties within this many rounds.
    const uint32_t maxRounds = (m_size - kHeaderSize) / kRecordHeaderSize + 2;
    for (uint32_t round = 0; round < maxRounds; ++round)
    {
        Header h = ReadHeader();
        if (h.freeBytes >= needed)
        {
            if (uint64_t{h.writePosition} + needed > m_size)
            {
                ReportDamage("its free space runs past the end of the file");
                return false;
            }
            const uint32_t at = h.writePosition;
            WriteRecord(at, Record{key, size, 0, h.newest});
            Record newest;
            if (h.newest != 0 && ReadRecord(h.newest, newest))
            {
                newest.next = at;
                WriteRecord(h.newest, newest);
            }
            else
            {
                h.oldest = at;
            }
            h.newest = at;
            if (size > 0)
            {
                std::memcpy(m_view + at + kRecordHeaderSize, data, static_cast<size_t>(size));
                FlushRange(at + kRecordHeaderSize, static_cast<size_t>(size));
            }
            h.writePosition += static_cast<uint32_t>(needed);
            h.freeBytes -= static_cast<uint32_t>(needed);
            WriteHeader(h);
            // Only now that the new record is in place does the one it replaces give up its key,
            // so that a failed store never loses the stored data. The walk meets older records
            // first, so an earlier record of the key is found before the new one.
            const uint32_t replaced = FindRecord(key);
            Record old;
            if (replaced != 0 && replaced != at && ReadRecord(replaced, old))
            {
                old.key = kDeletedKey;
                WriteRecord(replaced, old);
            }
            m_index[key] = at;
            return true;
        }
        if (!DropOldest())
            return false;
    }
    ReportDamage("dropping records does not free space");
    return false;
}

bool CircularPoolMemoryMappedFile::DropOldest()
{
    Header h = ReadHeader();
    if (h.oldest == 0)
        return false;
    if (h.oldest < h.writePosition)
    {
        // The free space runs to the end of the file: abandon that tail and go on at the start.
        if (h.newest >= h.writePosition)
            return false;
        h.writePosition = kHeaderSize;
        h.freeBytes = 0;
        WriteHeader(h);
        return true;
    }
    Record oldest;
    if (uint64_t{h.writePosition} + h.freeBytes != h.oldest || !ReadRecord(h.oldest, oldest) ||
        oldest.previous != 0)
    {
        ReportDamage("its free space and oldest record do not meet");
        return false;
    }
    if (oldest.next == 0)
    {
        // The last record goes: the whole pool is free again.
        Format();
        return true;
    }
    Record next;
    if (!ReadRecord(oldest.next, next))
    {
        ReportDamage("a record lies outside the file");
        return false;
    }
    next.previous = 0;
    WriteRecord(oldest.next, next);
    if (const auto known = m_index.find(oldest.key); known != m_index.end() && known->second == h.oldest)
        m_index.erase(known);
    const uint64_t reclaimed = oldest.next < h.oldest
                                   ? uint64_t{m_size} - h.oldest
                                   : uint64_t{static_cast<uint32_t>(oldest.size)} + kRecordHeaderSize;
    if (uint64_t{h.writePosition} + h.freeBytes + reclaimed > m_size)
    {
        ReportDamage("a record runs past the end of the file");
        return false;
    }
    h.oldest = oldest.next;
    h.freeBytes += static_cast<uint32_t>(reclaimed);
    WriteHeader(h);
    return true;
}
