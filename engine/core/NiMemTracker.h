// Tracking allocator: wraps another engine allocator and keeps one record per live block, with
// optional guard bytes around every block, running statistics, validation and a leak count at
// shutdown. The game's own start-up installs its allocator, not this one.
#pragma once

#include "engine/core/NiAllocator.h"
#include "engine/core/NiCriticalSection.h"

#include <cstddef>
#include <cstdint>

class NiMemTracker : public NiAllocator
{
public:
    // Marks untouched caller bytes and guard bytes.
    static constexpr uint8_t kFillByte = 0xBD;
    static constexpr uint32_t kNumBuckets = 4096;

    struct AllocUnit
    {
        uint64_t m_id;
        size_t m_sizeRequested; // what the caller asked for
        size_t m_sizeGiven;     // what was asked of the wrapped allocator (with guards)
        size_t m_sizeAllocated; // what the wrapped allocator reported
        void* m_address;        // the address the caller holds
        size_t m_alignment;
        NiMemEventType m_event;
        const char* m_file;
        int m_line;
        const char* m_function;
        uint64_t m_threadId;
        double m_allocationTime;
        bool m_guarded;
        AllocUnit* m_prev;
        AllocUnit* m_next;
    };

    // The tracker owns the wrapped allocator and deletes it with itself.
    NiMemTracker(NiAllocator* actual, bool writeReports, uint32_t initialRecords = 65536,
                 bool padAndCheck = false, bool validateAlways = false, uint32_t recordGrowth = 4096);
    ~NiMemTracker() override;

    void* Allocate(size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize, const char* file,
                   int line, const char* function) override;
    void Deallocate(void* memory, NiMemEventType event, size_t sizeInBytes) override;
    void* Reallocate(void* memory, size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize,
                     size_t oldSize, const char* file, int line, const char* function) override;
    bool TrackAllocate(const void* memory, size_t size, NiMemEventType event, const char* file, int line,
                       const char* function) override;
    bool TrackDeallocate(const void* memory, NiMemEventType event) override;
    void Initialize() override;
    void Shutdown() override;
    bool VerifyAddress(const void* memory) override;

    // Checks every record: ids, sizes, addresses, links, guards, and the record count.
    bool ValidateAllRecords();
    // The record of a block the caller holds, or null.
    const AllocUnit* FindAllocUnit(const void* memory);

    size_t GetActiveMemory() const { return m_activeMemory; }
    size_t GetPeakMemory() const { return m_peakMemory; }
    size_t GetAccumulatedMemory() const { return m_accumulatedMemory; }
    size_t GetActiveAllocationCount() const { return m_activeAllocations; }
    size_t GetPeakAllocationCount() const { return m_peakAllocations; }
    size_t GetAccumulatedAllocationCount() const { return m_accumulatedAllocations; }
    double GetPeakMemoryTime() const { return m_peakMemoryTime; }
    double GetPeakAllocationTime() const { return m_peakAllocationTime; }
    size_t GetActiveTrackerOverhead() const { return m_activeOverhead; }
    size_t GetPeakTrackerOverhead() const { return m_peakOverhead; }
    size_t GetAccumulatedTrackerOverhead() const { return m_accumulatedOverhead; }
    uint64_t GetCurrentAllocationID() const { return m_currentId; }
    // Caller bytes still holding the fill byte when their block was freed, summed.
    size_t GetUnusedBytesAtFree() const { return m_unusedBytes; }
    // Blocks whose guard bytes were found overwritten.
    size_t GetGuardFailures() const { return m_guardFailures; }
    // The text formatted by Shutdown when blocks were still live; empty otherwise.
    const char* GetLeakReport() const { return m_leakReport; }

    // Escapes text for the memory log XML: & < > become entities, ' and ` become blanks.
    // Returns the length written (cut to fit capacity, always terminated).
    static size_t FormatForXML(char* out, size_t capacity, const char* text);
    // Writes the two stylesheets into the program's folder unless they exist.
    static void WriteStylesheets();

private:
    static uint32_t AddressToHashIndex(const void* address)
    {
        return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(address) >> 4) & (kNumBuckets - 1));
    }
    bool GrowReservoir();
    AllocUnit* TakeRecord();
    void ReturnRecord(AllocUnit* unit);
    void InsertRecord(AllocUnit* unit);
    void RemoveRecord(AllocUnit* unit);
    AllocUnit* FindLocked(const void* memory) const;
    bool GuardsIntact(const AllocUnit& unit) const;
    void AddStatistics(const AllocUnit& unit);
    void RemoveStatistics(const AllocUnit& unit);

    NiAllocator* m_actual;
    bool m_writeReports;
    bool m_padAndCheck;
    bool m_validateAlways;
    uint32_t m_recordGrowth;
    uint32_t m_initialRecords;

    size_t m_activeMemory = 0;
    size_t m_peakMemory = 0;
    size_t m_accumulatedMemory = 0;
    size_t m_activeAllocations = 0;
    size_t m_peakAllocations = 0;
    size_t m_accumulatedAllocations = 0;
    double m_peakMemoryTime = 0.0;
    double m_peakAllocationTime = 0.0;
    size_t m_activeOverhead = 0;
    size_t m_peakOverhead = 0;
    size_t m_accumulatedOverhead = 0;
    uint64_t m_currentId = 0;
    size_t m_unusedBytes = 0;
    size_t m_guardFailures = 0;
    size_t m_recordCount = 0;

    AllocUnit* m_buckets[kNumBuckets] = {};
    AllocUnit* m_freeRecords = nullptr;
    void** m_recordBlocks = nullptr; // chain of record blocks, first word links to the next
    char m_leakReport[128] = {};
    NiCriticalSection m_lock;
};
