// Tracking allocator: records, guards, statistics, validation and report stylesheets.
#include "engine/core/NiMemTracker.h"

#include "engine/core/NiFile.h"
#include "engine/core/NiPath.h"
#include "engine/core/NiSystem.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t kAlignmentProbes[] = {4, 8, 16, 32, 64, 128};

size_t GuardSize(size_t alignment)
{
    return alignment < kNiMemDefaultAlignment ? kNiMemDefaultAlignment : alignment;
}

constexpr const char kLeakStylesheet[] =
    "<?xml version=\"1.0\"?>\n"
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "<xsl:template match=\"/memory_log\">\n"
    "<html><head><title>Memory Leak Report</title></head><body>\n"
    "<h1>Memory Leak Report</h1>\n"
    "<p>Date: <xsl:value-of select=\"@date\"/></p>\n"
    "<p>Duration: <xsl:value-of select=\"duration/@length\"/></p>\n"
    "<table border=\"1\"><tr><th>id</th><th>session</th><th>size</th><th>alloc_time</th><th>file</th>"
    "<th>line</th><th>func</th><th>long_file</th></tr>\n"
    "<xsl:for-each select=\"active_memory_dump/alloc_unit\">\n"
    "<tr><td><xsl:value-of select=\"@id\"/></td><td><xsl:value-of select=\"@session\"/></td>"
    "<td><xsl:value-of select=\"@size\"/></td><td><xsl:value-of select=\"@alloc_time\"/></td>"
    "<td><xsl:value-of select=\"@file\"/></td><td><xsl:value-of select=\"@line\"/></td>"
    "<td><xsl:value-of select=\"@func\"/></td><td><xsl:value-of select=\"@long_file\"/></td></tr>\n"
    "</xsl:for-each>\n"
    "</table></body></html>\n"
    "</xsl:template>\n"
    "</xsl:stylesheet>\n";

constexpr const char kReportStylesheet[] =
    "<?xml version=\"1.0\"?>\n"
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "<xsl:template match=\"/memory_log\">\n"
    "<html><head><title>Memory Session Report</title></head><body>\n"
    "<h1>Memory Session Report</h1>\n"
    "<p>Date: <xsl:value-of select=\"@date\"/></p>\n"
    "<p>Duration: <xsl:value-of select=\"duration/@length\"/></p>\n"
    "<table border=\"1\"><tr><th>id</th><th>session</th><th>size</th><th>alloc_time</th><th>file</th>"
    "<th>line</th><th>func</th><th>long_file</th></tr>\n"
    "<xsl:for-each select=\"all_allocations/alloc_unit\">\n"
    "<tr><td><xsl:value-of select=\"@id\"/></td><td><xsl:value-of select=\"@session\"/></td>"
    "<td><xsl:value-of select=\"@size\"/></td><td><xsl:value-of select=\"@alloc_time\"/></td>"
    "<td><xsl:value-of select=\"@file\"/></td><td><xsl:value-of select=\"@line\"/></td>"
    "<td><xsl:value-of select=\"@func\"/></td><td><xsl:value-of select=\"@long_file\"/></td></tr>\n"
    "</xsl:for-each>\n"
    "</table></body></html>\n"
    "</xsl:template>\n"
    "</xsl:stylesheet>\n";

void WriteStylesheet(const char* folder, const char* nameFormat, const char* text)
{
    char path[kNiMaxPath];
    NiSprintf(path, sizeof(path), kNiTruncate, nameFormat, folder);
    if (NiFile::Access(path, NiFile::READ_ONLY))
    {
        return;
    }
    NiFile file(path, NiFile::WRITE_ONLY, 32768);
    if (file)
    {
        file.Write(text, static_cast<uint32_t>(std::strlen(text)));
    }
}
} // namespace

NiMemTracker::NiMemTracker(NiAllocator* actual, bool writeReports, uint32_t initialRecords, bool padAndCheck,
                           bool validateAlways, uint32_t recordGrowth)
    : m_actual(actual), m_writeReports(writeReports), m_padAndCheck(padAndCheck),
      m_validateAlways(validateAlways), m_recordGrowth(recordGrowth == 0 ? 1 : recordGrowth),
      m_initialRecords(initialRecords)
{
}

NiMemTracker::~NiMemTracker()
{
    while (m_recordBlocks != nullptr)
    {
        void** next = static_cast<void**>(m_recordBlocks[0]);
        std::free(m_recordBlocks);
        m_recordBlocks = next;
    }
    delete m_actual;
}

