// Binary stream over a block of memory: scene files are loaded from a caller's block and saved
// into a growing buffer that is then handed to the caller.
#pragma once

#include "engine/core/NiBinaryStream.h"
#include "engine/core/NiMemObject.h"

#include <cstdint>

class NiMemStream : public NiBinaryStream, public NiMemObject
{
public:
    // (allocated size, bytes needed, room left) -> new allocated size
    using GrowFunction = uint32_t (*)(uint32_t allocated, uint32_t needed, uint32_t room);

    static constexpr uint32_t kInitialSize = 1024;
    static constexpr uint32_t kDefaultMaxGrowth = 0x2000000;

    // A writable stream with a buffer of its own.
    NiMemStream();
    // A read-only stream over the caller's block, which stays the caller's.
    NiMemStream(const void* buffer, uint32_t size);
    ~NiMemStream() override;

    explicit operator bool() const override { return true; }
    void Seek(int32_t offset) override;
    void SetEndianSwap(bool swap) override;

    // The buffer now belongs to the caller (free it with NiFree).
    void* GetBuffer();
    void SetHandedOut(bool handedOut) { m_handedOut = handedOut; }
    uint32_t GetSize() const { return m_end; }
    uint32_t GetAllocatedSize() const { return m_allocated; }
    uint32_t GetPos() const { return m_pos; }
    // False when the buffer could not grow to take a write.
    bool GetGrowFailed() const { return m_growFailed; }

    static uint32_t DefaultGrow(uint32_t allocated, uint32_t needed, uint32_t room);
    static void SetGrowFunction(GrowFunction function);
    static GrowFunction GetGrowFunction();
    static void SetMaxGrowth(uint32_t step);
    static uint32_t GetMaxGrowth();

private:
    static uint32_t MemRead(NiBinaryStream* stream, void* buffer, uint32_t bytes, const uint32_t* sizes,
                            uint32_t count);
    static uint32_t MemWrite(NiBinaryStream* stream, const void* buffer, uint32_t bytes,
                             const uint32_t* sizes, uint32_t count);
    static uint32_t MemReadAndSwap(NiBinaryStream* stream, void* buffer, uint32_t bytes,
                                   const uint32_t* sizes, uint32_t count);
    static uint32_t MemWriteAndSwap(NiBinaryStream* stream, const void* buffer, uint32_t bytes,
                                    const uint32_t* sizes, uint32_t count);

    char* m_buffer = nullptr;
    uint32_t m_pos = 0;
    uint32_t m_end = 0;
    uint32_t m_allocated = 0;
    bool m_static = false;
    bool m_handedOut = false;
    bool m_growFailed = false;
};
