// The effect definitions' own rules: the round robin's turn, the wait's schedule and the
// choices of the level-of-detail, property-flag and random definitions.
#include "world/definitions/QMEffectDefinitions.h"

#include "core/threads/MersenneTwister.h"
#include "core/threads/Timer.h"
#include "world/definitions/EffectPlayback.h"

bool QMGenericEffectDefinition::Apply(IQMObject* object)
{
    return GetService<IQMEffectPlayback>().Apply(*this, object);
}

bool QMGenericEffectDefinition::CreateInstance(IQMObject* object, std::shared_ptr<IQMEffect>& effect)
{
    return GetService<IQMEffectPlayback>().CreateInstance(*this, object, effect);
}

void QMParticleEffectDefinition::SetValues(float offsetX, float offsetY, float offsetZ, float scale,
                                           uint32_t reserved, float duration, bool loop, uint32_t mode,
                                           bool useObjectHue)
{
    m_offsetX = offsetX;
    m_offsetY = offsetY;
    m_offsetZ = offsetZ;
    m_scale = scale;
    m_reserved = reserved;
    m_duration = duration;
    m_loop = loop;
    m_mode = mode;
    m_useObjectHue = useObjectHue;
}

std::shared_ptr<IQMEffectDefinition> QMRoundRobinEffectCollection::TakeNextChild()
{
    const auto count = static_cast<uint32_t>(m_children.size());
    if (count == 0)
        return nullptr;
    uint32_t index = m_nextIndex.load();
    while (!m_nextIndex.compare_exchange_weak(index, (index + 1) % count))
    {
    }
    return m_children[index % count];
}

void QMPositionOffsetDefinition::SetEntry(uint32_t index, int32_t first, int32_t second)
{
    if (index >= kEntryCount)
        return;
    m_first[index] = first;
    m_second[index] = second;
}

void QMWaitCollectionDefinition::SetValues(QMEffectDefinitionList list, uint32_t minimum, uint32_t maximum,
                                           bool aligned)
{
    m_list = std::move(list);
    m_minimum = minimum;
    m_maximum = maximum;
    m_aligned = aligned;
    ComputeNextDueTime();
}

void QMWaitCollectionDefinition::ComputeNextDueTime()
{
    const auto now = static_cast<uint32_t>(GetTimeMs());
    uint32_t due = now + m_minimum;
    if (m_aligned && m_minimum != 0)
        due = (now / m_minimum + 1) * m_minimum;
    if (m_maximum > m_minimum)
        due += GetRandom().RandIntMax(m_maximum - m_minimum);
    m_nextDueTime.store(due);
}

const QMEffectDefinitionList* QMEffectLODDefinition::FindListForLevel(uint32_t level) const
{
    auto found = m_map.upper_bound(level);
    if (found == m_map.begin())
        return nullptr;
    return &std::prev(found)->second;
}

void QMEffectPropertyFlagDefinition::SetValues(bool mode, uint32_t maskLow, uint32_t maskHigh,
                                               uint32_t selector, QMEffectDefinitionList list,
                                               QMEffectDefinitionMap map)
{
    m_mode = mode;
    m_mask = (uint64_t{maskHigh} << 32) | maskLow;
    m_selector = selector;
    m_list = std::move(list);
    m_map = std::move(map);
}

const QMEffectDefinitionList* QMEffectPropertyFlagDefinition::SelectList(uint64_t objectFlags,
                                                                         uint32_t propertyValue) const
{
    if (m_mode)
    {
        auto found = m_map.find(propertyValue);
        return found != m_map.end() ? &found->second : &m_list;
    }
    auto found = m_map.find((objectFlags & m_mask) != 0 ? 1u : 0u);
    return found != m_map.end() ? &found->second : nullptr;
}

int32_t QMRandomEffectCollectionDefinition::ChooseEntry(float r) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
    {
        if (r < m_entries[i].weight)
            return static_cast<int32_t>(i);
        r -= m_entries[i].weight;
    }
    return -1;
}
