// The owner of the sound regions of the current zone, created by the audio set-up after the
// filter manager. Only its least behaviour exists yet: it holds no regions, so the filter query
// that samples make at their position adds nothing.
#pragma once

#include "core/static/CSingleton.h"

#include <list>

struct FilterEntry;

class SoundRegionManager : public CSingleton<SoundRegionManager>
{
public:
    SoundRegionManager();
    ~SoundRegionManager();
    SoundRegionManager(const SoundRegionManager&) = delete;
    SoundRegionManager& operator=(const SoundRegionManager&) = delete;

    // Appends (filter, enabled) for the regions that contain the position: none yet.
    void CollectRegionFilters(float x, float y, float z, bool regionFlag, std::list<FilterEntry>& out);
};
