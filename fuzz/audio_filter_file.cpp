// Fuzzes the filter definition file's loader on any text: every filter made has a stage of its
// own or none, and no stage is held twice or lost.
#include "audio/filters/Filter.h"
#include "audio/filters/FilterManager.h"

#include <cstddef>
#include <cstdint>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FilterManager manager;
    manager.LoadFilterText(reinterpret_cast<const char*>(data), size);
    std::set<int32_t> held;
    for (const Filter* filter : manager.GetFilters())
    {
        const int32_t stage = filter->GetStage();
        if (stage == Filter::kNoStage)
            continue;
        if (stage < 1 || stage > FilterManager::kStageCount || !held.insert(stage).second)
            __builtin_trap();
    }
    if (held.size() + manager.FreeStageCount() != static_cast<size_t>(FilterManager::kStageCount))
        __builtin_trap();
    return 0;
}
