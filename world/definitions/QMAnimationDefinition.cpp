// Animation definitions: frame sets by key, direction mirroring and the per-frame queries.
#include "world/definitions/QMAnimationDefinition.h"

#include "world/definitions/QMAnimationFrameSet.h"

namespace
{

// Estimated bytes of one map entry with its frame-set pointer.
constexpr uint32_t kFrameSetEntrySize = 48;

} // namespace

QMAnimationDefinition::QMAnimationDefinition(uint32_t definitionId) : m_definitionId(definitionId) {}

QMAnimationDefinition::~QMAnimationDefinition()
{
    // Sets may link to each other (or to themselves); the links would otherwise keep them alive.
    for (auto& [key, frameSet] : m_frameSets)
        frameSet->ClearNextFrameSet();
}

uint32_t QMAnimationDefinition::GetMemorySize() const
{
    return static_cast<uint32_t>(sizeof(*this) + m_frameSets.size() * kFrameSetEntrySize);
}

void QMAnimationDefinition::EnableDirectionMirroring()
{
    for (uint32_t d = 0; d < kDirectionCount; ++d)
        m_directionTable[d] = d < 3 ? 6 - d : d;
    m_mappingOff = false;
}

bool QMAnimationDefinition::MapDirection(uint32_t direction, uint32_t& mapped, bool& mirrored) const
{
    mapped = 0;
    mirrored = false;
    if (m_mappingOff)
        return true;
    if (direction >= kDirectionCount)
        return false;
    mapped = m_directionTable[direction];
    mirrored = mapped != direction;
    return true;
}

bool QMAnimationDefinition::IsMirroredDirection(uint32_t direction) const
{
    uint32_t mapped = 0;
    bool mirrored = false;
    MapDirection(direction, mapped, mirrored);
    return mirrored;
}

std::shared_ptr<QMAnimationFrameSet> QMAnimationDefinition::FindFrameSet(uint32_t direction,
                                                                         uint32_t frameSetId) const
{
    uint32_t mapped = 0;
    bool mirrored = false;
    if (!MapDirection(direction, mapped, mirrored))
        return {};
    auto found = m_frameSets.find(Key{frameSetId, mapped});
    return found != m_frameSets.end() ? found->second : nullptr;
}

bool QMAnimationDefinition::AddFrameSet(uint32_t direction, std::shared_ptr<QMAnimationFrameSet> frameSet)
{
    uint32_t mapped = 0;
    bool mirrored = false;
    if (!frameSet || !MapDirection(direction, mapped, mirrored))
        return false;
    return m_frameSets.emplace(Key{frameSet->GetFrameSetId(), mapped}, std::move(frameSet)).second;
}

bool QMAnimationDefinition::SetDefaultFrameSets(uint32_t firstId, uint32_t secondId, float rate)
{
    if (!FindFrameSet(0, firstId))
        return false;
    m_defaultFrameSetId = firstId;
    if (!FindFrameSet(0, secondId))
        return false;
    m_secondFrameSetId = secondId;
    if (rate < 0.0f)
        return false;
    m_rate = rate;
    return true;
}

bool QMAnimationDefinition::HasLoadedFrameSet() const
{
    for (const auto& [key, frameSet] : m_frameSets)
        if (frameSet->HasFrameEffects())
            return true;
    return false;
}

uint32_t QMAnimationDefinition::GetFrameIndexAt(uint32_t direction, uint32_t frameSetId, float time,
                                                uint32_t column) const
{
    auto frameSet = FindFrameSet(direction, frameSetId);
    return frameSet ? frameSet->FrameAtTime(time, column) : 0;
}

uint32_t QMAnimationDefinition::GetFrameIdAt(uint32_t direction, uint32_t frameSetId, float time,
                                             uint32_t column) const
{
    auto frameSet = FindFrameSet(direction, frameSetId);
    return frameSet ? frameSet->GetFrameId(frameSet->FrameAtTime(time, column)) : 0;
}

uint32_t QMAnimationDefinition::GetFrameId(uint32_t direction, uint32_t frameSetId, uint32_t index) const
{
    auto frameSet = FindFrameSet(direction, frameSetId);
    return frameSet ? frameSet->GetFrameId(index) : 0;
}

const SpriteArtInfo* QMAnimationDefinition::GetFrameArtAt(uint32_t direction, uint32_t frameSetId, float time,
                                                          uint32_t column, bool alternate,
                                                          bool& mirrored) const
{
    mirrored = IsMirroredDirection(direction);
    auto frameSet = FindFrameSet(direction, frameSetId);
    return frameSet ? frameSet->GetFrameArt(frameSet->FrameAtTime(time, column), alternate) : nullptr;
}

bool QMAnimationDefinition::GetAllFrameArt(uint32_t direction, uint32_t frameSetId,
                                           std::vector<const SpriteArtInfo*>& art, bool& mirrored) const
{
    art.clear();
    mirrored = IsMirroredDirection(direction);
    auto frameSet = FindFrameSet(direction, frameSetId);
    if (!frameSet)
        return false;
    art.resize(frameSet->GetFrameCount());
    for (uint32_t i = 0; i < art.size(); ++i)
        art[i] = frameSet->GetFrameArt(i, false);
    return true;
}
