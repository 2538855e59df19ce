// The owner of the audio filters, created by the audio set-up after the sound system: the filters
// read from a definition file (owned here, in node-stable storage), the eight sample stages the
// staged kinds share, the global filters every sample gets, the selected room filter, and the
// closing and re-opening of the providers around a driver change. Main thread only.
#pragma once

#include "core/static/CSingleton.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Filter;

namespace plat::sound
{
class Voice;
}

// The room preset a name gives ("Generic" 0 to "Psychotic" 25, any case); 0 for any other name.
int32_t RoomTypeFromName(const char* name);

class FilterManager : public CSingleton<FilterManager>
{
public:
    using SampleHandle = plat::sound::Voice*;
    static constexpr int32_t kStageCount = 8;
    // Fields of a definition file are read into this many characters.
    static constexpr size_t kFieldSize = 100;

    FilterManager();
    ~FilterManager();
    FilterManager(const FilterManager&) = delete;
    FilterManager& operator=(const FilterManager&) = delete;

    // Replaces the whole filter set with the file's (archives only). The room filter and every
    // sound's filter lists are let go first, so that nothing points at a filter that goes.
    void LoadFilterFile(const char* path);
    // The same over a definition text already read.
    void LoadFilterText(const char* text, size_t size);

    // The first filter with the id (the EAX reverb entries are not among them), or null.
    Filter* FindFilter(uint32_t id) const;
    Filter* FindEaxFilter(uint32_t id) const;
    // Whether any filter is held at all.
    bool HasFilters() const { return !m_filters.empty(); }
    const std::vector<Filter*>& GetFilters() const { return m_filters; }
    const std::vector<Filter*>& GetEaxFilters() const { return m_eaxFilters; }
    // Every filter with the id: an active one is switched off and gives its stage back, an
    // inactive one is switched on and takes a stage.
    void ToggleFilter(uint32_t id);
    // The top free stage, for a staged kind; nothing when none is free.
    void AssignStage(Filter& filter);
    size_t FreeStageCount() const { return m_freeStages.size(); }
    void AttachGlobalFilters(SampleHandle sample, bool is3D);
    void UpdateGlobalFilters(SampleHandle sample, float distanceSq, bool is3D);

    // The room filter with the id becomes current (with EAX on, an EAX reverb entry first); the
    // id of another kind only clears the current one.
    void SelectRoomFilter(uint32_t id);
    void ClearRoomFilter();
    Filter* CurrentRoomFilter() const { return m_roomFilter; }

    // After the sound system opened its driver: the providers open and the global filters that
    // the close switched off come back on.
    void ReopenFilters();
    // Before the sound system closes its driver.
    void CloseFilters();

private:
    void Clear();
    bool IsStageless(const Filter& filter) const;

    std::vector<int32_t> m_freeStages;
    std::vector<Filter*> m_filters;
    std::vector<Filter*> m_eaxFilters;
    // Owned here; the lists above and the sounds' lists point into them.
    std::vector<std::unique_ptr<Filter>> m_owned;
    Filter* m_roomFilter = nullptr;
};
