// The sound-region manager's singleton and its (empty) filter query.
#include "audio/regions/SoundRegionManager.h"

SoundRegionManager::SoundRegionManager()
{
    SetInstance(this);
}

SoundRegionManager::~SoundRegionManager()
{
    if (GetInstance() == this)
    {
        SetInstance(nullptr);
    }
}

void SoundRegionManager::CollectRegionFilters(float, float, float, bool, std::list<FilterEntry>&) {}
