// The filter manager's lookups, toggles and room filter over the filters it holds.
#include "audio/filters/FilterManager.h"

#include "audio/filters/Filter.h"

FilterManager::FilterManager()
{
    SetInstance(this);
}

FilterManager::~FilterManager()
{
    if (GetInstance() == this)
    {
        SetInstance(nullptr);
    }
}

void FilterManager::LoadFilterFile(const char*) {}

void FilterManager::AddFilter(Filter* filter)
{
    if (filter != nullptr)
    {
        m_filters.push_back(filter);
    }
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

void FilterManager::AssignStage(Filter&) {}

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
    Filter* const found = FindFilter(id);
    if (found == nullptr || found == m_roomFilter)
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

void FilterManager::ReopenFilters() {}

void FilterManager::CloseFilters() {}
