// Named per-frame values summed over update periods.
#include "app/engine/BasicGBMetricOutput.h"

void BasicGBMetricOutput::MetricContainer::Add(float value)
{
    if (m_count == 0)
    {
        m_sum = value;
        m_min = value;
        m_max = value;
        m_lastValue = value;
        m_count = 1;
        return;
    }
    m_sum += value;
    if (value > m_max)
    {
        m_max = value;
    }
    if (value < m_min)
    {
        m_min = value;
    }
    m_lastValue = value;
    ++m_count;
}

void BasicGBMetricOutput::MetricContainer::ClosePeriod(int32_t framesPerUpdate)
{
    m_periodMin = m_min;
    m_periodMax = m_max;
    m_periodSum = m_sum;
    m_periodCount = static_cast<float>(m_count);
    m_averagePerFrame = framesPerUpdate != 0 ? m_sum / static_cast<float>(framesPerUpdate) : 0.0f;
    m_averagePerSample = m_count != 0 ? m_sum / static_cast<float>(m_count) : 0.0f;
    m_count = 0;
}

BasicGBMetricOutput::BasicGBMetricOutput(uint32_t buckets, int32_t framesPerUpdate)
    : m_containers(buckets == 0 ? 1 : buckets), m_framesPerUpdate(framesPerUpdate)
{
}

BasicGBMetricOutput::~BasicGBMetricOutput()
{
    NiTMapIterator position = m_containers.GetFirstPos();
    while (position != nullptr)
    {
        const char* name = nullptr;
        MetricContainer* container = nullptr;
        m_containers.GetNext(position, name, container);
        if (container != nullptr)
        {
            container->DecRefCount();
        }
    }
}

void BasicGBMetricOutput::AddValue(const char* name, float value)
{
    if (MetricContainer* container = FindContainer(name))
    {
        container->Add(value);
    }
}

void BasicGBMetricOutput::Update()
{
    if (++m_frameCounter < m_framesPerUpdate)
    {
        return;
    }
    NiTMapIterator position = m_containers.GetFirstPos();
    while (position != nullptr)
    {
        const char* name = nullptr;
        MetricContainer* container = nullptr;
        m_containers.GetNext(position, name, container);
        container->ClosePeriod(m_framesPerUpdate);
    }
    m_frameCounter = 0;
}

BasicGBMetricOutput::MetricContainer* BasicGBMetricOutput::FindContainer(const char* name) const
{
    MetricContainer* container = nullptr;
    if (name == nullptr || !m_containers.GetAt(name, container))
    {
        return nullptr;
    }
    return container;
}

BasicGBMetricOutput::MetricContainer* BasicGBMetricOutput::AcquireContainer(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    MetricContainer* container = FindContainer(name);
    if (container == nullptr)
    {
        container = new MetricContainer(name);
        container->IncRefCount(); // the map's own reference
        m_containers.SetAt(name, container);
    }
    container->IncRefCount();
    return container;
}

void BasicGBMetricOutput::ReleaseContainer(const char* name)
{
    MetricContainer* container = FindContainer(name);
    if (container == nullptr)
    {
        return;
    }
    container->DecRefCount();
    if (container->GetRefCount() == 1)
    {
        m_containers.RemoveAt(name);
        container->DecRefCount();
    }
}
