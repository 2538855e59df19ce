// The ring of decoded frames of one voice: the decoder (whoever holds the voice's decode lock)
// writes frames and the mixer reads them, each side moving its own counter, so neither waits for
// the other. Beside the frames, the decoder queues where each pass of a looping file ends, so
// that the mixer counts the passes as it plays them. Frames are numbered from the last Reset,
// which runs only while neither side works.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace plat::sound
{

class DecodeRing
{
public:
    static constexpr uint32_t kFrames = 8192; // a power of two
    static constexpr uint32_t kPassEnds = 32;

    bool Allocated() const { return !m_samples.empty(); }
    // Caller's thread, before first use: room for two channels.
    void Allocate() { m_samples.assign(static_cast<size_t>(kFrames) * 2, 0.0f); }

    void Reset(int32_t channels)
    {
        m_channels = channels;
        m_written.store(0, std::memory_order_relaxed);
        m_released.store(0, std::memory_order_relaxed);
        m_finished.store(false, std::memory_order_relaxed);
        m_passEndsWritten.store(0, std::memory_order_relaxed);
        m_passEndsRead.store(0, std::memory_order_relaxed);
    }

    int32_t Channels() const { return m_channels; }

    // Decoder side.
    uint32_t FreeFrames() const
    {
        return kFrames - static_cast<uint32_t>(m_written.load(std::memory_order_relaxed) -
                                               m_released.load(std::memory_order_acquire));
    }
    // Where the next frames go, and how many fit there before the ring wraps.
    float* WriteSpan(uint32_t& contiguous)
    {
        const uint64_t written = m_written.load(std::memory_order_relaxed);
        const uint32_t start = static_cast<uint32_t>(written & (kFrames - 1));
        contiguous = kFrames - start;
        return m_samples.data() + static_cast<size_t>(start) * static_cast<size_t>(m_channels);
    }
    void Commit(uint32_t frames)
    {
        m_written.store(m_written.load(std::memory_order_relaxed) + frames, std::memory_order_release);
    }
    // A pass ends at the frames written so far; false while the queue is full.
    bool PushPassEnd()
    {
        const uint32_t queued = m_passEndsWritten.load(std::memory_order_relaxed);
        if (queued - m_passEndsRead.load(std::memory_order_acquire) == kPassEnds)
        {
            return false;
        }
        m_passEnds[queued % kPassEnds] = m_written.load(std::memory_order_relaxed);
        m_passEndsWritten.store(queued + 1, std::memory_order_release);
        return true;
    }
    // No more frames will come.
    void Finish() { m_finished.store(true, std::memory_order_release); }
    bool Finished() const { return m_finished.load(std::memory_order_acquire); }
    // More frames will come after all (under both locks).
    void Resume() { m_finished.store(false, std::memory_order_relaxed); }

    // Mixer side: read Finished, then the pass ends, then Written, so that what a later read shows
    // is never older than what an earlier one did.
    bool PeekPassEnd(uint64_t& frame) const
    {
        const uint32_t read = m_passEndsRead.load(std::memory_order_relaxed);
        if (read == m_passEndsWritten.load(std::memory_order_acquire))
        {
            return false;
        }
        frame = m_passEnds[read % kPassEnds];
        return true;
    }
    void PopPassEnd()
    {
        m_passEndsRead.store(m_passEndsRead.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    uint64_t Written() const { return m_written.load(std::memory_order_acquire); }
    float At(uint64_t frame, int32_t channel) const
    {
        return m_samples[static_cast<size_t>(frame & (kFrames - 1)) * static_cast<size_t>(m_channels) +
                         static_cast<size_t>(channel)];
    }
    const float* Samples() const { return m_samples.data(); }
    // Frames before `frame` are no longer read.
    void Release(uint64_t frame) { m_released.store(frame, std::memory_order_release); }

private:
    std::vector<float> m_samples;
    int32_t m_channels = 1;
    std::atomic<uint64_t> m_written{0};
    std::atomic<uint64_t> m_released{0};
    std::atomic<bool> m_finished{false};
    uint64_t m_passEnds[kPassEnds] = {};
    std::atomic<uint32_t> m_passEndsWritten{0};
    std::atomic<uint32_t> m_passEndsRead{0};
};

} // namespace plat::sound