bool NiMemTracker::GrowReservoir()
{
    const uint32_t count = m_recordCount == 0 && m_initialRecords != 0 && m_recordBlocks == nullptr
                               ? m_initialRecords
                               : m_recordGrowth;
    const size_t bytes = sizeof(AllocUnit) * (size_t{count} + 1);
    void** block = static_cast<void**>(std::malloc(bytes));
    if (block == nullptr)
    {
        return false;
    }
    // The block's first slot links the chain of blocks; the records follow it.
    block[0] = m_recordBlocks;
    m_recordBlocks = block;
    AllocUnit* units = reinterpret_cast<AllocUnit*>(reinterpret_cast<char*>(block) + sizeof(AllocUnit));
    for (uint32_t i = 0; i < count; ++i)
    {
        units[i].m_next = i + 1 < count ? &units[i + 1] : m_freeRecords;
    }
    m_freeRecords = units;
    m_activeOverhead += bytes;
    m_accumulatedOverhead += bytes;
    if (m_activeOverhead > m_peakOverhead)
    {
        m_peakOverhead = m_activeOverhead;
    }
    return true;
}

NiMemTracker::AllocUnit* NiMemTracker::TakeRecord()
{
    if (m_freeRecords == nullptr && !GrowReservoir())
    {
        return nullptr;
    }
    AllocUnit* unit = m_freeRecords;
    m_freeRecords = unit->m_next;
    std::memset(unit, 0, sizeof(*unit));
    return unit;
}

void NiMemTracker::ReturnRecord(AllocUnit* unit)
{
    unit->m_next = m_freeRecords;
    m_freeRecords = unit;
}

void NiMemTracker::InsertRecord(AllocUnit* unit)
{
    AllocUnit*& head = m_buckets[AddressToHashIndex(unit->m_address)];
    unit->m_prev = nullptr;
    unit->m_next = head;
    if (head)
    {
        head->m_prev = unit;
    }
    head = unit;
    ++m_recordCount;
}

void NiMemTracker::RemoveRecord(AllocUnit* unit)
{
    if (unit->m_prev)
    {
        unit->m_prev->m_next = unit->m_next;
    }
    else
    {
        m_buckets[AddressToHashIndex(unit->m_address)] = unit->m_next;
    }
    if (unit->m_next)
    {
        unit->m_next->m_prev = unit->m_prev;
    }
    --m_recordCount;
}

NiMemTracker::AllocUnit* NiMemTracker::FindLocked(const void* memory) const
{
    for (AllocUnit* unit = m_buckets[AddressToHashIndex(memory)]; unit; unit = unit->m_next)
    {
        if (unit->m_address == memory)
        {
            return unit;
        }
    }
    return nullptr;
}

const NiMemTracker::AllocUnit* NiMemTracker::FindAllocUnit(const void* memory)
{
    NiCriticalSectionGuard guard(m_lock);
    return FindLocked(memory);
}

bool NiMemTracker::GuardsIntact(const AllocUnit& unit) const
{
    if (!unit.m_guarded)
    {
        return true;
    }
    const size_t guard = GuardSize(unit.m_alignment);
    const uint8_t* front = static_cast<const uint8_t*>(unit.m_address) - guard;
    const uint8_t* back = static_cast<const uint8_t*>(unit.m_address) + unit.m_sizeRequested;
    for (size_t i = 0; i < guard; ++i)
    {
        if (front[i] != kFillByte || back[i] != kFillByte)
        {
            return false;
        }
    }
    return true;
}

void NiMemTracker::AddStatistics(const AllocUnit& unit)
{
    const double now = NiGetCurrentTimeInSec();
    m_activeMemory += unit.m_sizeRequested;
    m_accumulatedMemory += unit.m_sizeRequested;
    if (m_activeMemory > m_peakMemory)
    {
        m_peakMemory = m_activeMemory;
        m_peakMemoryTime = now;
    }
    ++m_activeAllocations;
    ++m_accumulatedAllocations;
    if (m_activeAllocations > m_peakAllocations)
    {
        m_peakAllocations = m_activeAllocations;
        m_peakAllocationTime = now;
    }
}

void NiMemTracker::RemoveStatistics(const AllocUnit& unit)
{
    m_activeMemory -= unit.m_sizeRequested;
    --m_activeAllocations;
}

