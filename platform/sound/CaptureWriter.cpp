// The capture of a driver's output to a WAV file.
#include "platform/sound/CaptureWriter.h"

#include "platform/sound/SampleConvert.h"

#include <sndfile.h>

#include <algorithm>

namespace plat::sound
{
namespace
{

// About one and a third seconds at 48 kHz; the writer drains it every few milliseconds.
constexpr uint64_t kCaptureRingFrames = 1u << 16;

} // namespace

std::unique_ptr<CaptureWriter> CaptureWriter::Create(const std::string& path, uint32_t rate, int32_t channels)
{
    if (path.empty())
    {
        return nullptr;
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
    {
        return nullptr;
    }
    return std::unique_ptr<CaptureWriter>(new CaptureWriter(file, channels));
}

CaptureWriter::CaptureWriter(sf_private_tag* file, int32_t channels)
    : m_file(file), m_channels(channels), m_ring(kCaptureRingFrames * static_cast<uint64_t>(channels)),
      m_capacity(kCaptureRingFrames)
{
}

CaptureWriter::~CaptureWriter()
{
    Drain();
    sf_close(m_file);
}

void CaptureWriter::Push(const float* frames, uint32_t count)
{
    const uint64_t written = m_written.load(std::memory_order_relaxed);
    const uint64_t read = m_read.load(std::memory_order_acquire);
    const uint64_t room = m_capacity - (written - read);
    const uint64_t take = std::min<uint64_t>(room, count);
    for (uint64_t n = 0; n < take; ++n)
    {
        const uint64_t slot = ((written + n) & (m_capacity - 1)) * static_cast<uint64_t>(m_channels);
        for (int32_t c = 0; c < m_channels; ++c)
        {
            m_ring[slot + static_cast<uint64_t>(c)] =
                FloatToS16(frames[n * static_cast<uint64_t>(m_channels) + c]);
        }
    }
    m_written.store(written + take, std::memory_order_release);
}

bool CaptureWriter::Drain()
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    const uint64_t written = m_written.load(std::memory_order_acquire);
    uint64_t read = m_read.load(std::memory_order_relaxed);
    const bool any = written != read;
    while (read != written)
    {
        const uint64_t start = read & (m_capacity - 1);
        const uint64_t run = std::min(written - read, m_capacity - start);
        sf_writef_short(m_file, m_ring.data() + start * static_cast<uint64_t>(m_channels),
                        static_cast<sf_count_t>(run));
        read += run;
        m_read.store(read, std::memory_order_release);
    }
    return any;
}

} // namespace plat::sound
