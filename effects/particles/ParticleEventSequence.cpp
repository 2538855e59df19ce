// A particle sequence's settings and the finishing of its time line.
#include "effects/particles/ParticleEventSequence.h"

#include "effects/particles/ParticleEvent.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Ascending times with any time that is not a number last, so that the order stays strict.
bool EarlierEvent(const std::unique_ptr<ParticleEvent>& a, const std::unique_ptr<ParticleEvent>& b)
{
    const float ta = a->GetResolvedTime();
    const float tb = b->GetResolvedTime();
    return !std::isnan(ta) && (std::isnan(tb) || ta < tb);
}
} // namespace

ParticleEventSequence::ParticleEventSequence() = default;

ParticleEventSequence::~ParticleEventSequence() = default;

void ParticleEventSequence::Reset()
{
    m_settings = ParticleSequenceSettings();
    m_events.clear();
    m_spawnedCount = 0;
}

void ParticleEventSequence::AddEvent(std::unique_ptr<ParticleEvent> event)
{
    m_events.push_back(std::move(event));
}

void ParticleEventSequence::Finish()
{
    for (const std::unique_ptr<ParticleEvent>& event : m_events)
    {
        event->ResolveTime();
    }
    std::stable_sort(m_events.begin(), m_events.end(), EarlierEvent);
    // From the back, each kind's nearest later fade target is at hand.
    std::array<const ParticleEvent*, kParticleEventKindCount> nextTargets{};
    for (auto it = m_events.rbegin(); it != m_events.rend(); ++it)
    {
        ParticleEvent& event = **it;
        const auto kind = static_cast<size_t>(event.GetKind());
        if (kind >= nextTargets.size())
        {
            continue;
        }
        event.SetNextFadeTarget(nextTargets[kind]);
        if (event.IsFadeTarget())
        {
            nextTargets[kind] = &event;
        }
    }
}
