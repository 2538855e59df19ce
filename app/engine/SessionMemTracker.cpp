// The session records beside the base tracker's records.
#include "app/engine/SessionMemTracker.h"

#include "engine/core/NiFile.h"
#include "engine/core/NiPath.h"
#include "engine/core/NiSystem.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr const char kSessionStylesheet[] =
    "<?xml version=\"1.0\"?>\n"
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "<xsl:template match=\"/memory_log\">\n"
    "<html><head><title>Memory Session Report</title></head><body>\n"
    "<h1>Memory Session Report</h1>\n"
    "<p>Date: <xsl:value-of select=\"@date\"/></p>\n"
    "<p>Duration: <xsl:value-of select=\"duration/@length\"/></p>\n"
    "<table border=\"1\"><tr><th>Allocation</th><th>Session</th><th>Size</th><th>Birth time</th>"
    "<th>File</th><th>Line</th><th>Function</th></tr>\n"
    "<xsl:for-each select=\"all_allocations/alloc_unit\">\n"
    "<tr><td><xsl:value-of select=\"@id\"/></td><td><xsl:value-of select=\"@session\"/></td>"
    "<td><xsl:value-of select=\"@size\"/></td><td><xsl:value-of select=\"@alloc_time\"/></td>"
    "<td><xsl:value-of select=\"@file\"/></td><td><xsl:value-of select=\"@line\"/></td>"
    "<td><xsl:value-of select=\"@func\"/></td></tr>\n"
    "</xsl:for-each>\n"
    "</table></body></html>\n"
    "</xsl:template>\n"
    "</xsl:stylesheet>\n";
} // namespace

SessionMemTracker::SessionMemTracker(NiAllocator* actual, bool writeReports, uint32_t initialRecords,
                                     bool padAndCheck, bool validateAlways, uint32_t recordGrowth)
    : NiMemTracker(actual, writeReports, initialRecords, padAndCheck, validateAlways, recordGrowth)
{
}

SessionMemTracker::~SessionMemTracker()
{
    while (m_recordBlocks != nullptr)
    {
        void* next = *static_cast<void**>(m_recordBlocks);
        std::free(m_recordBlocks);
        m_recordBlocks = next;
    }
}

bool SessionMemTracker::Insert(const void* address, int32_t session)
{
    if (m_freeRecords == nullptr)
    {
        // One block: a link word, then the records.
        const size_t bytes = sizeof(SessionRecord) * (size_t{kRecordsPerBlock} + 1);
        void* block = std::malloc(bytes);
        if (block == nullptr)
        {
            return false;
        }
        *static_cast<void**>(block) = m_recordBlocks;
        m_recordBlocks = block;
        auto* records = reinterpret_cast<SessionRecord*>(static_cast<char*>(block) + sizeof(SessionRecord));
        for (uint32_t i = 0; i < kRecordsPerBlock; ++i)
        {
            records[i].next = i + 1 < kRecordsPerBlock ? &records[i + 1] : nullptr;
        }
        m_freeRecords = records;
    }
    SessionRecord* record = m_freeRecords;
    m_freeRecords = record->next;
    SessionRecord*& head = m_buckets[Bucket(address)];
    record->address = address;
    record->session = session;
    record->next = head;
    head = record;
    return true;
}

bool SessionMemTracker::Remove(const void* address, int32_t* session)
{
    for (SessionRecord** link = &m_buckets[Bucket(address)]; *link != nullptr; link = &(*link)->next)
    {
        SessionRecord* record = *link;
        if (record->address == address)
        {
            if (session != nullptr)
            {
                *session = record->session;
            }
            *link = record->next;
            record->next = m_freeRecords;
            m_freeRecords = record;
            return true;
        }
    }
    return false;
}

const SessionMemTracker::SessionRecord* SessionMemTracker::Find(const void* address) const
{
    for (const SessionRecord* record = m_buckets[Bucket(address)]; record != nullptr; record = record->next)
    {
        if (record->address == address)
        {
            return record;
        }
    }
    return nullptr;
}

void* SessionMemTracker::Allocate(size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize,
                                  const char* file, int line, const char* function)
{
    // The session lock spans the base's work, so no other thread sees the address between the
    // block being made (or freed) and its session record being written (or dropped).
    std::lock_guard<std::recursive_mutex> lock(m_sessionLock);
    void* memory = NiMemTracker::Allocate(size, alignment, event, accurateSize, file, line, function);
    if (memory != nullptr && !Insert(memory, SessionForNewBlock()))
    {
        NiMemTracker::Deallocate(memory, event, size);
        throw TrackingOutOfMemory();
    }
    return memory;
}

