// The filter base: the active flag and the stage taken from the manager when switched on.
#include "audio/filters/Filter.h"

#include "audio/filters/FilterManager.h"

Filter::Filter(uint32_t id, bool global, bool roomFilter)
    : m_id(id), m_global(global), m_roomFilter(roomFilter)
{
}

Filter::~Filter() = default;

void Filter::SetActive(bool active)
{
    if (active && !m_active && m_stage == kNoStage)
    {
        if (FilterManager* manager = FilterManager::GetInstance())
        {
            manager->AssignStage(*this);
        }
    }
    m_active = active;
}

void Filter::Detach(SampleHandle) {}

void Filter::Update(SampleHandle, float, bool) {}

void Filter::Attach(SampleHandle, bool) {}

void Filter::OpenProvider() {}

void Filter::CloseProvider() {}
