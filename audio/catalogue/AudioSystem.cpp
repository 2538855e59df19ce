// The sound catalogue's tables and name map, and the loading of its CSV tables.
#include "audio/catalogue/AudioSystem.h"

#include "audio/catalogue/CatalogueCells.h"
#include "audio/system/SoundSystem.h"
#include "core/text/HashString.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "files/fs/TextBuffer.h"
#include "files/fs/TextLineReader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <strings.h>

namespace CorvAudio
{
namespace
{

struct NoCaseLess
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

struct KindRange
{
    int32_t kind;
    uint32_t last;
};
constexpr KindRange kKindRanges[] = {{kCatalogueSound, 25000},      {kCatalogueGroup, 5000},
                                     {kCatalogueQueue, 5000},       {kCatalogueLoop, 500},
                                     {kCataloguePolyGroup, 50},     {kCatalogueEvent, 1000},
                                     {kCatalogueSampleFile, 25000}, {kCatalogueStreamFile, 100}};

enum Section
{
    kSectionNone = -1,
    kSectionPolyGroups,
    kSectionRolloff,
    kSectionDefaults,
    kSectionMasterVolume,
    kSectionThemeMusic,
    kSectionMonsterScaling,
    kSectionMp3Limit,
};
constexpr const char* kSectionWords[] = {"POLYGROUPS",    "ROLLOFF FACTOR", "DEFAULT PARAMETER",
                                         "MASTER VOLUME", "THEME MUSIC",    "MONSTER SCALING",
                                         "MP3 LIMIT"};

constexpr size_t kNameCapacity = 500;
constexpr size_t kFileCapacity = 80;
constexpr size_t kTagCapacity = 20;
constexpr size_t kFieldCapacity = 2048;

bool ReadText(TextLineReader& reader, std::string& out, size_t capacity)
{
    std::vector<char> field(capacity, '\0');
    if (!reader.ReadField(field.data(), capacity))
    {
        return false;
    }
    out = field.data();
    return true;
}

// A present but empty number reads as 0.
float FloatOf(const std::string& text)
{
    float value = 0.0f;
    return ParseFloatText(text.c_str(), &value) ? value : 0.0f;
}

int32_t IntOf(const std::string& text)
{
    int32_t value = 0;
    return ParseInt32Text(text.c_str(), &value) ? value : 0;
}

// Empty or "*" stands for the default (-1).
float OptionalFloat(const std::string& text)
{
    const std::string bare = WithoutSpace(text);
    return (bare.empty() || bare == "*") ? -1.0f : FloatOf(bare);
}

float ClampedChance(float chance)
{
    return (chance > 1.0f || chance < 0.0f) ? 1.0f : chance;
}

// Runs row (reader) for each data row: an empty first field, or one starting with a blank.
template <typename Row> void ForEachDataRow(const std::string& text, Row row)
{
    if (text.empty() || text.size() > INT32_MAX)
    {
        return;
    }
    TextBuffer buffer(text.data(), static_cast<int32_t>(text.size()));
    TextLineReader reader(&buffer, 0);
    while (reader.NextLine())
    {
        std::string first;
        if (!ReadText(reader, first, kFieldCapacity))
        {
            continue;
        }
        if (first.empty() || first[0] == ' ' || first[0] == ',')
        {
            row(reader);
        }
    }
}

bool ContainsNoCase(const std::string& text, const char* word)
{
    return strcasestr(text.c_str(), word) != nullptr;
}

std::string Lowered(std::string text)
{
    for (char& c : text)
    {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// The whole text of a loose or archived file, and its stamp; empty and (0, 0) when absent.
std::string ReadSourceText(const std::string& path, CatalogueStamp& stamp)
{
    stamp = CatalogueStamp{};
    const std::unique_ptr<CorvInputFile> file =
        FileSystem::OpenInputFile(path.c_str(), FileSystem::kLookupLooseThenArchives);
    if (!file)
    {
        return std::string();
    }
    stamp.exists = 1;
    TextBuffer buffer(file.get());
    if (!buffer.HasData() || buffer.GetSize() <= 0)
    {
        return std::string();
    }
    stamp.size = buffer.GetSize();
    return std::string(buffer.GetData(), static_cast<size_t>(buffer.GetSize()));
}

std::string ReadWholeText(const std::string& path)
{
    CatalogueStamp stamp;
    return ReadSourceText(path, stamp);
}

// A loose file's bytes; empty when it cannot be read.
std::vector<uint8_t> ReadDiskBytes(const char* path)
{
    const std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(path, FileSystem::kLookupLoose);
    if (!file || file->GetSize64() == 0 || file->GetSize64() > INT32_MAX)
    {
        return {};
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(file->GetSize64()));
    file->Read(bytes.data(), 1, bytes.size());
    return bytes;
}

} // namespace

struct AudioSystem::Loading
{
    std::set<std::string, NoCaseLess> files;
    std::string soundFolder;
    std::vector<std::string> forwardNames;                  // id - 1
    std::map<int32_t, std::vector<std::string>> ownerNames; // by kind, id - 1
    // The defaults row.
    CellRange pitch, volume, pan;
    float fadeMs = -1.0f, minDistance = -1.0f, maxDistance = -1.0f, chance = -1.0f;
    int32_t categoryCode = -1;

    void SetOwner(int32_t kind, int32_t id, const std::string& name)
    {
        std::vector<std::string>& names = ownerNames[kind];
        if (names.size() < static_cast<size_t>(id))
        {
            names.resize(static_cast<size_t>(id));
        }
        names[static_cast<size_t>(id - 1)] = name;
    }
    std::string Owner(int32_t kind, int32_t id) const
    {
        const auto found = ownerNames.find(kind);
        if (found == ownerNames.end() || found->second.size() < static_cast<size_t>(id) || id < 1)
        {
            return std::string();
        }
        return found->second[static_cast<size_t>(id - 1)];
    }
};

AudioSystem::AudioSystem()
{
    SetInstance(this);
}

AudioSystem::~AudioSystem()
{
    Shutdown();
    if (GetInstance() == this)
    {
        SetInstance(nullptr);
    }
}

bool AudioSystem::AllocateTables()
{
    for (const KindRange& range : kKindRanges)
    {
        if (!m_idMakers[range.kind].Init(1, range.last))
        {
            return false;
        }
    }
    m_sounds.assign(kMaxSounds, CatalogueSoundRecord{});
    m_groups.assign(kMaxGroups, CatalogueGroupRecord{});
    m_queues.assign(kMaxQueues, CatalogueQueueRecord{});
    m_loops.assign(kMaxLoops, CatalogueLoopRecord{});
    m_polyGroups.assign(kMaxPolyGroups, CataloguePolyGroup{});
    m_events.assign(kMaxEvents, CatalogueEventRecord{});
    m_delayedPlays.assign(kMaxDelayedPlays, CatalogueDelayedPlay{});
    m_queuePlayers.assign(kMaxQueuePlayers, CatalogueQueuePlayer{});
    m_loopPlayers.assign(kMaxLoopPlayers, CatalogueLoopPlayer{});
    return m_delayedIds.Init(1, kMaxDelayedPlays) && m_queueIds.Init(1, kMaxQueuePlayers) &&
           m_loopIds.Init(1, kMaxLoopPlayers);
}

void AudioSystem::Shutdown()
{
    m_state = 0;
    m_names.clear();
    m_idMakers.clear();
    m_sounds.clear();
    m_groups.clear();
    m_queues.clear();
    m_loops.clear();
    m_polyGroups.clear();
    m_taggedSounds.clear();
    m_events.clear();
    m_delayedPlays.clear();
    m_delayedIds = CIDMaker();
    m_queuePlayers.clear();
    m_queueIds = CIDMaker();
    m_loopPlayers.clear();
    m_loopIds = CIDMaker();
    m_themeSound = nullptr;
    m_themeSoundId = 0;
    m_monster = MonsterScaling{};
    m_rolloffFactor = 1.0f;
    m_masterScale = 1.0f;
    m_mp3Limit = 0;
}

bool AudioSystem::Init(const char* directory, const char* prefix, const char* cachePath)
{
    if (IsInitialised())
    {
        m_useAlternateFiles = false;
        return false;
    }
    std::string folder = directory != nullptr ? directory : "";
    if (!folder.empty())
    {
        folder += "/";
    }
    const std::string stem = folder + (prefix != nullptr ? prefix : "");
    CatalogueSources sources;
    sources.fileList = ReadSourceText("audio/audio_filelist.csv", sources.stamps[0]);
    sources.voiceFileList = ReadSourceText("audio/audio_filelist_vo.csv", sources.stamps[1]);
    sources.sounds = ReadSourceText(stem + "sounds.csv", sources.stamps[2]);
    sources.groups = ReadSourceText(stem + "groups.csv", sources.stamps[3]);
    sources.queues = ReadSourceText(stem + "queues.csv", sources.stamps[4]);
    sources.loops = ReadSourceText(stem + "loops.csv", sources.stamps[5]);
    const bool cached = cachePath != nullptr && cachePath[0] != '\0';
    if (cached)
    {
        const std::vector<uint8_t> bytes = ReadDiskBytes(cachePath);
        if (!bytes.empty() && InitFromCache(bytes.data(), bytes.size(), sources.stamps))
        {
            return true;
        }
    }
    if (!InitFromSources(sources, folder))
    {
        return false;
    }
    if (cached)
    {
        WriteCache(cachePath, sources.stamps);
    }
    return true;
}

bool AudioSystem::BeginInit()
{
    if (IsInitialised())
    {
        m_useAlternateFiles = false;
        return false;
    }
    if (!AllocateTables())
    {
        Shutdown();
        return false;
    }
    RegisterName("s_null", kCatalogueSound);
    return true;
}

bool AudioSystem::InitFromSources(const CatalogueSources& sources, const std::string& soundFolder)
{
    if (!BeginInit())
    {
        return false;
    }
    RegisterName("s_null", kCatalogueSound);
    Loading loading;
    loading.soundFolder = soundFolder;
    for (const std::string* list : {&sources.fileList, &sources.voiceFileList})
    {
        if (list->empty() || list->size() > INT32_MAX)
        {
            continue;
        }
        TextBuffer buffer(list->data(), static_cast<int32_t>(list->size()));
        TextLineReader reader(&buffer, 0);
        while (reader.NextLine())
        {
            std::string name;
            if (ReadText(reader, name, kFileCapacity) && !name.empty())
            {
                loading.files.insert(name);
            }
        }
    }
    LoadSounds(sources.sounds, loading);
    LoadGroups(sources.groups, loading);
    LoadQueues(sources.queues, loading);
    LoadLoops(sources.loops, loading);
    ResolveForwardReferences(loading);
    m_state |= kStateInitialised;
    return true;
}

CIDMaker* AudioSystem::IdMaker(int32_t kind)
{
    const auto found = m_idMakers.find(kind);
    return found == m_idMakers.end() ? nullptr : &found->second;
}

const CIDMaker* AudioSystem::IdMaker(int32_t kind) const
{
    const auto found = m_idMakers.find(kind);
    return found == m_idMakers.end() ? nullptr : &found->second;
}

int32_t AudioSystem::RegisterName(const char* name, int32_t kind)
{
    CIDMaker* ids = IdMaker(kind);
    if (name == nullptr || ids == nullptr)
    {
        return 0;
    }
    const uint32_t hash = HashString(name);
    uint32_t id = 0;
    if (m_names.count(hash) != 0 || !ids->Allocate(id))
    {
        return 0;
    }
    m_names[hash] = NameEntry{kind, static_cast<int32_t>(id)};
    return static_cast<int32_t>(id);
}

int32_t AudioSystem::LookupId(const char* name) const
{
    if (name == nullptr)
    {
        return 0;
    }
    const auto found = m_names.find(HashString(name));
    return found == m_names.end() ? 0 : found->second.id;
}

int32_t AudioSystem::LookupName(const char* name) const
{
    if (!IsInitialised() || name == nullptr)
    {
        return 0;
    }
    const auto found = m_names.find(HashString(name));
    return found == m_names.end() ? 0 : MakeCatalogueHandle(found->second.kind, found->second.id);
}

void AudioSystem::UnregisterName(const char* name)
{
    if (name == nullptr)
    {
        return;
    }
    const auto found = m_names.find(HashString(name));
    if (found == m_names.end())
    {
        return;
    }
    if (CIDMaker* ids = IdMaker(found->second.kind))
    {
        ids->Release(static_cast<uint32_t>(found->second.id));
    }
    m_names.erase(found);
}

int32_t AudioSystem::GetHandleType(int32_t handle) const
{
    if (!IsInitialised() || handle == 0)
    {
        return -1;
    }
    const int32_t id = CatalogueHandleId(handle);
    switch (CatalogueHandleKind(handle))
    {
    case kCatalogueSound:
    {
        const CatalogueSoundRecord* sound = GetSound(id);
        return sound != nullptr ? sound->type : -1;
    }
    case kCatalogueGroup:
    {
        const CatalogueGroupRecord* group = GetGroup(id);
        return (group != nullptr && !group->members.empty()) ? GetHandleType(group->members[0]) : -1;
    }
    case kCatalogueQueue:
    {
        const CatalogueQueueRecord* queue = GetQueue(id);
        return (queue != nullptr && queue->memberCount > 0) ? GetHandleType(queue->members[0]) : -1;
    }
    case kCatalogueLoop:
    {
        const CatalogueLoopRecord* loop = GetLoop(id);
        if (loop == nullptr)
        {
            return -1;
        }
        return GetHandleType(loop->start != 0 ? loop->start : loop->loop);
    }
    default:
        return -1;
    }
}

int32_t AudioSystem::FindSoundByFile(int32_t fileId) const
{
    for (size_t i = 0; i < m_sounds.size(); ++i)
    {
        const CatalogueSoundRecord& sound = m_sounds[i];
        if (sound.valid != 0 &&
            (sound.fileId == fileId || (sound.hasAlternate != 0 && sound.alternateFileId == fileId)))
        {
            return static_cast<int32_t>(i);
        }
    }
    return kMaxSounds;
}

void AudioSystem::SetLoopNextPlay(bool on)
{
    m_state = on ? (m_state | kStateLoopNextPlay) : (m_state & ~kStateLoopNextPlay);
}

void AudioSystem::SetKeepNextPlay(bool on)
{
    m_state = on ? (m_state | kStateKeepNextPlay) : (m_state & ~kStateKeepNextPlay);
}

namespace
{
template <typename Record> Record* TableEntry(std::vector<Record>& table, int32_t id)
{
    if (id < 1 || static_cast<size_t>(id) > table.size())
    {
        return nullptr;
    }
    return &table[static_cast<size_t>(id - 1)];
}
} // namespace

const CatalogueSoundRecord* AudioSystem::GetSound(int32_t id) const
{
    const CatalogueSoundRecord* record =
        TableEntry(const_cast<std::vector<CatalogueSoundRecord>&>(m_sounds), id);
    return (record != nullptr && record->valid != 0) ? record : nullptr;
}

const CatalogueGroupRecord* AudioSystem::GetGroup(int32_t id) const
{
    const CatalogueGroupRecord* record =
        TableEntry(const_cast<std::vector<CatalogueGroupRecord>&>(m_groups), id);
    return (record != nullptr && record->valid) ? record : nullptr;
}

const CatalogueQueueRecord* AudioSystem::GetQueue(int32_t id) const
{
    const CatalogueQueueRecord* record =
        TableEntry(const_cast<std::vector<CatalogueQueueRecord>&>(m_queues), id);
    return (record != nullptr && record->valid != 0) ? record : nullptr;
}

const CatalogueLoopRecord* AudioSystem::GetLoop(int32_t id) const
{
    const CatalogueLoopRecord* record =
        TableEntry(const_cast<std::vector<CatalogueLoopRecord>&>(m_loops), id);
    return (record != nullptr && record->valid != 0) ? record : nullptr;
}

const CatalogueEventRecord* AudioSystem::GetEvent(int32_t id) const
{
    const CatalogueEventRecord* record =
        TableEntry(const_cast<std::vector<CatalogueEventRecord>&>(m_events), id);
    return (record != nullptr && record->valid) ? record : nullptr;
}

void AudioSystem::LoadEventFile(const char* path)
{
    if (path != nullptr)
    {
        LoadEvents(ReadWholeText(path));
    }
}

void AudioSystem::LoadEvents(const std::string& text)
{
    if (!IsInitialised() || text.empty() || text.size() > INT32_MAX)
    {
        return;
    }
    TextBuffer buffer(text.data(), static_cast<int32_t>(text.size()));
    TextLineReader reader(&buffer, 0);
    CatalogueEventRecord* current = nullptr;
    while (reader.NextLine())
    {
        std::string first, name, third, rangeText, percentText, ignored, valueText;
        if (!ReadText(reader, first, kFieldCapacity) || first == ";" ||
            !ReadText(reader, name, kNameCapacity))
        {
            continue;
        }
        ReadText(reader, third, kNameCapacity);
        if (!name.empty())
        {
            const int32_t id = RegisterName(name.c_str(), kCatalogueEvent);
            current = id != 0 ? &m_events[static_cast<size_t>(id - 1)] : nullptr;
            if (current != nullptr)
            {
                current->description = third;
                current->valid = true;
            }
            continue;
        }
        if (current == nullptr)
        {
            continue;
        }
        ReadText(reader, rangeText, kFieldCapacity);
        ReadText(reader, percentText, kFieldCapacity);
        ReadText(reader, ignored, kFieldCapacity);
        ReadText(reader, valueText, kFieldCapacity);
        for (char& c : rangeText)
        {
            if (std::isdigit(static_cast<unsigned char>(c)) == 0 && c != '.')
            {
                c = ' ';
            }
        }
        CatalogueEventElement element;
        element.handle = LookupName(third.c_str());
        const int read = std::sscanf(rangeText.c_str(), "%d %d", &element.rangeLow, &element.rangeHigh);
        if (read == 1)
        {
            element.rangeHigh = element.rangeLow;
        }
        element.fraction = static_cast<float>(IntOf(percentText)) / 100.0f;
        element.value = IntOf(valueText);
        current->elements.push_back(element);
    }
}

const CataloguePolyGroup* AudioSystem::GetPolyGroup(int32_t id) const
{
    const CataloguePolyGroup* record =
        TableEntry(const_cast<std::vector<CataloguePolyGroup>&>(m_polyGroups), id);
    return (record != nullptr && record->enabled) ? record : nullptr;
}

void AudioSystem::LoadSounds(const std::string& text, Loading& loading)
{
    if (text.empty() || text.size() > INT32_MAX)
    {
        return;
    }
    TextBuffer buffer(text.data(), static_cast<int32_t>(text.size()));
    TextLineReader reader(&buffer, 0);
    int32_t section = kSectionNone;
    while (reader.NextLine())
    {
        std::string first;
        if (!ReadText(reader, first, kFieldCapacity))
        {
            continue;
        }
        if (first == "!")
        {
            std::string keyword;
            ReadText(reader, keyword, kFieldCapacity);
            section = kSectionNone;
            for (int32_t i = 0; i < static_cast<int32_t>(std::size(kSectionWords)); ++i)
            {
                if (ContainsNoCase(keyword, kSectionWords[i]))
                {
                    section = i;
                    break;
                }
            }
        }
        else if (first == "#" && section != kSectionDefaults && section != kSectionThemeMusic)
        {
            LoadSettingsRow(section, reader);
        }
        else if (first.empty() || first[0] == ' ' || first[0] == ',' || first == "#")
        {
            LoadSoundRow(reader, loading);
        }
    }
}

void AudioSystem::LoadSettingsRow(int32_t section, TextLineReader& reader)
{
    std::string fields[7];
    int32_t present = 0;
    while (present < 7 && ReadText(reader, fields[present], kFieldCapacity))
    {
        ++present;
    }
    SoundSystem* sounds = SoundSystem::GetInstance();
    switch (section)
    {
    case kSectionPolyGroups:
    {
        if (present < 7)
        {
            return;
        }
        const int32_t id = RegisterName(WithoutSpace(fields[1]).c_str(), kCataloguePolyGroup);
        if (id == 0)
        {
            return;
        }
        CataloguePolyGroup& group = m_polyGroups[static_cast<size_t>(id - 1)];
        group.maxVoices = std::min(IntOf(fields[3]), 64);
        const int32_t perFile = IntOf(fields[4]);
        group.perFileLimit = perFile < group.maxVoices ? perFile : 0;
        group.mode = IntOf(fields[5]) == 1 ? 0 : 1;
        group.fadeOutMs = FloatOf(fields[6]);
        group.enabled = true;
        return;
    }
    case kSectionRolloff:
        if (present >= 1)
        {
            m_rolloffFactor = FloatOf(fields[0]);
            if (sounds != nullptr)
            {
                sounds->SetRolloffFactor(m_rolloffFactor);
            }
        }
        return;
    case kSectionMasterVolume:
        if (present >= 1)
        {
            m_masterScale = FloatOf(fields[0]);
            if (sounds != nullptr)
            {
                sounds->SetMasterScale(m_masterScale);
            }
        }
        return;
    case kSectionMp3Limit:
        if (present >= 1)
        {
            m_mp3Limit = IntOf(fields[0]);
            if (sounds != nullptr)
            {
                sounds->SetMp3Limit(m_mp3Limit);
            }
        }
        return;
    case kSectionMonsterScaling:
        if (present >= 7)
        {
            m_monster.pitchSlope = FloatOf(fields[3]);
            m_monster.pitchLimit = FloatOf(fields[4]) / 100.0f;
            m_monster.volumeSlope = FloatOf(fields[5]);
            m_monster.volumeLimit = FloatOf(fields[6]) / 100.0f;
        }
        return;
    default:
        return;
    }
}

int32_t AudioSystem::FileIdFor(const std::string& file, int32_t type, Loading& loading)
{
    const int32_t kind = type == 1 ? kCatalogueStreamFile : kCatalogueSampleFile;
    const auto found = m_names.find(HashString(file.c_str()));
    if (found != m_names.end())
    {
        return found->second.kind == kind ? found->second.id : 0;
    }
    const int32_t id = RegisterName(file.c_str(), kind);
    SoundSystem* sounds = SoundSystem::GetInstance();
    if (id != 0 && sounds != nullptr)
    {
        const std::string path = loading.soundFolder + file;
        if (kind == kCatalogueStreamFile)
        {
            sounds->RegisterStream(id, path.c_str());
        }
        else
        {
            sounds->RegisterSampleFile(id, path.c_str());
        }
    }
    return id;
}

void AudioSystem::LoadSoundRow(TextLineReader& reader, Loading& loading)
{
    // Fields 2 to 14: type, name, file, pitch, volume, pan, fade, minimum and maximum distance,
    // chance, poly group, tag, category code.
    std::string typeText, name, file, pitchText, volumeText, panText, fadeText, minText, maxText, chanceText,
        polyText, tag, categoryText;
    if (!ReadText(reader, typeText, kFieldCapacity) || !ReadText(reader, name, kNameCapacity) || name.empty())
    {
        return;
    }
    const bool isDefaults = name == "s_default";
    const bool hasFile = ReadText(reader, file, kFileCapacity);
    const std::string lowerFile = Lowered(file);
    if (!isDefaults && (!hasFile || (lowerFile.find(".wav") == std::string::npos &&
                                     lowerFile.find("mp3") == std::string::npos)))
    {
        return;
    }
    if (!ReadText(reader, pitchText, kFieldCapacity) || !ReadText(reader, volumeText, kFieldCapacity) ||
        !ReadText(reader, panText, kFieldCapacity) || !ReadText(reader, fadeText, kFieldCapacity) ||
        !ReadText(reader, minText, kFieldCapacity) || !ReadText(reader, maxText, kFieldCapacity) ||
        !ReadText(reader, chanceText, kFieldCapacity) || !ReadText(reader, polyText, kFieldCapacity) ||
        !ReadText(reader, tag, kTagCapacity) || !ReadText(reader, categoryText, kFieldCapacity))
    {
        return;
    }
    const int32_t type = IntOf(typeText);
    CellRange pitch = ParseRangeCell(pitchText);
    CellRange volume = ParseRangeCell(volumeText);
    CellRange pan = ParsePanCell(panText);
    float fade = OptionalFloat(fadeText);
    float minDistance = OptionalFloat(minText);
    float maxDistance = OptionalFloat(maxText);
    float chance = ClampedChance(OptionalFloat(chanceText));
    int32_t categoryCode = IntOf(categoryText);
    if (isDefaults)
    {
        loading.pitch = pitch;
        loading.volume = volume;
        loading.pan = pan;
        loading.fadeMs = fade;
        loading.minDistance = minDistance;
        loading.maxDistance = maxDistance;
        loading.chance = chance;
        loading.categoryCode = categoryCode;
        return;
    }
    bool valid = true;
    const auto fill = [&valid](float& value, float fallback)
    {
        if (value < 0.0f)
        {
            value = fallback;
        }
        valid = valid && value >= 0.0f;
    };
    fill(pitch.minimum, loading.pitch.minimum);
    fill(pitch.maximum, loading.pitch.maximum);
    fill(volume.minimum, loading.volume.minimum);
    fill(volume.maximum, loading.volume.maximum);
    fill(pan.minimum, loading.pan.minimum);
    fill(pan.maximum, loading.pan.maximum);
    fill(fade, loading.fadeMs);
    fill(minDistance, loading.minDistance);
    fill(maxDistance, loading.maxDistance);
    fill(chance, loading.chance);
    if (categoryCode < 0)
    {
        categoryCode = loading.categoryCode;
    }
    if (!valid || categoryCode < 0)
    {
        return;
    }
    const int32_t category = (categoryCode >= 1 && categoryCode <= 4) ? categoryCode - 1 : 1;

    // The poly group cell: a name, optionally ":" and a per-file count.
    std::string polyName = WithoutSpace(polyText);
    int32_t perFileLimit = 0;
    const size_t colon = polyName.find(':');
    if (colon != std::string::npos)
    {
        const std::string count = polyName.substr(colon + 1);
        polyName.resize(colon);
        if (!count.empty() &&
            std::all_of(count.begin(), count.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
        {
            perFileLimit = IntOf(count);
        }
    }
    if (polyName == "*")
    {
        polyName.clear();
    }

    // The variants: files of the lists sharing the text before "#" or "&".
    std::vector<std::string> variants;
    const size_t mark = file.find_first_of("#&");
    if (mark == std::string::npos)
    {
        variants.push_back(file);
    }
    else
    {
        const std::string prefix = file.substr(0, mark);
        const bool numbered = file[mark] == '#';
        for (auto it = loading.files.lower_bound(prefix);
             it != loading.files.end() && StartsWithNoCase(*it, prefix); ++it)
        {
            std::string copy = *it;
            const size_t mono = Lowered(copy).find("_mono.");
            if (mono != std::string::npos)
            {
                copy.erase(mono, 5);
            }
            const std::string lower = Lowered(copy);
            if (lower.find("_f.wav") != std::string::npos || lower.find("_f.mp3") != std::string::npos)
            {
                continue;
            }
            if (numbered)
            {
                const size_t dot = copy.rfind('.');
                const std::string middle = copy.substr(
                    prefix.size(), dot == std::string::npos || dot < prefix.size() ? std::string::npos
                                                                                   : dot - prefix.size());
                if (!std::all_of(middle.begin(), middle.end(),
                                 [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
                {
                    continue;
                }
            }
            variants.push_back(*it);
        }
    }

    const bool several = variants.size() >= 2;
    std::vector<int32_t> made;
    for (const std::string& variant : variants)
    {
        const std::string soundName = several ? "(" + name + ")" + variant : name;
        const int32_t id = RegisterName(soundName.c_str(), kCatalogueSound);
        if (id == 0)
        {
            continue;
        }
        CatalogueSoundRecord& record = m_sounds[static_cast<size_t>(id - 1)];
        record.type = type;
        record.pitchMin = pitch.minimum;
        record.pitchRange = pitch.maximum - pitch.minimum;
        record.volumeMin = volume.minimum;
        record.volumeRange = volume.maximum - volume.minimum;
        record.panMin = pan.minimum;
        record.panRange = pan.maximum - pan.minimum;
        record.fadeMs = fade;
        record.minDistance = minDistance;
        record.maxDistance = maxDistance;
        record.maxDistanceSquared = maxDistance * maxDistance;
        record.category = category;
        record.polyGroup = polyName.empty() ? 0 : ResolveLoadingName(polyName, loading);
        record.perFileLimit = perFileLimit;
        record.valid = 1;
        record.chance = several ? 1.0f : chance;
        record.tag = tag.empty() ? 0 : HashString(tag.c_str());
        record.fileId = FileIdFor(variant, type, loading);
        loading.SetOwner(kCatalogueSound, id, soundName);
        if (name == "s_theme_music")
        {
            m_themeSoundId = id;
        }
        // The alternate file: base + "_f." + extension, when the lists hold it.
        const size_t dot = variant.find('.');
        if (dot != std::string::npos)
        {
            const size_t blank = variant.find(' ', dot);
            const std::string extension =
                variant.substr(dot + 1, blank == std::string::npos ? std::string::npos : blank - dot - 1);
            const std::string alternate = variant.substr(0, dot) + "_f." + extension;
            if (loading.files.count(alternate) != 0)
            {
                record.alternateFileId = FileIdFor(alternate, type, loading);
                record.hasAlternate = record.alternateFileId != 0 ? 1 : 0;
            }
        }
        made.push_back(MakeCatalogueHandle(kCatalogueSound, id));
    }
    if (several)
    {
        const int32_t groupId = RegisterName(name.c_str(), kCatalogueGroup);
        if (groupId == 0)
        {
            return;
        }
        if (made.empty())
        {
            UnregisterName(name.c_str());
            return;
        }
        CatalogueGroupRecord& group = m_groups[static_cast<size_t>(groupId - 1)];
        group.members = made;
        group.chance = chance;
        group.valid = true;
        group.lastPlayed = -1;
        loading.SetOwner(kCatalogueGroup, groupId, name);
    }
}

int32_t AudioSystem::ResolveLoadingName(const std::string& rawName, Loading& loading)
{
    const std::string name = WithoutSpace(rawName);
    if (name.empty())
    {
        return 0;
    }
    const auto found = m_names.find(HashString(name.c_str()));
    if (found != m_names.end())
    {
        return MakeCatalogueHandle(found->second.kind, found->second.id);
    }
    if (loading.forwardNames.size() >= 0xFFFF)
    {
        return 0;
    }
    loading.forwardNames.push_back(name);
    return static_cast<int32_t>(kForwardReferenceHigh | static_cast<uint32_t>(loading.forwardNames.size()));
}

void AudioSystem::LoadGroups(const std::string& text, Loading& loading)
{
    ForEachDataRow(text,
                   [this, &loading](TextLineReader& reader)
                   {
                       std::string name, list, chanceText;
                       if (!ReadText(reader, name, kNameCapacity) || name.empty() ||
                           !ReadText(reader, list, kFieldCapacity))
                       {
                           return;
                       }
                       const float chance = ReadText(reader, chanceText, kFieldCapacity)
                                                ? ClampedChance(FloatOf(chanceText))
                                                : 1.0f;
                       int32_t id = RegisterName(name.c_str(), kCatalogueGroup);
                       if (id == 0)
                       {
                           const auto found = m_names.find(HashString(name.c_str()));
                           if (found == m_names.end() || found->second.kind != kCatalogueGroup)
                           {
                               return;
                           }
                           id = found->second.id;
                       }
                       CatalogueGroupRecord& group = m_groups[static_cast<size_t>(id - 1)];
                       if (!group.members.empty())
                       {
                           return;
                       }
                       group.members.reserve(8);
                       for (const std::string& member : ExpandMemberList(list, true))
                       {
                           const size_t hash = member.find('#');
                           if (hash == std::string::npos)
                           {
                               group.members.push_back(ResolveLoadingName(member, loading));
                               continue;
                           }
                           const std::string stem = member.substr(0, hash);
                           const std::vector<std::string>& sounds = loading.ownerNames[kCatalogueSound];
                           for (size_t i = 0; i < sounds.size(); ++i)
                           {
                               if (!sounds[i].empty() && MatchesNumberedMember(sounds[i], stem))
                               {
                                   group.members.push_back(
                                       MakeCatalogueHandle(kCatalogueSound, static_cast<int32_t>(i + 1)));
                               }
                           }
                       }
                       group.members.erase(std::remove(group.members.begin(), group.members.end(), 0),
                                           group.members.end());
                       group.chance = chance;
                       group.valid = true;
                       group.shufflePosition = static_cast<int32_t>(group.members.size());
                       group.lastPlayed = -1;
                       loading.SetOwner(kCatalogueGroup, id, name);
                   });
}

void AudioSystem::LoadQueues(const std::string& text, Loading& loading)
{
    ForEachDataRow(text,
                   [this, &loading](TextLineReader& reader)
                   {
                       std::string name, list, delayText;
                       if (!ReadText(reader, name, kNameCapacity) || name.empty() ||
                           !ReadText(reader, list, kFieldCapacity) ||
                           !ReadText(reader, delayText, kFieldCapacity))
                       {
                           return;
                       }
                       const int32_t id = RegisterName(name.c_str(), kCatalogueQueue);
                       if (id == 0)
                       {
                           return;
                       }
                       CatalogueQueueRecord& queue = m_queues[static_cast<size_t>(id - 1)];
                       for (const std::string& member : ExpandMemberList(list, false))
                       {
                           const int32_t handle = ResolveLoadingName(member, loading);
                           if (handle != 0 && queue.memberCount < kMaxQueueMembers)
                           {
                               queue.members[queue.memberCount++] = handle;
                           }
                       }
                       if (queue.memberCount == 0)
                       {
                           queue = CatalogueQueueRecord{};
                           UnregisterName(name.c_str());
                           return;
                       }
                       queue.stepDelay = IntOf(delayText);
                       queue.valid = 1;
                       loading.SetOwner(kCatalogueQueue, id, name);
                   });
}

void AudioSystem::LoadLoops(const std::string& text, Loading& loading)
{
    ForEachDataRow(
        text,
        [this, &loading](TextLineReader& reader)
        {
            std::string name, start, loopPart, end, fadeText;
            if (!ReadText(reader, name, kNameCapacity) || name.empty() ||
                !ReadText(reader, start, kFieldCapacity) || !ReadText(reader, loopPart, kFieldCapacity) ||
                !ReadText(reader, end, kFieldCapacity) || !ReadText(reader, fadeText, kFieldCapacity))
            {
                return;
            }
            if (WithoutSpace(start + loopPart + end).empty())
            {
                return;
            }
            const int32_t id = RegisterName(name.c_str(), kCatalogueLoop);
            if (id == 0)
            {
                return;
            }
            CatalogueLoopRecord& loop = m_loops[static_cast<size_t>(id - 1)];
            loop.start = ResolveLoadingName(start, loading);
            loop.loop = ResolveLoadingName(loopPart, loading);
            loop.end = ResolveLoadingName(end, loading);
            loop.duration = 0;
            loop.mode = 2;
            loop.fadeMs = FloatOf(fadeText);
            loop.valid = 1;
            loading.SetOwner(kCatalogueLoop, id, name);
        });
}

int32_t AudioSystem::ResolveForward(int32_t handle, const std::string& owner, const Loading& loading) const
{
    if ((static_cast<uint32_t>(handle) & 0xFFFF0000u) != kForwardReferenceHigh)
    {
        return handle;
    }
    const size_t index = static_cast<size_t>(CatalogueHandleId(handle));
    if (index < 1 || index > loading.forwardNames.size())
    {
        return 0;
    }
    const std::string& name = loading.forwardNames[index - 1];
    for (const std::string& candidate : {name, "(" + owner + ")" + name})
    {
        const auto found = m_names.find(HashString(candidate.c_str()));
        if (found != m_names.end())
        {
            return MakeCatalogueHandle(found->second.kind, found->second.id);
        }
    }
    return 0;
}

void AudioSystem::ResolveForwardReferences(const Loading& loading)
{
    for (size_t i = 0; i < m_sounds.size(); ++i)
    {
        CatalogueSoundRecord& sound = m_sounds[i];
        if (sound.valid != 0 && sound.polyGroup != 0)
        {
            sound.polyGroup = ResolveForward(
                sound.polyGroup, loading.Owner(kCatalogueSound, static_cast<int32_t>(i + 1)), loading);
        }
    }
    for (size_t i = 0; i < m_groups.size(); ++i)
    {
        CatalogueGroupRecord& group = m_groups[i];
        const std::string owner = loading.Owner(kCatalogueGroup, static_cast<int32_t>(i + 1));
        for (int32_t& member : group.members)
        {
            member = ResolveForward(member, owner, loading);
        }
        group.members.erase(std::remove(group.members.begin(), group.members.end(), 0), group.members.end());
        group.shufflePosition = static_cast<int32_t>(group.members.size());
    }
    for (size_t i = 0; i < m_queues.size(); ++i)
    {
        CatalogueQueueRecord& queue = m_queues[i];
        const std::string owner = loading.Owner(kCatalogueQueue, static_cast<int32_t>(i + 1));
        int32_t kept = 0;
        for (int32_t m = 0; m < queue.memberCount; ++m)
        {
            const int32_t handle = ResolveForward(queue.members[m], owner, loading);
            if (handle != 0)
            {
                queue.members[kept++] = handle;
            }
        }
        std::fill(queue.members + kept, queue.members + kMaxQueueMembers, 0);
        queue.memberCount = kept;
    }
    for (size_t i = 0; i < m_loops.size(); ++i)
    {
        CatalogueLoopRecord& loop = m_loops[i];
        const std::string owner = loading.Owner(kCatalogueLoop, static_cast<int32_t>(i + 1));
        loop.start = ResolveForward(loop.start, owner, loading);
        loop.loop = ResolveForward(loop.loop, owner, loading);
        loop.end = ResolveForward(loop.end, owner, loading);
    }
}

} // namespace CorvAudio
