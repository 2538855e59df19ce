// The hand-over of ended samples from the mixer thread to the main thread: the end-of-sample
// callback pushes the sample's handle into this fixed lock-free queue and the sound system's tick
// drains it, so the callback never touches the sound system's maps.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace CorvAudio
{

class EndOfSampleQueue
{
public:
    static constexpr size_t kCapacity = 256; // a power of two, well above the 64 voices

    EndOfSampleQueue();

    // Any thread; false (the handle is dropped) when the queue is full.
    bool Push(const void* handle);
    // Any thread; false when empty.
    bool Pop(const void*& handle);

private:
    struct Cell
    {
        std::atomic<size_t> sequence{0};
        const void* handle = nullptr;
    };

    std::array<Cell, kCapacity> m_cells;
    alignas(64) std::atomic<size_t> m_enqueue{0};
    alignas(64) std::atomic<size_t> m_dequeue{0};
};

} // namespace CorvAudio
