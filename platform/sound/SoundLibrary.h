// The sound library's process-wide state: start-ups, the file callbacks, the choice of output,
// the open drivers and the service thread, which decodes ahead for every driver's compressed
// voices and writes their captures.
#pragma once

#include "platform/sound/NullOutput.h"
#include "platform/sound/SoundFile.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plat::sound
{

class MixDriver;

class SoundLibrary
{
public:
    static SoundLibrary& Instance();
    ~SoundLibrary();
    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    int32_t Startup();
    // Does nothing without a matching start-up; the last one closes every driver.
    void Shutdown();

    void SetFileCallbacks(const FileCallbacks& callbacks);
    FileCallbacks GetFileCallbacks();

    void UseNullOutput(const NullOutputFaults& faults);
    void UseDeviceOutput();

    // Null when not started, refused, or when no device opens (logged once a start-up).
    MixDriver* OpenDriver(uint32_t rate, int32_t bits, int32_t channelSpec);
    void CloseDriver(MixDriver* driver);

    // A voice started or a capture opened: the service thread looks again now.
    void WakeService();

private:
    SoundLibrary() = default;

    void ServiceLoop();

    // Start-ups, callbacks and the output choice.
    std::mutex m_mutex;
    int32_t m_startups = 0;
    FileCallbacks m_callbacks;
    bool m_useNull = false;
    NullOutputFaults m_faults;
    bool m_deviceFailureLogged = false;

    // Held by the service thread while it works, and to change the list of drivers.
    std::mutex m_serviceMutex;
    std::vector<std::unique_ptr<MixDriver>> m_drivers;

    std::thread m_service;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_woken = false;
    bool m_stopping = false;
};

} // namespace plat::sound
