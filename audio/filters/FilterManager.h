// The owner of the audio filters and the selected room filter, created by the audio set-up after
// the sound system. Only its least behaviour exists yet: no definition file is read, so it holds
// the filters a host adds (none in the client), gives no stages, and closing and re-opening the
// filters around a driver change do nothing.
#pragma once

#include "core/static/CSingleton.h"

#include <cstdint>
#include <vector>

class Filter;

namespace plat::sound
{
class Voice;
}

class FilterManager : public CSingleton<FilterManager>
{
public:
    using SampleHandle = plat::sound::Voice*;

    FilterManager();
    ~FilterManager();
    FilterManager(const FilterManager&) = delete;
    FilterManager& operator=(const FilterManager&) = delete;

    // Reads nothing yet.
    void LoadFilterFile(const char* path);
    // Until the definition file is read, a host adds its filters here (not owned; they must
    // outlive the manager or be removed by a later load).
    void AddFilter(Filter* filter);

    Filter* FindFilter(uint32_t id) const;
    // Whether any filter is held at all (none without a definition file).
    bool HasFilters() const { return !m_filters.empty(); }
    // Every filter with the id: an active one is switched off and gives its stage back, an
    // inactive one is switched on.
    void ToggleFilter(uint32_t id);
    // No stage is free yet.
    void AssignStage(Filter& filter);
    void AttachGlobalFilters(SampleHandle sample, bool is3D);
    void UpdateGlobalFilters(SampleHandle sample, float distanceSq, bool is3D);

    // The room filter with the id becomes current (another filter only clears the current one).
    void SelectRoomFilter(uint32_t id);
    void ClearRoomFilter();
    Filter* CurrentRoomFilter() const { return m_roomFilter; }

    // Around a driver change: nothing is opened yet.
    void ReopenFilters();
    void CloseFilters();

private:
    std::vector<Filter*> m_filters;
    Filter* m_roomFilter = nullptr;
};
