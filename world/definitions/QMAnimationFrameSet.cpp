// Frame sets: frame data, art fetched on demand, timing and frame effects.
#include "world/definitions/QMAnimationFrameSet.h"

#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/IQMEffectDefinition.h"
#include "world/definitions/QMAnimationChoreography.h"
#include "world/definitions/QMAnimationSequence.h"

#include <algorithm>
#include <utility>

QMAnimationFrameSet::QMAnimationFrameSet(uint32_t frameSetId, uint8_t fromSequence, uint32_t frameCount,
                                         std::string name)
    : m_frameSetId(frameSetId), m_fromSequence(fromSequence), m_name(std::move(name)), m_frames(frameCount)
{
}

QMAnimationFrameSet::~QMAnimationFrameSet() = default;

uint32_t QMAnimationFrameSet::TimedFrameCount() const
{
    if (!m_timing || m_timing->GetFrameCount() <= 0)
        return 0;
    // A timing table longer than the set must not reach past the frames.
    return std::min(static_cast<uint32_t>(m_timing->GetFrameCount()), GetFrameCount());
}

const SpriteArtInfo* QMAnimationFrameSet::GetFrameArt(uint32_t index, bool alternate)
{
    if (index >= TimedFrameCount())
        return nullptr;
    Frame& frame = m_frames[index];
    IFrameArtSource* source = ServiceSlot<IFrameArtSource>::GetInstalled();
    // Art of an earlier generation (or of a source no longer installed) has been freed.
    const uint32_t generation = source != nullptr ? source->GetArtGeneration() : 0;
    if (frame.artGeneration != generation)
    {
        frame.art = nullptr;
        frame.alternateArt = nullptr;
        frame.artGeneration = generation;
    }
    const SpriteArtInfo* picked = alternate ? frame.alternateArt : frame.art;
    if (picked != nullptr)
        return picked;
    if (source != nullptr)
        frame.art = source->AcquireFrameArt(frame.frameId);
    return alternate ? frame.alternateArt : frame.art;
}

void QMAnimationFrameSet::NoteEffects(const std::shared_ptr<IQMEffectDefinitionCollection>& effects)
{
    if (effects && effects->GetDefinitionCount() > 0)
        m_hasFrameEffects = true;
}

bool QMAnimationFrameSet::SetFrame(uint32_t index, uint32_t frameId,
                                   std::shared_ptr<IQMEffectDefinitionCollection> effects)
{
    if (index >= GetFrameCount())
        return false;
    NoteEffects(effects);
    m_frames[index].effects = std::move(effects);
    m_frames[index].frameId = frameId;
    return true;
}

void QMAnimationFrameSet::InitializeFromSequence(uint32_t frameCount,
                                                 const std::shared_ptr<QMAnimationSequence>& sequence)
{
    if (!sequence)
        return;
    m_timing = MakeUniformChoreography(frameCount, 1.0f / sequence->GetFrameRate(m_frameSetId));
    const uint32_t count = std::min(frameCount, GetFrameCount());
    for (uint32_t i = 0; i < count; ++i)
    {
        m_frames[i].effects = sequence->GetFrameEffects(m_frameSetId, i);
        NoteEffects(m_frames[i].effects);
    }
}

void QMAnimationFrameSet::UseUniformTiming(uint32_t frameCount, float duration)
{
    m_timing = GetUniformChoreography(frameCount, duration);
}

bool QMAnimationFrameSet::LoadTiming(uint32_t frameCount, const QMAnimationSequence& sequence)
{
    const std::shared_ptr<QMAnimationChoreography> timing = sequence.GetActionTiming(m_frameSetId);
    if (!timing)
        return false;
    if (static_cast<uint32_t>(timing->GetFrameCount()) == frameCount)
    {
        m_timing = timing;
        return true;
    }
    // A set shown on fewer frames (idle on one frame) keeps the delays of the frames it shows;
    // frames the sequence gives no delay for last as long as its last one.
    auto copy = std::make_shared<QMAnimationChoreography>(static_cast<int32_t>(frameCount));
    float total = 0.0f;
    for (int32_t frame = 0; frame < copy->GetFrameCount(); ++frame)
    {
        const int32_t from = std::min(frame, timing->GetFrameCount() - 1);
        for (uint32_t column = 0; column < QMAnimationChoreography::kColumnCount; ++column)
            copy->SetDuration(frame, column, timing->GetDuration(from, column));
        total += copy->GetDuration(frame, 0);
    }
    copy->SetTotal(total);
    m_timing = std::move(copy);
    return true;
}

bool QMAnimationFrameSet::SetNextFrameSet(std::shared_ptr<QMAnimationFrameSet> next)
{
    if (!next)
        return false;
    m_next = std::move(next);
    return true;
}

uint32_t QMAnimationFrameSet::FrameAtTime(float time, uint32_t column) const
{
    return m_timing ? m_timing->FrameAt(time, column) : 0;
}

uint32_t QMAnimationFrameSet::GetFrameId(uint32_t index) const
{
    if (index >= TimedFrameCount())
        return 0;
    return m_frames[index].frameId;
}

std::shared_ptr<IQMEffectDefinitionCollection> QMAnimationFrameSet::GetFrameEffects(uint32_t index) const
{
    if (index >= GetFrameCount())
        return {};
    return m_frames[index].effects;
}

void QMAnimationFrameSet::PlayFrameEffects(uint32_t index, IQMObject* object, bool& ok) const
{
    if (index >= GetFrameCount() || !m_frames[index].effects)
        return;
    const IQMEffectDefinitionCollection& effects = *m_frames[index].effects;
    for (uint32_t i = 0; i < effects.GetDefinitionCount(); ++i)
    {
        // A definition that could not be read keeps its place in the list but plays nothing.
        std::shared_ptr<IQMEffectDefinition> definition = effects.GetDefinition(i);
        if (!definition)
            continue;
        if (!definition->Apply(object))
            ok = false;
    }
}

bool QMAnimationFrameSet::TriggerFrameEffects(float startTime, float endTime, uint32_t column,
                                              IQMObject* object) const
{
    if (!m_timing)
        return false;
    uint32_t frame = m_timing->FrameAt(startTime, column);
    const uint32_t end = m_timing->FrameAt(endTime, column);
    bool ok = true;
    // The start frame was played by the previous call, except frame 0, which nothing played yet.
    while (frame < end)
    {
        if (frame == 0)
            PlayFrameEffects(0, object, ok);
        ++frame;
        PlayFrameEffects(frame, object, ok);
    }
    return ok;
}
