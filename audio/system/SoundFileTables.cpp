// The sound-file and stream tables: names and ids, lookups, and the limit on MP3 files that
// play at once.
#include "audio/system/SoundFileTables.h"

#include "audio/system/SoundSystem.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace CorvAudio
{

void CopySoundName(char (&field)[kSoundNameSize], const char* name)
{
    const size_t length = name != nullptr ? strnlen(name, kSoundNameSize - 1) : 0;
    // The name may be the field itself.
    if (length > 0 && name != field)
    {
        std::memmove(field, name, length);
    }
    field[length] = '\0';
}

bool NameIsMp3(const char* name)
{
    if (name == nullptr)
    {
        return false;
    }
    constexpr char kMp3[] = ".mp3";
    for (const char* start = name; *start != '\0'; ++start)
    {
        size_t matched = 0;
        while (matched < 4 && start[matched] != '\0' &&
               std::tolower(static_cast<unsigned char>(start[matched])) == kMp3[matched])
        {
            ++matched;
        }
        if (matched == 4)
        {
            return true;
        }
    }
    return false;
}

bool SoundSystem::RegisterSampleFile(int32_t fileId, const char* fileName)
{
    if (!m_started || fileId < 1 || fileId > kMaxSampleFiles)
    {
        return false;
    }
    SoundFileRecord& record = Record(fileId);
    CopySoundName(record.fileName, fileName);
    record.isMp3 = NameIsMp3(fileName) ? 1 : 0;
    return true;
}

SoundFileRecord* SoundSystem::GetFileRecord(int32_t fileId)
{
    if (!m_started || fileId < 1 || fileId > kMaxSampleFiles)
    {
        return nullptr;
    }
    return &Record(fileId);
}

int32_t SoundSystem::FindFreeSampleId() const
{
    if (!m_started)
    {
        return -2;
    }
    for (int32_t id = 1; id <= kMaxSampleFiles; ++id)
    {
        if (Record(id).state == kFileEmpty)
        {
            return id;
        }
    }
    return 0;
}

int32_t SoundSystem::TotalLoadedBytes()
{
    if (!m_started)
    {
        return -2;
    }
    PollSampleLoads();
    int32_t total = 0;
    for (int32_t id = 1; id <= kMaxSampleFiles; ++id)
    {
        const SoundFileRecord& record = std::as_const(*this).Record(id);
        if (record.buffer)
        {
            total += record.size;
        }
    }
    return total;
}

int32_t SoundSystem::AddStream(const char* name)
{
    if (!m_started)
    {
        return -1;
    }
    const int32_t id = FindFreeStreamId();
    if (id <= 0)
    {
        return -2;
    }
    return RegisterStream(id, name) ? id : -3;
}

bool SoundSystem::RegisterStream(int32_t streamId, const char* name)
{
    if (!m_started || streamId < 1 || streamId > kMaxStreams)
    {
        return false;
    }
    StreamRecord& record = m_streams[static_cast<size_t>(streamId - 1)];
    CopySoundName(record.streamName, name);
    record.isMp3 = NameIsMp3(name) ? 1 : 0;
    return true;
}

const char* SoundSystem::StreamName(int32_t streamId) const
{
    if (!m_started || streamId < 1 || streamId > kMaxStreams)
    {
        return nullptr;
    }
    return m_streams[static_cast<size_t>(streamId - 1)].streamName;
}

bool SoundSystem::ClearStream(int32_t streamId)
{
    if (!m_started || streamId < 1 || streamId > kMaxStreams)
    {
        return false;
    }
    m_streams[static_cast<size_t>(streamId - 1)] = StreamRecord{};
    return true;
}

void SoundSystem::ClearAllStreams()
{
    if (!m_started)
    {
        return;
    }
    for (int32_t id = 1; id <= kMaxStreams; ++id)
    {
        ClearStream(id);
    }
}

int32_t SoundSystem::FindFreeStreamId() const
{
    if (!m_started)
    {
        return -1;
    }
    for (int32_t id = 1; id <= kMaxStreams; ++id)
    {
        if (m_streams[static_cast<size_t>(id - 1)].streamName[0] == '\0')
        {
            return id;
        }
    }
    return 0;
}

bool SoundSystem::TakeMp3Slot()
{
    if (m_mp3Playing == m_mp3Limit)
    {
        if (m_mp3LimitOverride)
        {
            m_mp3LimitOverride = false;
            return true;
        }
        return false;
    }
    ++m_mp3Playing;
    return true;
}

void SoundSystem::ReleaseMp3Slot(int32_t id, bool isSample)
{
    if (id < 1 || id > (isSample ? kMaxSampleFiles : kMaxStreams))
    {
        return;
    }
    const uint8_t isMp3 = isSample ? Record(id).isMp3 : m_streams[static_cast<size_t>(id - 1)].isMp3;
    if (isMp3 != 0 && m_mp3Playing > 0)
    {
        --m_mp3Playing;
    }
}

} // namespace CorvAudio
