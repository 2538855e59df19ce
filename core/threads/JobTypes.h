// The small value types of the job system: descriptors, contexts, handles and completion actions.
#pragma once

#include <atomic>
#include <cstdint>

namespace QN::Jobs
{
class LocalBackend;

// Four pointer-sized words handed to the entry function (the request pointer fits in one).
struct JobContext
{
    uintptr_t words[4] = {};
};

using JobEntryFunction = void (*)(const JobContext& context);

struct JobDescriptor
{
    uint32_t word0 = 0;
    uint32_t unset[3] = {};
    uint32_t priority = 128;    // low byte used; lower runs first
    uint32_t affinityMask = 63; // low six bits used
    uint32_t schedulerKind = 0;
    uint32_t word1 = 0;
    uint32_t word2 = 1;
    uint8_t byte0 = 0;
    uint8_t blockingWait = 0; // waiters block on the slot's semaphore instead of polling
    JobEntryFunction entry = nullptr;
};

// Slot number plus a 47-bit serial, so that a handle to a reused slot is recognised as stale.
struct JobHandle
{
    uint32_t serialLow = 0;
    uint32_t serialHigh = 0;
    LocalBackend* backend = nullptr;
    uint16_t slot = 0;

    bool IsValid() const { return backend != nullptr && (slot != 0 || serialLow != 0 || serialHigh != 0); }
};

// An action that takes effect when its counter (if any) drops to zero.
struct CompletionAction
{
    enum Kind : int32_t
    {
        kNone = 0,
        kSetSlotWord = 1, // target: a slot entry; value: its new upper word
        kCall = 2,        // function(target)
        kStore = 3,       // target: a 32-bit atomic; value stored there
    };

    int32_t kind = kNone;
    uint32_t value = 0;
    void* target = nullptr;
    void (*function)(void* target) = nullptr;
    std::atomic<int32_t>* counter = nullptr;
    // The backend told when a kSetSlotWord action makes its job ready.
    LocalBackend* backend = nullptr;

    void Run() const;
};

// Lets adding and waiting threads run jobs themselves (clear in the client).
void SetAssistFlag(bool assist);
bool GetAssistFlag();
} // namespace QN::Jobs