void* NiMemTracker::Allocate(size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize,
                             const char* file, int line, const char* function)
{
    NiCriticalSectionGuard guard(m_lock);
    AllocUnit* unit = TakeRecord();
    if (unit == nullptr)
    {
        // No room for the record: the allocation fails rather than go untracked.
        return nullptr;
    }
    const size_t requested = size;
    const size_t guardSize = GuardSize(alignment);
    if (m_padAndCheck)
    {
        alignment = guardSize;
        size += 2 * guardSize;
    }
    const size_t given = size;
    uint8_t* block =
        static_cast<uint8_t*>(m_actual->Allocate(size, alignment, event, accurateSize, file, line, function));
    if (block == nullptr)
    {
        ReturnRecord(unit);
        return nullptr;
    }
    uint8_t* user = block;
    if (m_padAndCheck)
    {
        user = block + guardSize;
        std::memset(block, kFillByte, guardSize);
        std::memset(user + requested, kFillByte, guardSize);
    }
    std::memset(user, kFillByte, requested);

    unit->m_id = m_currentId;
    unit->m_sizeRequested = requested;
    unit->m_sizeGiven = given;
    unit->m_sizeAllocated = size;
    unit->m_address = user;
    unit->m_alignment = guardSize;
    unit->m_event = event;
    unit->m_file = file;
    unit->m_line = line;
    unit->m_function = function;
    unit->m_threadId = NiCriticalSection::GetCurrentThreadID();
    unit->m_allocationTime = NiGetCurrentTimeInSec();
    unit->m_guarded = m_padAndCheck;
    InsertRecord(unit);
    AddStatistics(*unit);
    ++m_currentId;
    size = requested;
    if (m_validateAlways)
    {
        ValidateAllRecords();
    }
    return user;
}

