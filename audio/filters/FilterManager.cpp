// The filter manager: the definition file's loader, the stages, the global filters, the room
// filter and the providers around driver changes.
#include "audio/filters/FilterManager.h"

#include "audio/filters/Filter.h"
#include "audio/filters/FilterKinds.h"
#include "audio/system/SoundSystem.h"
#include "core/static/ConstantTables.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "files/fs/TextBuffer.h"
#include "files/fs/TextLineReader.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{

constexpr std::array<const char*, 26> kRoomNames = {
    "Generic",      "PADDED_CELL", "Room",    "Bathroom",  "Living Room",   "Stone Room", "Auditorium",
    "Concert Hall", "Cave",        "Arena",   "Hangar",    "Carpeted Hall", "Hall",       "Stone Corridor",
    "Alley",        "Forest",      "City",    "Mountains", "Quarry",        "Plain",      "Parking Lot",
    "Sewer Pipe",   "Underwater",  "Drugged", "Dizzy",     "Psychotic",
};

// The sections of a definition file, by the index of their name among the filter type names.
enum SectionKind : int
{
    kNoSection = -1,
    kDelaySection = 0,
    kLowPassSection = 1,
    kOcclusionSection = 2,
    kHighPassSection = 3,
    kReverbSection = 4,
    kRoomReverbSection = 5,
    kParametricSection = 6,
    kCompressorSection = 7,
    kEaxReverbSection = 9,
};

int SectionFromName(const char* name)
{
    for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 9})
    {
        if (::strcasecmp(name, kAudioFilterNames[index].data()) == 0)
        {
            return index;
        }
    }
    return kNoSection;
}

bool ContainsGlobal(const char* name)
{
    return ::strcasestr(name, "GLOBAL") != nullptr;
}

// Fields 3 to 10 of a data line: the texts (a room name) and their values.
struct DataFields
{
    char text[8][FilterManager::kFieldSize] = {};
    float value[8] = {};
};

std::unique_ptr<Filter> MakeFilter(int section, const char* name, const DataFields& f)
{
    const float* v = f.value;
    switch (section)
    {
    case kDelaySection:
    {
        auto filter = std::make_unique<DelayFilter>(name);
        filter->SetMaxDelayTime(v[0]);
        filter->SetNearDelayTime(v[1]);
        filter->SetFeedforward(v[2]);
        filter->SetFeedback(v[3]);
        filter->Distances() = {v[4] * v[4], v[5] * v[5], v[7], v[6]};
        return filter;
    }
    case kLowPassSection:
    case kHighPassSection:
    {
        std::unique_ptr<CutoffFilter> filter;
        if (section == kLowPassSection)
        {
            filter = std::make_unique<LowPassFilter>(name);
        }
        else
        {
            filter = std::make_unique<HighPassFilter>(name);
        }
        filter->SetCutoff(v[0]);
        filter->Distances() = {v[1] * v[1], v[2] * v[2], v[4], v[3]};
        return filter;
    }
    case kOcclusionSection:
    {
        auto filter = std::make_unique<OcclusionFilter>(name);
        filter->Distances().maxDistanceSq = v[0] * v[0];
        filter->Distances().minDistanceSq = v[1] * v[1];
        return filter;
    }
    case kReverbSection:
    {
        auto filter = std::make_unique<ReverbFilter>(name);
        filter->SetReverbTime(v[0]);
        filter->SetPredelay(v[1]);
        filter->SetDamping(v[2]);
        filter->SetDryLevel(v[3]);
        filter->SetWetLevel(v[4]);
        return filter;
    }
    case kRoomReverbSection:
    case kEaxReverbSection:
    {
        auto filter = std::make_unique<RoomReverbFilter>(name);
        filter->SetRoomType(RoomTypeFromName(f.text[0]));
        filter->SetDryLevel(v[1]);
        filter->SetWetLevel(v[2]);
        filter->SetEax(section == kEaxReverbSection);
        return filter;
    }
    case kParametricSection:
    {
        auto filter = std::make_unique<ParametricFilter>(name);
        filter->SetCentre(v[0]);
        filter->SetQ(v[1]);
        filter->SetGain(v[2]);
        filter->SetMix(v[3]);
        return filter;
    }
    case kCompressorSection:
    {
        auto filter = std::make_unique<CompressorFilter>(name);
        filter->SetRatio(v[0]);
        filter->SetMix(v[1]);
        return filter;
    }
    default:
        return nullptr;
    }
}

} // namespace

int32_t RoomTypeFromName(const char* name)
{
    if (name == nullptr)
    {
        return 0;
    }
    for (size_t i = 0; i < kRoomNames.size(); ++i)
    {
        if (::strcasecmp(name, kRoomNames[i]) == 0)
        {
            return static_cast<int32_t>(i);
        }
    }
    return 0;
}

FilterManager::FilterManager()
{
    SetInstance(this);
}

FilterManager::~FilterManager()
{
    m_roomFilter = nullptr;
    Clear();
    if (GetInstance() == this)
    {
        SetInstance(nullptr);
    }
}

void FilterManager::Clear()
{
    m_filters.clear();
    m_eaxFilters.clear();
    m_owned.clear();
}

void FilterManager::LoadFilterFile(const char* path)
{
    const std::unique_ptr<CorvInputFile> file =
        path != nullptr ? FileSystem::OpenInputFile(path, FileSystem::kLookupDefault) : nullptr;
    TextBuffer buffer(file.get());
    LoadFilterText(buffer.HasData() ? buffer.GetData() : nullptr,
                   buffer.HasData() ? static_cast<size_t>(buffer.GetSize()) : 0);
}

