// A tracking allocator with numbered sessions: every live block also remembers the session that
// was open when it was made, so a report can tell what one stretch of play left behind. The
// client never installs it; a developer wraps the engine allocator with it by hand.
#pragma once

#include "engine/core/NiMemTracker.h"

#include <cstdint>
#include <mutex>
#include <new>

class SessionMemTracker final : public NiMemTracker
{
public:
    static constexpr int32_t kNoSession = -1;

    // Thrown when the session records cannot grow.
    class TrackingOutOfMemory : public std::bad_alloc
    {
    public:
        const char* what() const noexcept override
        {
            return "Unable to allocate RAM for internal memory tracking data";
        }
    };

    // The tracker owns the wrapped allocator, as its base does.
    SessionMemTracker(NiAllocator* actual, bool writeReports, uint32_t initialRecords = 65536,
                      bool padAndCheck = false, bool validateAlways = false, uint32_t recordGrowth = 4096);
    ~SessionMemTracker() override;

    void* Allocate(size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize, const char* file,
                   int line, const char* function) override;
    void Deallocate(void* memory, NiMemEventType event, size_t sizeInBytes) override;
    void* Reallocate(void* memory, size_t& size, size_t& alignment, NiMemEventType event, bool accurateSize,
                     size_t oldSize, const char* file, int line, const char* function) override;
    bool TrackAllocate(const void* memory, size_t size, NiMemEventType event, const char* file, int line,
                       const char* function) override;
    bool TrackDeallocate(const void* memory, NiMemEventType event) override;

    // Opens the next session (the first is 0); blocks made from now on carry its number.
    void BeginSession();
    // Closes the open session; blocks made from now on carry kNoSession.
    void EndSession();
    bool IsSessionOpen() const;
    // The number of the last session begun, kNoSession before the first.
    int32_t GetCurrentSession() const;

    // The session a live block was made in; false for an address the tracker does not hold.
    bool GetAllocationSession(const void* memory, int32_t& session) const;
    // Live blocks made in the session (kNoSession: made while none was open).
    size_t CountSessionAllocations(int32_t session) const;

    // Writes "memorysession.xsl" into the folder (the engine's report folder when null) unless it
    // exists already.
    static void WriteSessionStylesheet(const char* folder = nullptr);

private:
    static constexpr uint32_t kNumBuckets = 4096;
    static constexpr uint32_t kRecordsPerBlock = 1024;

    struct SessionRecord
    {
        const void* address;
        int32_t session;
        SessionRecord* next;
    };

    static uint32_t Bucket(const void* address)
    {
        return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(address) >> 4) % kNumBuckets);
    }
    // Each runs under m_sessionLock.
    bool Insert(const void* address, int32_t session);
    bool Remove(const void* address, int32_t* session);
    const SessionRecord* Find(const void* address) const;
    int32_t SessionForNewBlock() const { return m_sessionOpen ? m_session : kNoSession; }

    mutable std::recursive_mutex m_sessionLock;
    int32_t m_session = kNoSession;
    bool m_sessionOpen = false;
    SessionRecord* m_buckets[kNumBuckets] = {};
    SessionRecord* m_freeRecords = nullptr;
    void* m_recordBlocks = nullptr; // chain of record blocks; the first word links to the next
};