void NiMemTracker::Deallocate(void* memory, NiMemEventType event, size_t sizeInBytes)
{
    if (memory == nullptr)
    {
        return;
    }
    NiCriticalSectionGuard guard(m_lock);
    AllocUnit* unit = FindLocked(memory);
    if (unit == nullptr)
    {
        return;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(memory);
    for (size_t i = 0; i < unit->m_sizeRequested; ++i)
    {
        if (bytes[i] == kFillByte)
        {
            ++m_unusedBytes;
        }
    }
    uint8_t* block = static_cast<uint8_t*>(memory);
    if (unit->m_guarded)
    {
        if (!GuardsIntact(*unit))
        {
            ++m_guardFailures;
        }
        block -= unit->m_alignment;
    }
    m_actual->Deallocate(block, event,
                         sizeInBytes == kNiMemUnknownSize ? kNiMemUnknownSize : unit->m_sizeGiven);
    RemoveStatistics(*unit);
    RemoveRecord(unit);
    ReturnRecord(unit);
    if (m_validateAlways)
    {
        ValidateAllRecords();
    }
}

void* NiMemTracker::Reallocate(void* memory, size_t& size, size_t& alignment, NiMemEventType event,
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
    NiCriticalSectionGuard guard(m_lock);
    AllocUnit* unit = FindLocked(memory);
    if (unit == nullptr)
    {
        return nullptr;
    }
    const size_t requested = size;
    const size_t oldRequested = unit->m_sizeRequested;
    uint8_t* block = static_cast<uint8_t*>(memory);
    const size_t guardSize = unit->m_alignment;
    if (unit->m_guarded)
    {
        if (!GuardsIntact(*unit))
        {
            ++m_guardFailures;
        }
        block -= guardSize;
        alignment = guardSize;
        size += 2 * guardSize;
    }
    const size_t given = size;
    uint8_t* moved = static_cast<uint8_t*>(m_actual->Reallocate(
        block, size, alignment, event, accurateSize,
        oldSize == kNiMemUnknownSize ? kNiMemUnknownSize : unit->m_sizeGiven, file, line, function));
    if (moved == nullptr)
    {
        return nullptr;
    }
    uint8_t* user = unit->m_guarded ? moved + guardSize : moved;
    if (requested > oldRequested)
    {
        std::memset(user + oldRequested, kFillByte, requested - oldRequested);
    }
    if (unit->m_guarded)
    {
        std::memset(moved, kFillByte, guardSize);
        std::memset(user + requested, kFillByte, guardSize);
    }
    RemoveStatistics(*unit);
    RemoveRecord(unit);
    unit->m_sizeRequested = requested;
    unit->m_sizeGiven = given;
    unit->m_sizeAllocated = size;
    unit->m_address = user;
    unit->m_event = event;
    unit->m_file = file;
    unit->m_line = line;
    unit->m_function = function;
    InsertRecord(unit);
    AddStatistics(*unit);
    --m_accumulatedAllocations;
    size = requested;
    if (m_validateAlways)
    {
        ValidateAllRecords();
    }
    return user;
}

bool NiMemTracker::TrackAllocate(const void* memory, size_t size, NiMemEventType event, const char* file,
                                 int line, const char* function)
{
    m_actual->TrackAllocate(memory, size, event, file, line, function);
    if (memory == nullptr)
    {
        return false;
    }
    NiCriticalSectionGuard guard(m_lock);
    AllocUnit* unit = TakeRecord();
    if (unit == nullptr)
    {
        return false;
    }
    unit->m_id = m_currentId++;
    unit->m_sizeRequested = size;
    unit->m_sizeGiven = size;
    unit->m_sizeAllocated = size;
    unit->m_address = const_cast<void*>(memory);
    unit->m_alignment = kNiMemDefaultAlignment;
    unit->m_event = event;
    unit->m_file = file;
    unit->m_line = line;
    unit->m_function = function;
    unit->m_threadId = NiCriticalSection::GetCurrentThreadID();
    unit->m_allocationTime = NiGetCurrentTimeInSec();
    unit->m_guarded = false;
    InsertRecord(unit);
    AddStatistics(*unit);
    return true;
}

bool NiMemTracker::TrackDeallocate(const void* memory, NiMemEventType event)
{
    m_actual->TrackDeallocate(memory, event);
    NiCriticalSectionGuard guard(m_lock);
    AllocUnit* unit = FindLocked(memory);
    if (unit == nullptr)
    {
        return false;
    }
    RemoveStatistics(*unit);
    RemoveRecord(unit);
    ReturnRecord(unit);
    return true;
}

bool NiMemTracker::VerifyAddress(const void* memory)
{
    NiCriticalSectionGuard guard(m_lock);
    if (const AllocUnit* unit = FindLocked(memory))
    {
        return GuardsIntact(*unit);
    }
    const uint8_t* address = static_cast<const uint8_t*>(memory);
    for (const size_t back : kAlignmentProbes)
    {
        const AllocUnit* unit = FindLocked(address - back);
        if (unit != nullptr && address < static_cast<const uint8_t*>(unit->m_address) + unit->m_sizeRequested)
        {
            return true;
        }
    }
    return false;
}

bool NiMemTracker::ValidateAllRecords()
{
    NiCriticalSectionGuard guard(m_lock);
    size_t count = 0;
    bool valid = true;
    for (uint32_t bucket = 0; bucket < kNumBuckets; ++bucket)
    {
        const AllocUnit* previous = nullptr;
        for (const AllocUnit* unit = m_buckets[bucket]; unit; previous = unit, unit = unit->m_next)
        {
            ++count;
            valid = valid && unit->m_id <= m_currentId && unit->m_sizeRequested != 0 &&
                    unit->m_sizeGiven >= unit->m_sizeRequested && unit->m_sizeAllocated != 0 &&
                    unit->m_address != nullptr && unit->m_prev == previous &&
                    AddressToHashIndex(unit->m_address) == bucket && GuardsIntact(*unit);
        }
    }
    return valid && count == m_activeAllocations;
}

void NiMemTracker::Initialize()
{
    {
        NiCriticalSectionGuard guard(m_lock);
        m_activeMemory = m_peakMemory = m_accumulatedMemory = 0;
        m_activeAllocations = m_peakAllocations = m_accumulatedAllocations = 0;
        m_peakMemoryTime = m_peakAllocationTime = 0.0;
        m_currentId = 0;
        m_unusedBytes = 0;
        m_guardFailures = 0;
        m_leakReport[0] = '\0';
        if (m_freeRecords == nullptr && m_initialRecords != 0)
        {
            GrowReservoir();
        }
    }
    m_actual->Initialize();
    if (m_writeReports)
    {
        WriteStylesheets();
    }
}

void NiMemTracker::Shutdown()
{
    {
        NiCriticalSectionGuard guard(m_lock);
        m_leakReport[0] = '\0';
        if (m_activeAllocations != 0)
        {
            NiSprintf(m_leakReport, sizeof(m_leakReport), kNiTruncate,
                      "         There are %d leaked allocations.\n", static_cast<int>(m_activeAllocations));
        }
    }
    m_actual->Shutdown();
}

size_t NiMemTracker::FormatForXML(char* out, size_t capacity, const char* text)
{
    if (out == nullptr || capacity == 0)
    {
        return 0;
    }
    size_t length = 0;
    for (const char* c = text ? text : ""; *c; ++c)
    {
        const char* replacement;
        char single[2] = {*c, '\0'};
        switch (*c)
        {
        case '&':
            replacement = "&amp;";
            break;
        case '<':
            replacement = "&lt;";
            break;
        case '>':
            replacement = "&gt;";
            break;
        case '\'':
        case '`':
            replacement = " ";
            break;
        default:
            replacement = single;
            break;
        }
        const size_t replacementLength = std::strlen(replacement);
        if (length + replacementLength + 1 > capacity)
        {
            break;
        }
        std::memcpy(out + length, replacement, replacementLength);
        length += replacementLength;
    }
    out[length] = '\0';
    return length;
}

void NiMemTracker::WriteStylesheets()
{
    char folder[kNiMaxPath];
    if (!NiPath::GetExecutableDirectory(folder, sizeof(folder)))
    {
        return;
    }
    WriteStylesheet(folder, "%smemoryleak.xsl", kLeakStylesheet);
    WriteStylesheet(folder, "%smemoryreport.xsl", kReportStylesheet);
}
