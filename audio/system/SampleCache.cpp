// Sample loading and the sample cache: loads submitted as jobs and collected on the main thread
// into [u32 size][bytes] images, the use counts, the list of idle files in the order they became
// idle, and the cache interface through which an owner evicts the oldest.
#include "audio/system/SampleLoadRequest.h"
#include "audio/system/SoundSystem.h"
#include "core/threads/Clock.h"
#include "files/fs/CorvInputFile.h"

#include <new>

namespace CorvAudio
{

using namespace plat::sound;

namespace
{
bool IsValidSampleId(int32_t id)
{
    return id >= 1 && id <= kMaxSampleFiles;
}
} // namespace

bool SoundSystem::LoadSample(int32_t id, const char* name)
{
    if (!m_started || !IsValidSampleId(id) || name == nullptr || name[0] == '\0')
    {
        return false;
    }
    // The name may be the record's own, which the free below keeps but a reload rewrites.
    char fileName[kSoundNameSize];
    CopySoundName(fileName, name);
    FreeSample(id);
    SoundFileRecord& record = Record(id);
    CopySoundName(record.fileName, fileName);
    record.state = kFileLoading;
    const uint32_t generation = NoteFileUse(id);
    auto request = std::make_unique<SampleLoadRequest>(id, generation);
    request->SetFileName(fileName);
    SampleLoadRequest* const queued = request.get();
    m_pendingLoads.push_back(std::move(request));
    queued->Queue();
    return true;
}

int32_t SoundSystem::LoadSampleByName(const char* name)
{
    if (!m_started)
    {
        return -2;
    }
    const int32_t id = FindFreeSampleId();
    if (id <= 0)
    {
        return -1;
    }
    return LoadSample(id, name) ? id : -3;
}

void SoundSystem::PollSampleLoads()
{
    for (size_t i = 0; i < m_pendingLoads.size();)
    {
        SampleLoadRequest& request = *m_pendingLoads[i];
        if (!request.IsDone())
        {
            ++i;
            continue;
        }
        const int32_t id = request.GetFileId();
        SoundFileRecord& record = Record(id);
        record.buffer.reset();
        record.nativeRate = 0;
        // Balances the use the load noted: unused, the record joins the idle list here.
        ReleaseFileUse(id, request.GetGeneration());

        std::unique_ptr<CorvInputFile> file;
        request.TakeFile(file);
        if (file)
        {
            const uint64_t size = file->GetSize64();
            if (size <= kMaxSampleFileBytes)
            {
                record.size = static_cast<int32_t>(size);
                record.buffer.reset(new (std::nothrow) uint8_t[size + 4]);
            }
            if (record.buffer)
            {
                uint8_t* const image = record.buffer.get();
                for (int byte = 0; byte < 4; ++byte)
                {
                    image[byte] = static_cast<uint8_t>(size >> (8 * byte));
                }
                file->Read(image + 4, 1, static_cast<size_t>(size));
                if (static_cast<uint64_t>(file->Tell64()) == size)
                {
                    record.state = kFileLoaded;
                    (record.useCount > 0 ? m_bytesInUse : m_bytesCached) += record.size;
                }
                else
                {
                    record.buffer.reset();
                }
            }
        }
        if (!record.buffer)
        {
            record.size = 0;
            record.state = kFileFailed;
        }
        m_pendingLoads[i] = std::move(m_pendingLoads.back());
        m_pendingLoads.pop_back();
    }
}

bool SoundSystem::HasPendingLoad(int32_t id) const
{
    for (const auto& request : m_pendingLoads)
    {
        if (request->GetFileId() == id)
        {
            return true;
        }
    }
    return false;
}

bool SoundSystem::FreeSample(int32_t id)
{
    if (!m_started || !IsValidSampleId(id))
    {
        return false;
    }
    SoundFileRecord& record = Record(id);
    while (record.state == kFileLoading && HasPendingLoad(id))
    {
        PollSampleLoads();
        if (record.state == kFileLoading)
        {
            GetService<IClock>().SleepMs(1);
        }
    }
    if (record.buffer)
    {
        for (const HandleEntry& entry : m_handleTable)
        {
            if (entry.fileId == id && AIL_sample_status(entry.sampleHandle) == kStatusPlaying)
            {
                AIL_end_sample(entry.sampleHandle);
            }
        }
        record.buffer.reset();
    }
    if (record.useCount != 0)
    {
        record.useCount = 0;
        m_bytesInUse -= record.size;
    }
    else
    {
        UnlinkIdle(id);
    }
    record.size = 0;
    record.nativeRate = 0;
    record.undecodable = false;
    record.state = kFileEmpty;
    // Uses noted before this free are not released after it.
    if (++record.generation == 0)
    {
        record.generation = 1;
    }
    return true;
}

void SoundSystem::FreeAllSamples()
{
    if (!m_started)
    {
        return;
    }
    WaitForSampleLoads();
    for (int32_t id = 1; id <= kMaxSampleFiles; ++id)
    {
        // A record never made holds nothing to free.
        if (HasRecordChunk(id))
        {
            FreeSample(id);
        }
    }
}

void SoundSystem::WaitForSampleLoads()
{
    if (!m_started)
    {
        return;
    }
    for (;;)
    {
        PollSampleLoads();
        if (m_pendingLoads.empty())
        {
            return;
        }
        GetService<IClock>().SleepMs(1);
    }
}

uint32_t SoundSystem::NoteFileUse(int32_t id)
{
    if (!m_started || !IsValidSampleId(id))
    {
        return 0;
    }
    SoundFileRecord& record = Record(id);
    if (record.useCount <= 0)
    {
        UnlinkIdle(id);
        m_bytesInUse += record.size;
    }
    ++record.useCount;
    return record.generation;
}

void SoundSystem::ReleaseFileUse(int32_t id, uint32_t generation)
{
    if (!m_started || !IsValidSampleId(id))
    {
        return;
    }
    SoundFileRecord& record = Record(id);
    if (generation == 0 || generation != record.generation || record.useCount <= 0)
    {
        return;
    }
    if (--record.useCount == 0)
    {
        record.timeStamp = m_timeStamp;
        AppendIdle(id);
        m_bytesInUse -= record.size;
        m_bytesCached += record.size;
    }
}

void SoundSystem::UnlinkIdle(int32_t id)
{
    SoundFileRecord& record = Record(id);
    m_bytesCached -= record.size;
    if (m_oldestIdle == id)
    {
        m_oldestIdle = record.newer;
    }
    if (m_newestIdle == id)
    {
        m_newestIdle = record.older;
    }
    if (record.newer != 0)
    {
        Record(record.newer).older = record.older;
    }
    if (record.older != 0)
    {
        Record(record.older).newer = record.newer;
    }
    record.newer = 0;
    record.older = 0;
}

void SoundSystem::AppendIdle(int32_t id)
{
    SoundFileRecord& record = Record(id);
    record.older = m_newestIdle;
    record.newer = 0;
    if (m_newestIdle != 0)
    {
        Record(m_newestIdle).newer = id;
    }
    m_newestIdle = id;
    if (m_oldestIdle == 0)
    {
        m_oldestIdle = id;
    }
}

void SoundSystem::SetTimeStamp(uint32_t stamp)
{
    m_timeStamp = stamp;
}

void SoundSystem::GetStats(Stats& out)
{
    out.bytesInUse = m_bytesInUse;
    out.bytesCached = m_bytesCached;
    out.totalBytes = m_bytesInUse + m_bytesCached;
    out.oldestStamp = m_oldestIdle != 0 ? Record(m_oldestIdle).timeStamp : m_timeStamp;
    out.playsFound = m_playsFound;
    out.playsLoaded = m_playsLoaded;
}

void SoundSystem::EvictOldest(int32_t& size, uint32_t& nextStamp)
{
    if (m_oldestIdle == 0)
    {
        size = 0;
        nextStamp = m_timeStamp;
        return;
    }
    size = Record(m_oldestIdle).size;
    FreeSample(m_oldestIdle);
    nextStamp = m_oldestIdle != 0 ? Record(m_oldestIdle).timeStamp : m_timeStamp;
}

} // namespace CorvAudio
