// The sound library's start-ups, drivers and service thread.
#include "platform/sound/SoundLibrary.h"

#include "platform/sound/MixDriver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace plat::sound
{
namespace
{

constexpr uint32_t kHighestRate = 384000;
// While something decodes or captures, the service thread looks this often (a ring holds about
// 170 ms); otherwise it sleeps until woken.
constexpr std::chrono::milliseconds kBusyInterval{4};
constexpr std::chrono::milliseconds kIdleInterval{250};

bool Refused(const std::vector<OutputFormat>& refused, uint32_t rate, int32_t bits, int32_t channelSpec)
{
    return std::any_of(refused.begin(), refused.end(),
                       [&](const OutputFormat& format)
                       {
                           return (format.rate == 0 || format.rate == rate) &&
                                  (format.bits == 0 || format.bits == bits) &&
                                  (format.channelSpec == 0 || format.channelSpec == channelSpec);
                       });
}

} // namespace

SoundLibrary& SoundLibrary::Instance()
{
    static SoundLibrary library;
    return library;
}

SoundLibrary::~SoundLibrary()
{
    // A process that never shut the library down still ends its thread and devices.
    while (m_startups > 0)
    {
        Shutdown();
    }
}

int32_t SoundLibrary::Startup()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_startups++ == 0)
    {
        m_deviceFailureLogged = false;
        {
            std::lock_guard<std::mutex> wake(m_wakeMutex);
            m_stopping = false;
            m_woken = false;
        }
        m_service = std::thread(&SoundLibrary::ServiceLoop, this);
    }
    return 1;
}

void SoundLibrary::Shutdown()
{
    std::vector<std::unique_ptr<MixDriver>> closing;
    std::thread service;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_startups == 0 || --m_startups > 0)
        {
            return;
        }
        {
            std::lock_guard<std::mutex> drivers(m_serviceMutex);
            closing.swap(m_drivers);
        }
        m_callbacks = FileCallbacks{};
        {
            std::lock_guard<std::mutex> wake(m_wakeMutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        service = std::move(m_service);
    }
    service.join();
    // Drivers close outside the library's lock: a device waits for its callback, which may call
    // back into the library.
    closing.clear();
}

void SoundLibrary::SetFileCallbacks(const FileCallbacks& callbacks)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callbacks = callbacks;
}

FileCallbacks SoundLibrary::GetFileCallbacks()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_callbacks;
}

void SoundLibrary::UseNullOutput(const NullOutputFaults& faults)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_useNull = true;
    m_faults = faults;
}

void SoundLibrary::UseDeviceOutput()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_useNull = false;
    m_faults = NullOutputFaults{};
}

MixDriver* SoundLibrary::OpenDriver(uint32_t rate, int32_t bits, int32_t channelSpec)
{
    MixDriver::Options options;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_startups == 0 || rate == 0 || rate > kHighestRate || (bits != 8 && bits != 16) ||
            (m_useNull && Refused(m_faults.refused, rate, bits, channelSpec)))
        {
            return nullptr;
        }
        options.null = m_useNull;
        options.voiceLimit =
            m_useNull ? std::min(m_faults.voiceLimit, MixDriver::kVoices) : MixDriver::kVoices;
        options.decoderFails = m_useNull && m_faults.decoderFails;
    }
    options.rate = rate;
    options.bits = bits;
    options.channels = channelSpec == kChannelSpecMono ? 1 : 2;
    auto driver = std::make_unique<MixDriver>(options);
    if (!options.null)
    {
        std::string error;
        if (!driver->StartDevice(error))
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_deviceFailureLogged)
            {
                std::fprintf(stderr, "sound: no audio device: %s\n", error.c_str());
                m_deviceFailureLogged = true;
            }
            return nullptr;
        }
    }
    MixDriver* opened = driver.get();
    std::lock_guard<std::mutex> drivers(m_serviceMutex);
    m_drivers.push_back(std::move(driver));
    return opened;
}

void SoundLibrary::CloseDriver(MixDriver* driver)
{
    std::unique_ptr<MixDriver> closing;
    {
        std::lock_guard<std::mutex> drivers(m_serviceMutex);
        auto found =
            std::find_if(m_drivers.begin(), m_drivers.end(),
                         [driver](const std::unique_ptr<MixDriver>& open) { return open.get() == driver; });
        if (found == m_drivers.end())
        {
            return;
        }
        closing = std::move(*found);
        m_drivers.erase(found);
    }
}

void SoundLibrary::WakeService()
{
    {
        std::lock_guard<std::mutex> wake(m_wakeMutex);
        m_woken = true;
    }
    m_wake.notify_one();
}

void SoundLibrary::ServiceLoop()
{
    for (;;)
    {
        bool busy = false;
        {
            std::lock_guard<std::mutex> drivers(m_serviceMutex);
            for (const auto& driver : m_drivers)
            {
                busy = driver->Service() || busy;
            }
        }
        std::unique_lock<std::mutex> wake(m_wakeMutex);
        m_wake.wait_for(wake, busy ? kBusyInterval : kIdleInterval, [this] { return m_woken || m_stopping; });
        if (m_stopping)
        {
            return;
        }
        m_woken = false;
    }
}

} // namespace plat::sound
