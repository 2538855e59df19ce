// The sound system's life cycle, the driver with its fall-back formats, the speaker
// configurations, the master and category volumes, the listener and the table of voices.
#include "audio/system/SoundSystem.h"

#include "audio/filters/Filter.h"
#include "audio/filters/FilterManager.h"
#include "audio/system/ArchiveFileAccess.h"
#include "audio/system/SampleLoadRequest.h"
#include "audio/system/SampleSound.h"
#include "audio/system/StreamSound.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace CorvAudio
{

using namespace plat::sound;

namespace
{
// Process-wide values kept beside the sound system.
int32_t g_channelSpec = SoundSystem::kSystemChannelSpec;
uint32_t g_lastDriverRate = 0;
int32_t g_lastDriverBits = 0;
ListenerPosition g_listenerCopy;
// Through it the filters reach the driver.
DriverHandle* g_driverWord = nullptr;

struct SpeakerConfig
{
    int32_t speakerLayout;
    const char* name;
    const char* settingText;
};

constexpr SpeakerConfig kSpeakerConfigs[] = {
    {1, "Mono", "mono"},
    {2, "Stereo", "stereo"},
    {16, "System Config", "systemconfig"},
    {32, "Headphones", "headphones"},
    {48, "Dolby Surround", "dolbysurround"},
    {64, "SRS Circle Surround", "srscirclesurround"},
    {72, "4.0 DTS", "4.0dts"},
    {80, "4.0 Discrete", "4.0discrete"},
    {88, "5.1 DTS", "5.1dts"},
    {96, "5.1 Discrete", "5.1discrete"},
    {112, "6.1 Discrete", "6.1discrete"},
    {128, "7.1 Discrete", "7.1discrete"},
    {144, "8.1 Discrete", "8.1discrete"},
    {160, "DirectSound3d", "directsound3d"},
    {192, "EAX2", "eax2"},
    {208, "EAX3", "eax3"},
    {224, "EAX4", "eax4"},
};

constexpr uint32_t kFirstRate = 48000;
constexpr uint32_t kSecondRate = 44100;
constexpr uint32_t kLowestRate = 11025;
} // namespace

SoundSystem::SoundSystem()
{
    m_activeSounds.reserve(2 * kPoolSize);
    SetInstance(this);
}

SoundSystem::~SoundSystem()
{
    Terminate();
    m_samplePool = {};
    m_streamPool = {};
    m_activeSounds.clear();
    m_sampleSounds.reset();
    m_streamSounds.reset();
    if (GetInstance() == this)
    {
        SetInstance(nullptr);
    }
}

SoundFileRecord& SoundSystem::Record(int32_t id)
{
    const auto index = static_cast<size_t>(id - 1);
    std::unique_ptr<SoundFileRecord[]>& chunk = m_fileChunks[index / kFileChunkSize];
    if (chunk == nullptr)
    {
        chunk = std::make_unique<SoundFileRecord[]>(kFileChunkSize);
    }
    return chunk[index % kFileChunkSize];
}

const SoundFileRecord& SoundSystem::Record(int32_t id) const
{
    static const SoundFileRecord kNeverUsed;
    const auto index = static_cast<size_t>(id - 1);
    const std::unique_ptr<SoundFileRecord[]>& chunk = m_fileChunks[index / kFileChunkSize];
    return chunk != nullptr ? chunk[index % kFileChunkSize] : kNeverUsed;
}

DriverHandle SoundSystem::OpenDriver()
{
    uint32_t rate = kFirstRate;
    int32_t bits = 16;
    for (;;)
    {
        g_lastDriverRate = rate;
        g_lastDriverBits = bits;
        if (DriverHandle driver = AIL_open_digital_driver(rate, bits, g_channelSpec, 0))
        {
            return driver;
        }
        rate = rate == kFirstRate ? kSecondRate : rate / 2;
        if (rate < kLowestRate)
        {
            if (bits == 8)
            {
                return nullptr;
            }
            bits = 8;
            rate = kFirstRate;
        }
    }
}

void SoundSystem::AllocateHandles()
{
    int32_t obtained = 0;
    for (HandleEntry& entry : m_handleTable)
    {
        entry.sampleHandle = AIL_allocate_sample_handle(m_driver);
        if (entry.sampleHandle == nullptr)
        {
            break;
        }
        ++obtained;
    }
    m_handleCount = obtained;
    // The last entry gets a handle again only when a sound asks for one, so that one voice stays
    // free for a stream.
    if (obtained > 0)
    {
        HandleEntry& last = m_handleTable[static_cast<size_t>(obtained - 1)];
        AIL_release_sample_handle(last.sampleHandle);
        last.sampleHandle = nullptr;
    }
}

bool SoundSystem::Initialize()
{
    if (m_started)
    {
        // A second start-up begins from a stopped system.
        Terminate();
    }
    if (!m_libraryStarted)
    {
        AIL_set_redist_directory("miles");
        AIL_startup();
        m_libraryStarted = true;
    }
    for (std::unique_ptr<SoundFileRecord[]>& chunk : m_fileChunks)
    {
        for (int32_t i = 0; chunk != nullptr && i < kFileChunkSize; ++i)
        {
            chunk[static_cast<size_t>(i)] = SoundFileRecord{};
        }
    }
    m_streams.fill(StreamRecord{});

    // Whether a driver opens with the EAX speaker layout at all.
    m_eaxAvailable = true;
    int32_t remembered = g_channelSpec;
    g_channelSpec = kEaxChannelSpec;
    if (DriverHandle probe = OpenDriver())
    {
        AIL_close_digital_driver(probe);
    }
    else
    {
        m_eaxAvailable = false;
        if (remembered == kEaxChannelSpec)
        {
            remembered = kSystemChannelSpec;
        }
    }
    g_channelSpec = remembered;

    m_driver = OpenDriver();
    if (m_driver == nullptr)
    {
        return false;
    }
    ApplySpeakerFalloff(m_speakerFalloff);
    m_started = true;

    m_handleTable.fill(HandleEntry{});
    AllocateHandles();

    FreeAllSamples();
    ClearAllStreams();
    m_mp3Playing = 0;
    m_mp3LimitOverride = false;
    m_mp3Limit = kDefaultMp3Limit;
    m_lastUpdateMs = AudioTimeMs();

    if (m_samplePool.Empty() && m_streamPool.Empty() && !m_sampleSounds)
    {
        m_sampleSounds = std::make_unique<SampleSound[]>(kPoolSize);
        m_streamSounds = std::make_unique<StreamSound[]>(kPoolSize);
        for (int32_t i = 0; i < kPoolSize; ++i)
        {
            m_samplePool.PushBack(&m_sampleSounds[static_cast<size_t>(i)]);
            m_streamPool.PushBack(&m_streamSounds[static_cast<size_t>(i)]);
        }
    }

    g_driverWord = &m_driver;
    DiscardEndedSamples();
    ResetArchiveFiles();
    InstallArchiveFileCallbacks();
    m_exclusiveSound = nullptr;
    return true;
}

void SoundSystem::Terminate()
{
    StopAll();
    FreeAllSamples();
    ClearAllStreams();
    m_activeSounds.clear();
    if (FilterManager* filters = FilterManager::GetInstance())
    {
        filters->CloseFilters();
    }
    if (m_driver != nullptr)
    {
        AIL_close_digital_driver(m_driver);
        m_driver = nullptr;
    }
    m_handleTable.fill(HandleEntry{});
    m_handleCount = 0;
    if (g_driverWord == &m_driver)
    {
        g_driverWord = nullptr;
    }
    // The library is shut down once for each start-up, however often this runs.
    if (m_libraryStarted)
    {
        AIL_shutdown();
        m_libraryStarted = false;
    }
    m_started = false;
}

bool SoundSystem::ReopenDriver(int32_t channelSpec)
{
    for (Sound* sound : m_activeSounds)
    {
        sound->SaveState();
    }
    for (HandleEntry& entry : m_handleTable)
    {
        if (entry.sampleHandle != nullptr)
        {
            AIL_release_sample_handle(entry.sampleHandle);
            entry.sampleHandle = nullptr;
        }
        else if (entry.streamHandle != nullptr)
        {
            AIL_close_stream(entry.streamHandle);
            entry.streamHandle = nullptr;
        }
    }
    FilterManager* const filters = FilterManager::GetInstance();
    if (filters != nullptr)
    {
        filters->CloseFilters();
    }
    AIL_close_digital_driver(m_driver);
    m_driver = nullptr;

    const int32_t remembered = g_channelSpec;
    g_channelSpec = channelSpec;
    m_driver = OpenDriver();
    const bool taken = m_driver != nullptr;
    if (!taken)
    {
        g_channelSpec = remembered;
        m_driver = OpenDriver();
        if (m_driver == nullptr)
        {
            m_started = false;
            return false;
        }
    }
    ApplySpeakerFalloff(m_speakerFalloff);
    ReapplyDriverSettings();
    AllocateHandles();
    if (filters != nullptr)
    {
        filters->ReopenFilters();
    }
    for (Sound* sound : m_activeSounds)
    {
        sound->RestoreState();
    }
    return taken;
}

void SoundSystem::ReapplyDriverSettings()
{
    AIL_set_digital_master_volume_level(m_driver, m_masterVolume * m_masterScale);
    AIL_set_3D_rolloff_factor(m_driver, m_rolloffFactor);
    AIL_set_listener_3D_position(m_driver, m_listenerPosition.x, m_listenerPosition.y, m_listenerPosition.z);
    const auto& o = m_listenerOrientation;
    if (std::any_of(o.begin(), o.end(), [](float value) { return value != 0.0f; }))
    {
        AIL_set_listener_3D_orientation(m_driver, o[0], o[1], o[2], o[3], o[4], o[5]);
    }
}

bool SoundSystem::SetEaxEnabled(bool on)
{
    if (!m_eaxAvailable || on == m_eaxEnabled)
    {
        return false;
    }
    FilterManager* const filters = FilterManager::GetInstance();
    const Filter* const room = filters != nullptr ? filters->CurrentRoomFilter() : nullptr;
    const uint32_t roomId = room != nullptr ? room->GetId() : 0;
    bool result = false;
    if (on)
    {
        m_eaxEnabled = true;
        result = ReopenDriver(kEaxChannelSpec);
        m_eaxEnabled = result;
    }
    else
    {
        m_eaxEnabled = false;
        result = ReopenDriver(kSystemChannelSpec);
    }
    if (roomId != 0 && filters != nullptr)
    {
        filters->SelectRoomFilter(roomId);
    }
    return result;
}

void SoundSystem::ApplySpeakerFalloff(float power)
{
    AIL_set_speaker_configuration(m_driver, nullptr, 0, power);
}

float SoundSystem::GetSpeakerFalloff() const
{
    int32_t speakers = 0;
    float falloff = 0.0f;
    AIL_speaker_configuration(m_driver, &speakers, &falloff);
    return falloff;
}

int32_t SoundSystem::GetChannelSpec()
{
    return g_channelSpec;
}

void SoundSystem::SetChannelSpec(int32_t speakerLayout)
{
    g_channelSpec = speakerLayout;
}

uint32_t SoundSystem::GetLastDriverRate()
{
    return g_lastDriverRate;
}

int32_t SoundSystem::GetLastDriverBits()
{
    return g_lastDriverBits;
}

const char* SoundSystem::SpeakerConfigName(int32_t speakerLayout)
{
    for (const SpeakerConfig& config : kSpeakerConfigs)
    {
        if (config.speakerLayout == speakerLayout)
        {
            return config.name;
        }
    }
    return "Unknown";
}

int32_t SoundSystem::ParseSpeakerConfig(const char* text)
{
    if (text == nullptr)
    {
        return 0;
    }
    // Every setting text is shorter than this; a longer text matches none.
    char squeezed[32];
    size_t length = 0;
    for (const char* c = text; *c != '\0'; ++c)
    {
        const auto byte = static_cast<unsigned char>(*c);
        if (std::isspace(byte))
        {
            continue;
        }
        if (length + 1 == sizeof(squeezed))
        {
            return 0;
        }
        squeezed[length++] = static_cast<char>(std::tolower(byte));
    }
    squeezed[length] = '\0';
    for (const SpeakerConfig& config : kSpeakerConfigs)
    {
        if (std::strcmp(config.settingText, squeezed) == 0)
        {
            return config.speakerLayout;
        }
    }
    return 0;
}

void SoundSystem::Serve()
{
    AIL_serve();
}

int32_t SoundSystem::GetCpuPercent() const
{
    return m_driver != nullptr ? AIL_digital_CPU_percent(m_driver) : 0;
}

void SoundSystem::SetMasterVolume(float volume)
{
    if (!m_started)
    {
        return;
    }
    m_masterVolume = volume;
    AIL_set_digital_master_volume_level(m_driver, volume * m_masterScale);
}

void SoundSystem::SetMasterScale(float scale)
{
    m_masterScale = scale;
    SetMasterVolume(m_masterVolume);
}

float SoundSystem::GetMasterVolume() const
{
    if (!m_started)
    {
        return -2.0f;
    }
    if (m_driver == nullptr)
    {
        return -1.0f;
    }
    return AIL_digital_master_volume_level(m_driver) / m_masterScale;
}

void SoundSystem::FadeMasterVolume(float target, int32_t seconds)
{
    if (!m_started)
    {
        return;
    }
    m_masterRamp.to = target;
    if (seconds == 0)
    {
        SetMasterVolume(target);
        return;
    }
    const uint32_t now = AudioTimeMs();
    m_masterRamp.from = m_masterVolume;
    m_masterRamp.startMs = now;
    m_masterRamp.endMs = now + static_cast<uint32_t>(seconds) * 1000u;
}

void SoundSystem::SetRolloffFactor(float factor)
{
    if (!m_started)
    {
        return;
    }
    m_rolloffFactor = factor;
    AIL_set_3D_rolloff_factor(m_driver, factor);
}

float SoundSystem::GetRolloffFactor() const
{
    return m_started ? AIL_3D_rolloff_factor(m_driver) : 0.0f;
}

void SoundSystem::SetCategoryVolume(int32_t category, float volume)
{
    volume = std::clamp(volume, 0.0f, 1.0f);
    m_categoryVolumes[category] = volume;
    if (category == 1)
    {
        // Sound effects also set the other effect categories.
        for (int32_t other = 2; other <= 4; ++other)
        {
            m_categoryVolumes[other] = volume;
        }
    }
    for (Sound* sound : m_activeSounds)
    {
        sound->SetVolume(sound->GetVolume());
    }
}

float SoundSystem::CategoryVolume(int32_t category) const
{
    const auto found = m_categoryVolumes.find(category);
    return found != m_categoryVolumes.end() ? found->second : 1.0f;
}

bool SoundSystem::IsCategoryAudible(int32_t category) const
{
    const auto found = m_categoryVolumes.find(category);
    return found != m_categoryVolumes.end() && found->second != 0.0f;
}

void SoundSystem::SetListenerPosition(float x, float y, float z)
{
    if (!m_started)
    {
        return;
    }
    m_listenerPosition = {x, y, z};
    g_listenerCopy = m_listenerPosition;
    if (m_driver != nullptr)
    {
        AIL_set_listener_3D_position(m_driver, x, y, z);
    }
}

void SoundSystem::GetListenerPosition(float& x, float& y, float& z) const
{
    x = m_listenerPosition.x;
    y = m_listenerPosition.y;
    z = m_listenerPosition.z;
}

void SoundSystem::SetListenerOrientation(float forwardX, float forwardY, float forwardZ, float upX, float upY,
                                         float upZ)
{
    if (!m_started)
    {
        return;
    }
    m_listenerOrientation = {forwardX, forwardY, forwardZ, upX, upY, upZ};
    if (m_driver != nullptr)
    {
        AIL_set_listener_3D_orientation(m_driver, forwardX, forwardY, forwardZ, upX, upY, upZ);
    }
}

DriverHandle* SoundSystem::GetDriverWord()
{
    return g_driverWord;
}

const ListenerPosition& SoundSystem::GetListenerCopy()
{
    return g_listenerCopy;
}

int32_t SoundSystem::AcquireHandleIndex() const
{
    for (int32_t i = 0; i < m_handleCount; ++i)
    {
        if (m_handleTable[static_cast<size_t>(i)].IsFree())
        {
            return i;
        }
    }
    return -1;
}

SampleHandle* SoundSystem::GetSampleHandle(int32_t index, int32_t fileId)
{
    if (index < 0 || index >= kHandleEntries)
    {
        return nullptr;
    }
    HandleEntry& entry = m_handleTable[static_cast<size_t>(index)];
    if (entry.sampleHandle == nullptr && entry.streamHandle == nullptr)
    {
        entry.sampleHandle = AIL_allocate_sample_handle(m_driver);
    }
    if (entry.sampleHandle != nullptr)
    {
        entry.fileId = fileId;
    }
    return &entry.sampleHandle;
}

StreamHandle* SoundSystem::StreamHandleFor(int32_t index, int32_t streamId, const char* path)
{
    if (index < 0 || index >= kHandleEntries)
    {
        return nullptr;
    }
    HandleEntry& entry = m_handleTable[static_cast<size_t>(index)];
    if (entry.sampleHandle != nullptr)
    {
        AIL_release_sample_handle(entry.sampleHandle);
        entry.sampleHandle = nullptr;
    }
    entry.streamId = streamId;
    entry.streamHandle = AIL_open_stream(m_driver, path, 0);
    return &entry.streamHandle;
}

void SoundSystem::ReleaseHandleIndex(int32_t index)
{
    if (index < 0 || index >= kHandleEntries)
    {
        return;
    }
    HandleEntry& entry = m_handleTable[static_cast<size_t>(index)];
    entry.fileId = 0;
    entry.streamId = 0;
}

} // namespace CorvAudio