void FilterManager::LoadFilterText(const char* text, size_t size)
{
    // Nothing may keep pointing at the filters that go.
    ClearRoomFilter();
    if (CorvAudio::SoundSystem* sounds = CorvAudio::SoundSystem::GetInstance())
    {
        sounds->ForgetFilters();
    }
    Clear();
    m_freeStages.clear();
    for (int32_t stage = 1; stage <= kStageCount; ++stage)
    {
        m_freeStages.push_back(stage);
    }
    if (text != nullptr && size > 0 && size <= static_cast<size_t>(INT32_MAX))
    {
        TextBuffer buffer(text, static_cast<int32_t>(size));
        TextLineReader reader(&buffer, 0);
        int section = kNoSection;
        char marker[kFieldSize];
        char name[kFieldSize];
        while (reader.NextLine())
        {
            reader.ReadField(marker, sizeof(marker));
            if (marker[0] == ';')
            {
                continue;
            }
            if (marker[0] == '!')
            {
                reader.ReadField(name, sizeof(name));
                section = SectionFromName(name);
                continue;
            }
            reader.ReadField(name, sizeof(name));
            if (section == kNoSection || name[0] == 0)
            {
                continue;
            }
            DataFields fields;
            for (int i = 0; i < 8; ++i)
            {
                reader.ReadField(fields.text[i], sizeof(fields.text[i]));
                fields.value[i] = static_cast<float>(std::atof(fields.text[i]));
            }
            std::unique_ptr<Filter> filter = MakeFilter(section, name, fields);
            const bool global = ContainsGlobal(name);
            filter->SetGlobal(global);
            filter->SetDistanceDriven(section == kDelaySection || section == kLowPassSection ||
                                      section == kOcclusionSection || section == kHighPassSection);
            filter->SetActive(global);
            Filter* const stored = filter.get();
            m_owned.push_back(std::move(filter));
            (section == kEaxReverbSection ? m_eaxFilters : m_filters).push_back(stored);
        }
    }
    ReopenFilters();
}

Filter* FilterManager::FindFilter(uint32_t id) const
{
    for (Filter* filter : m_filters)
    {
        if (filter->GetId() == id)
        {
            return filter;
        }
    }
    return nullptr;
}

Filter* FilterManager::FindEaxFilter(uint32_t id) const
{
    for (Filter* filter : m_eaxFilters)
    {
        if (filter->GetId() == id)
        {
            return filter;
        }
    }
    return nullptr;
}

void FilterManager::ToggleFilter(uint32_t id)
{
    for (Filter* filter : m_filters)
    {
        if (filter->GetId() != id)
        {
            continue;
        }
        if (filter->IsActive())
        {
            filter->SetActive(false);
            // Only a real stage goes back: "no stage" on the stack would hide the free ones.
            if (filter->GetStage() != Filter::kNoStage)
            {
                m_freeStages.push_back(filter->GetStage());
            }
            filter->SetStage(Filter::kNoStage);
        }
        else
        {
            filter->SetActive(true);
            if (filter->GetStage() == Filter::kNoStage)
            {
                AssignStage(*filter);
            }
        }
    }
}

bool FilterManager::IsStageless(const Filter& filter) const
{
    const uint32_t type = filter.GetTypeHash();
    return type == kAudioFilterKeys[2] || type == kAudioFilterKeys[4] || type == kAudioFilterKeys[5] ||
           type == kAudioFilterKeys[8];
}

void FilterManager::AssignStage(Filter& filter)
{
    if (IsStageless(filter) || m_freeStages.empty())
    {
        return;
    }
    filter.SetStage(m_freeStages.back());
    m_freeStages.pop_back();
}

void FilterManager::AttachGlobalFilters(SampleHandle sample, bool is3D)
{
    for (Filter* filter : m_filters)
    {
        if (filter->IsActive() && filter->IsGlobal())
        {
            filter->Attach(sample, is3D);
        }
    }
}

void FilterManager::UpdateGlobalFilters(SampleHandle sample, float distanceSq, bool is3D)
{
    for (Filter* filter : m_filters)
    {
        if (filter->IsActive() && filter->IsGlobal())
        {
            filter->Update(sample, distanceSq, is3D);
        }
    }
}

void FilterManager::SelectRoomFilter(uint32_t id)
{
    const CorvAudio::SoundSystem* const sounds = CorvAudio::SoundSystem::GetInstance();
    Filter* found = sounds != nullptr && sounds->IsEaxEnabled() ? FindEaxFilter(id) : nullptr;
    if (found == nullptr)
    {
        found = FindFilter(id);
    }
    if (found == nullptr)
    {
        return;
    }
    if (m_roomFilter != nullptr && m_roomFilter->GetId() == id && m_roomFilter->IsEax() == found->IsEax())
    {
        return;
    }
    ClearRoomFilter();
    if (found->IsRoomFilter())
    {
        found->SetActive(true);
        m_roomFilter = found;
    }
}

void FilterManager::ClearRoomFilter()
{
    if (m_roomFilter != nullptr)
    {
        m_roomFilter->SetActive(false);
        m_roomFilter = nullptr;
    }
}

void FilterManager::ReopenFilters()
{
    for (Filter* filter : m_filters)
    {
        filter->OpenProvider();
        if (filter->IsGlobal() && !filter->IsActive())
        {
            ToggleFilter(filter->GetId());
        }
    }
}

void FilterManager::CloseFilters()
{
    for (Filter* filter : m_filters)
    {
        if (filter->IsActive())
        {
            ToggleFilter(filter->GetId());
        }
        filter->CloseProvider();
    }
}