void SessionMemTracker::Deallocate(void* memory, NiMemEventType event, size_t sizeInBytes)
{
    std::lock_guard<std::recursive_mutex> lock(m_sessionLock);
    if (memory != nullptr)
    {
        Remove(memory, nullptr);
    }
    NiMemTracker::Deallocate(memory, event, sizeInBytes);
}

void* SessionMemTracker::Reallocate(void* memory, size_t& size, size_t& alignment, NiMemEventType event,
                                    bool accurateSize, size_t oldSize, const char* file, int line,
                                    const char* function)
{
    if (memory == nullptr)
    {
        return Allocate(size, alignment, event, accurateSize, file, line, function);
    }
    if (size == 0)
    {
        Deallocate(memory, event, oldSize);
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(m_sessionLock);
    void* moved =
        NiMemTracker::Reallocate(memory, size, alignment, event, accurateSize, oldSize, file, line, function);
    if (moved != nullptr && moved != memory)
    {
        // A moved block keeps the session it was born in.
        int32_t session = SessionForNewBlock();
        Remove(memory, &session);
        if (!Insert(moved, session))
        {
            NiMemTracker::Deallocate(moved, event, size);
            throw TrackingOutOfMemory();
        }
    }
    return moved;
}

bool SessionMemTracker::TrackAllocate(const void* memory, size_t size, NiMemEventType event, const char* file,
                                      int line, const char* function)
{
    std::lock_guard<std::recursive_mutex> lock(m_sessionLock);
    const bool tracked = NiMemTracker::TrackAllocate(memory, size, event, file, line, function);
    if (tracked && !Insert(memory, SessionForNewBlock()))
    {
        NiMemTracker::TrackDeallocate(memory, event);
        throw TrackingOutOfMemory();
    }
    return tracked;
}

bool SessionMemTracker::TrackDeallocate(const void* memory, NiMemEventType event)
{
    std::lock_guard<std::recursive_mutex> lock(m_sessionLock);
    if (memory != nullptr)
    {
        Remove(memory, nullptr);
    }
    return NiMemTracker::TrackDeallocate(memory, event);
}

void SessionMemTracker::BeginSession()
{
    std::lock_guard<std::recursive_mutex> lock(m_sessionLock);
    ++m_session;
    m_sessionOpen = true;
}

void SessionMemTracker::EndSession()
{
    std::lock_guard<std::recursive_mutex> lock(m_sessionLock);
    m_sessionOpen = false;
}

bool SessionMemTracker::IsSessionOpen() const
{
    std::lock_guard<std::recursive_mutex> lock(m_sessionLock);
    return m_sessionOpen;
}

int32_t SessionMemTracker::GetCurrentSession() const
{
    std::lock_guard<std::recursive_mutex> lock(m_sessionLock);
    return m_session;
}

bool SessionMemTracker::GetAllocationSession(const void* memory, int32_t& session) const
{
    std::lock_guard<std::recursive_mutex> lock(m_sessionLock);
    const SessionRecord* record = Find(memory);
    if (record == nullptr)
    {
        return false;
    }
    session = record->session;
    return true;
}

size_t SessionMemTracker::CountSessionAllocations(int32_t session) const
{
    std::lock_guard<std::recursive_mutex> lock(m_sessionLock);
    size_t count = 0;
    for (const SessionRecord* head : m_buckets)
    {
        for (const SessionRecord* record = head; record != nullptr; record = record->next)
        {
            count += record->session == session ? 1 : 0;
        }
    }
    return count;
}

void SessionMemTracker::WriteSessionStylesheet(const char* folder)
{
    char directory[kNiMaxPath];
    if (folder == nullptr)
    {
        if (!NiPath::GetExecutableDirectory(directory, sizeof(directory)))
        {
            return;
        }
        folder = directory;
    }
    char path[kNiMaxPath];
    NiSprintf(path, sizeof(path), kNiTruncate, "%smemorysession.xsl", folder);
    if (NiFile::Access(path, NiFile::READ_ONLY))
    {
        return;
    }
    NiFile file(path, NiFile::WRITE_ONLY, 32768);
    if (file)
    {
        file.Write(kSessionStylesheet, static_cast<uint32_t>(std::strlen(kSessionStylesheet)));
    }
}
