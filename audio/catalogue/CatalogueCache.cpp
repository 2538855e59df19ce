// The catalogue's cache file: its tables, name map and file names saved whole, and read back only
// when the source files are unchanged and every value fits the tables.
#include "audio/catalogue/AudioSystem.h"

#include "audio/catalogue/CatalogueCells.h"
#include "audio/system/SoundFileTables.h"
#include "audio/system/SoundSystem.h"
#include "core/text/HashString.h"
#include "files/fs/CorvDiskOutputFile.h"
#include "files/fs/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>

namespace CorvAudio
{
namespace
{

constexpr int32_t kCacheVersion = 2;
constexpr size_t kCacheHeaderSize = 56;
constexpr size_t kCompleteFlagOffset = 4;
constexpr int32_t kMaxCachedNameLength = 255;

// Every value is stored little-endian, as the machine holds it.
class CacheWriter
{
public:
    template <typename Value> void Put(const Value& value)
    {
        static_assert(std::is_trivially_copyable_v<Value>);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof(Value));
    }
    void PutText(const char* text)
    {
        const size_t length = text != nullptr ? std::strlen(text) : 0;
        Put(static_cast<int32_t>(length));
        m_bytes.insert(m_bytes.end(), text, text + length);
    }
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Reads stop at the end of the bytes present: a read past it fails and reads nothing.
class CacheReader
{
public:
    CacheReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    template <typename Value> bool Get(Value& value)
    {
        static_assert(std::is_trivially_copyable_v<Value>);
        if (m_size - m_offset < sizeof(Value))
        {
            return false;
        }
        std::memcpy(&value, m_data + m_offset, sizeof(Value));
        m_offset += sizeof(Value);
        return true;
    }
    bool GetText(std::string& text)
    {
        int32_t length = 0;
        if (!Get(length) || length < 0 || length > kMaxCachedNameLength ||
            m_size - m_offset < static_cast<size_t>(length))
        {
            return false;
        }
        text.assign(reinterpret_cast<const char*>(m_data + m_offset), static_cast<size_t>(length));
        m_offset += static_cast<size_t>(length);
        return text.find('\0') == std::string::npos;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
};

struct CacheCounts
{
    int32_t names = 0;
    int32_t sounds = 0;
    int32_t groups = 0;
    int32_t queues = 0;
    int32_t loops = 0;
    int32_t polyGroups = 0;
    int32_t sampleNames = 0;
    int32_t streamNames = 0;
};

int32_t KindLast(int32_t kind)
{
    switch (kind)
    {
    case kCatalogueSound:
    case kCatalogueSampleFile:
        return AudioSystem::kMaxSounds;
    case kCatalogueGroup:
        return AudioSystem::kMaxGroups;
    case kCatalogueQueue:
        return AudioSystem::kMaxQueues;
    case kCatalogueLoop:
        return AudioSystem::kMaxLoops;
    case kCataloguePolyGroup:
        return AudioSystem::kMaxPolyGroups;
    case kCatalogueStreamFile:
        return SoundSystem::MaxStreams();
    default:
        return 0; // events are not cached
    }
}

// 0, or the handle of a name the map can hold (members and parts take whatever their name
// resolved to), with its id in range.
bool StoredHandle(int32_t handle)
{
    if (handle == 0)
    {
        return true;
    }
    const uint32_t high = static_cast<uint32_t>(handle) >> 16;
    const int32_t id = CatalogueHandleId(handle);
    for (const int32_t kind : {kCatalogueSound, kCatalogueGroup, kCatalogueQueue, kCatalogueLoop,
                               kCataloguePolyGroup, kCatalogueSampleFile, kCatalogueStreamFile})
    {
        if (high == (1u << kind))
        {
            return id >= 1 && id <= KindLast(kind);
        }
    }
    return false;
}

// A sound's type selects a stream (1) or a sample (anything else).
bool FileIdInRange(int32_t type, int32_t id)
{
    return id >= 0 && id <= KindLast(type == 1 ? kCatalogueStreamFile : kCatalogueSampleFile);
}

bool ValidSoundRecord(const CatalogueSoundRecord& record)
{
    if (record.valid == 0)
    {
        return true; // a gap, never played
    }
    return record.valid == 1 && FileIdInRange(record.type, record.fileId) && record.hasAlternate <= 1 &&
           FileIdInRange(record.type, record.alternateFileId) && record.category >= 0 &&
           record.category <= 3 && StoredHandle(record.polyGroup);
}

// One past the last entry in use, so gaps left by names given back are kept.
template <typename Table, typename InUse> int32_t UsedCount(const Table& table, InUse inUse)
{
    for (size_t i = table.size(); i > 0; --i)
    {
        if (inUse(table[i - 1]))
        {
            return static_cast<int32_t>(i);
        }
    }
    return 0;
}

} // namespace

std::vector<uint8_t> AudioSystem::CacheBytes(const CatalogueStamps& stamps) const
{
    CacheWriter out;
    out.Put(kCacheVersion);
    out.Put(int32_t{1});
    for (const CatalogueStamp& stamp : stamps)
    {
        out.Put(stamp.size);
        out.Put(stamp.exists);
    }

    SoundSystem* sounds = SoundSystem::GetInstance();
    // "s_null" is named by every Init; events are read after it.
    const uint32_t nullHash = HashString("s_null");
    std::vector<std::tuple<int32_t, int32_t, uint32_t>> names; // kind, id, hash: one order every time
    std::set<std::pair<int32_t, int32_t>> files;
    CacheCounts counts;
    int32_t lastSampleId = 0;
    int32_t lastStreamId = 0;
    for (const auto& [hash, entry] : m_names)
    {
        if (entry.kind == kCatalogueEvent || hash == nullHash)
        {
            continue;
        }
        names.emplace_back(entry.kind, entry.id, hash);
        if (entry.kind == kCatalogueSampleFile)
        {
            lastSampleId = std::max(lastSampleId, entry.id);
            files.emplace(entry.kind, entry.id);
        }
        else if (entry.kind == kCatalogueStreamFile)
        {
            lastStreamId = std::max(lastStreamId, entry.id);
            files.emplace(entry.kind, entry.id);
        }
    }
    std::sort(names.begin(), names.end());
    counts.names = static_cast<int32_t>(names.size());
    counts.sounds = UsedCount(m_sounds, [](const CatalogueSoundRecord& r) { return r.valid != 0; });
    counts.groups = UsedCount(m_groups, [](const CatalogueGroupRecord& r) { return r.valid; });
    counts.queues = UsedCount(m_queues, [](const CatalogueQueueRecord& r) { return r.valid != 0; });
    counts.loops = UsedCount(m_loops, [](const CatalogueLoopRecord& r) { return r.valid != 0; });
    counts.polyGroups = UsedCount(m_polyGroups, [](const CataloguePolyGroup& r) { return r.enabled; });
    counts.sampleNames = lastSampleId;
    counts.streamNames = lastStreamId;

    out.Put(m_rolloffFactor);
    out.Put(m_masterScale);
    out.Put(m_mp3Limit);
    out.Put(m_monster.pitchSlope);
    out.Put(m_monster.pitchLimit);
    out.Put(m_monster.volumeSlope);
    out.Put(m_monster.volumeLimit);
    out.Put(m_themeSoundId);
    out.Put(counts);

    for (const auto& [kind, id, hash] : names)
    {
        out.Put(hash);
        out.Put(kind);
        out.Put(id);
    }
    for (int32_t i = 0; i < counts.sounds; ++i)
    {
        out.Put(m_sounds[static_cast<size_t>(i)]);
    }
    for (int32_t i = 0; i < counts.groups; ++i)
    {
        const CatalogueGroupRecord& group = m_groups[static_cast<size_t>(i)];
        out.Put(static_cast<int32_t>(group.members.size()));
        out.Put(group.chance);
        out.Put(static_cast<uint8_t>(group.valid ? 1 : 0));
        for (const int32_t member : group.members)
        {
            out.Put(member);
        }
    }
    for (int32_t i = 0; i < counts.queues; ++i)
    {
        out.Put(m_queues[static_cast<size_t>(i)]);
    }
    for (int32_t i = 0; i < counts.loops; ++i)
    {
        out.Put(m_loops[static_cast<size_t>(i)]);
    }
    for (int32_t i = 0; i < counts.polyGroups; ++i)
    {
        const CataloguePolyGroup& group = m_polyGroups[static_cast<size_t>(i)];
        out.Put(group.maxVoices);
        out.Put(group.mode);
        out.Put(static_cast<uint8_t>(group.enabled ? 1 : 0));
        out.Put(group.perFileLimit);
        out.Put(group.fadeOutMs);
    }
    // The names the sound system holds for the catalogue's files, by id.
    const auto owned = [&files](int32_t kind, int32_t id) { return files.count({kind, id}) != 0; };
    for (int32_t id = 1; id <= counts.sampleNames; ++id)
    {
        const SoundFileRecord* record =
            (sounds != nullptr && owned(kCatalogueSampleFile, id)) ? sounds->GetFileRecord(id) : nullptr;
        out.PutText(record != nullptr ? record->fileName : "");
    }
    for (int32_t id = 1; id <= counts.streamNames; ++id)
    {
        const char* name =
            (sounds != nullptr && owned(kCatalogueStreamFile, id)) ? sounds->StreamName(id) : nullptr;
        out.PutText(name != nullptr ? name : "");
    }
    return std::move(out.Bytes());
}

bool AudioSystem::WriteCache(const char* path, const CatalogueStamps& stamps) const
{
    if (path == nullptr || !IsInitialised())
    {
        return false;
    }
    std::vector<uint8_t> bytes = CacheBytes(stamps);
    const int32_t incomplete = 0;
    std::memcpy(bytes.data() + kCompleteFlagOffset, &incomplete, sizeof(incomplete));
    const std::unique_ptr<CorvDiskOutputFile> file(FileSystem::CreateOutputFile(path, false, true));
    if (!file || !file->IsOpen() || file->Write(bytes.data(), 1, bytes.size()) != bytes.size())
    {
        return false;
    }
    const int32_t complete = 1;
    std::memcpy(bytes.data() + kCompleteFlagOffset, &complete, sizeof(complete));
    return file->Flush() == 0 && file->Seek(0, 0, kSeekStart) &&
           file->Write(bytes.data(), 1, kCacheHeaderSize) == kCacheHeaderSize && file->Close() == 0;
}

bool AudioSystem::InitFromCache(const uint8_t* data, size_t size, const CatalogueStamps& stamps)
{
    if (data == nullptr || !BeginInit())
    {
        return false;
    }
    if (!ReadCacheBody(data, size, stamps))
    {
        Shutdown();
        return false;
    }
    m_state |= kStateInitialised;
    return true;
}

bool AudioSystem::ReadCacheBody(const uint8_t* data, size_t size, const CatalogueStamps& stamps)
{
    CacheReader in(data, size);
    int32_t version = 0;
    int32_t complete = 0;
    if (!in.Get(version) || !in.Get(complete) || version != kCacheVersion || complete != 1)
    {
        return false;
    }
    for (const CatalogueStamp& expected : stamps)
    {
        CatalogueStamp stamp;
        if (!in.Get(stamp.size) || !in.Get(stamp.exists) || !(stamp == expected))
        {
            return false;
        }
    }
    float rolloff = 0.0f;
    float masterScale = 0.0f;
    int32_t mp3Limit = 0;
    MonsterScaling monster;
    int32_t themeSoundId = 0;
    CacheCounts counts;
    if (!in.Get(rolloff) || !in.Get(masterScale) || !in.Get(mp3Limit) || !in.Get(monster.pitchSlope) ||
        !in.Get(monster.pitchLimit) || !in.Get(monster.volumeSlope) || !in.Get(monster.volumeLimit) ||
        !in.Get(themeSoundId) || !in.Get(counts))
    {
        return false;
    }
    const auto within = [](int32_t count, int32_t limit) { return count >= 0 && count <= limit; };
    if (themeSoundId < 0 || themeSoundId > kMaxSounds || !within(counts.sounds, kMaxSounds) ||
        !within(counts.groups, kMaxGroups) || !within(counts.queues, kMaxQueues) ||
        !within(counts.loops, kMaxLoops) || !within(counts.polyGroups, kMaxPolyGroups) ||
        !within(counts.sampleNames, SoundSystem::MaxSampleFiles()) ||
        !within(counts.streamNames, SoundSystem::MaxStreams()) || counts.names < 0)
    {
        return false;
    }

    // The name map: each id marked used in its kind's allocator, once.
    std::set<std::pair<int32_t, int32_t>> used;
    for (int32_t i = 0; i < counts.names; ++i)
    {
        uint32_t hash = 0;
        NameEntry entry;
        if (!in.Get(hash) || !in.Get(entry.kind) || !in.Get(entry.id))
        {
            return false;
        }
        CIDMaker* ids = KindLast(entry.kind) != 0 ? IdMaker(entry.kind) : nullptr;
        if (ids == nullptr || entry.id < 1 || entry.id > KindLast(entry.kind) || m_names.count(hash) != 0 ||
            !used.emplace(entry.kind, entry.id).second || (entry.kind == kCatalogueSound && entry.id == 1))
        {
            return false;
        }
        ids->MarkUsed(static_cast<uint32_t>(entry.id));
        m_names[hash] = entry;
    }
    for (int32_t i = 0; i < counts.sounds; ++i)
    {
        CatalogueSoundRecord& record = m_sounds[static_cast<size_t>(i)];
        if (!in.Get(record) || !ValidSoundRecord(record))
        {
            return false;
        }
    }
    for (int32_t i = 0; i < counts.groups; ++i)
    {
        CatalogueGroupRecord& group = m_groups[static_cast<size_t>(i)];
        int32_t memberCount = 0;
        uint8_t valid = 0;
        if (!in.Get(memberCount) || !in.Get(group.chance) || !in.Get(valid) || memberCount < 0 || valid > 1)
        {
            return false;
        }
        for (int32_t m = 0; m < memberCount; ++m)
        {
            int32_t member = 0;
            if (!in.Get(member) || member == 0 || !StoredHandle(member))
            {
                return false;
            }
            group.members.push_back(member);
        }
        group.valid = valid != 0;
        group.shufflePosition = memberCount;
        group.lastPlayed = -1;
    }
    for (int32_t i = 0; i < counts.queues; ++i)
    {
        CatalogueQueueRecord& queue = m_queues[static_cast<size_t>(i)];
        if (!in.Get(queue) || queue.memberCount < 0 || queue.memberCount > kMaxQueueMembers ||
            queue.valid > 1)
        {
            return false;
        }
        for (int32_t m = 0; m < queue.memberCount; ++m)
        {
            if (!StoredHandle(queue.members[m]))
            {
                return false;
            }
        }
    }
    for (int32_t i = 0; i < counts.loops; ++i)
    {
        CatalogueLoopRecord& loop = m_loops[static_cast<size_t>(i)];
        if (!in.Get(loop) || loop.valid > 1 || !StoredHandle(loop.start) || !StoredHandle(loop.loop) ||
            !StoredHandle(loop.end))
        {
            return false;
        }
    }
    for (int32_t i = 0; i < counts.polyGroups; ++i)
    {
        CataloguePolyGroup& group = m_polyGroups[static_cast<size_t>(i)];
        uint8_t enabled = 0;
        if (!in.Get(group.maxVoices) || !in.Get(group.mode) || !in.Get(enabled) ||
            !in.Get(group.perFileLimit) || !in.Get(group.fadeOutMs) || group.maxVoices > 64 ||
            group.mode < 0 || group.mode > 1 || enabled > 1)
        {
            return false;
        }
        group.enabled = enabled != 0;
    }
    std::vector<std::string> sampleNames(static_cast<size_t>(counts.sampleNames));
    std::vector<std::string> streamNames(static_cast<size_t>(counts.streamNames));
    for (std::vector<std::string>* names : {&sampleNames, &streamNames})
    {
        for (std::string& name : *names)
        {
            if (!in.GetText(name))
            {
                return false;
            }
        }
    }

    // Everything fits: the files and settings go to the sound system.
    m_rolloffFactor = rolloff;
    m_masterScale = masterScale;
    m_mp3Limit = mp3Limit;
    m_monster = monster;
    m_themeSoundId = themeSoundId;
    if (SoundSystem* sounds = SoundSystem::GetInstance())
    {
        for (size_t i = 0; i < sampleNames.size(); ++i)
        {
            if (!sampleNames[i].empty())
            {
                sounds->RegisterSampleFile(static_cast<int32_t>(i + 1), sampleNames[i].c_str());
            }
        }
        for (size_t i = 0; i < streamNames.size(); ++i)
        {
            if (!streamNames[i].empty())
            {
                sounds->RegisterStream(static_cast<int32_t>(i + 1), streamNames[i].c_str());
            }
        }
        sounds->SetRolloffFactor(m_rolloffFactor);
        sounds->SetMasterScale(m_masterScale);
        sounds->SetMp3Limit(m_mp3Limit);
    }
    return true;
}

} // namespace CorvAudio
