// Records a driver's output into a 16-bit WAV file. The mixer pushes each block into a ring
// without waiting; the library's service thread (or a null output's render) writes the ring to
// the file, and closing writes the rest and finishes the file.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sf_private_tag;

namespace plat::sound
{

class CaptureWriter
{
public:
    // Null when the file cannot be made.
    static std::unique_ptr<CaptureWriter> Create(const std::string& path, uint32_t rate, int32_t channels);
    ~CaptureWriter();
    CaptureWriter(const CaptureWriter&) = delete;
    CaptureWriter& operator=(const CaptureWriter&) = delete;

    // Mixer thread: interleaved frames of the output's channel count. Frames that find the ring
    // full are dropped.
    void Push(const float* frames, uint32_t count);
    // Writes what the ring holds; answers whether anything was written.
    bool Drain();

private:
    CaptureWriter(sf_private_tag* file, int32_t channels);

    sf_private_tag* m_file;
    const int32_t m_channels;
    std::vector<int16_t> m_ring;
    const uint64_t m_capacity; // frames
    std::atomic<uint64_t> m_written{0};
    std::atomic<uint64_t> m_read{0};
    std::mutex m_fileMutex;
};

} // namespace plat::sound
