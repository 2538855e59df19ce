// One run of animation frames: per-frame ids, lazily fetched sprite art and effect lists, a
// shared timing table and the set that follows when this one has played through.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IQMEffectDefinitionCollection;
class IQMObject;
class QMAnimationChoreography;
class QMAnimationSequence;
struct SpriteArtInfo;

// Where a frame's sprite art comes from: the art of the object definition named by the frame id.
// The rendering side installs it; the record stays valid while its art cache keeps it.
class IFrameArtSource
{
public:
    virtual ~IFrameArtSource() = default;
    // Null when the definition or its art cannot be had (the frame asks again next time).
    virtual const SpriteArtInfo* AcquireFrameArt(uint32_t frameId) = 0;
    // Changes whenever the records handed out so far are freed (the art cache is emptied at
    // logout): frames holding art of another generation ask again.
    virtual uint32_t GetArtGeneration() const = 0;
};

// The art source is `ServiceSlot<IFrameArtSource>::GetInstalled()` (null: none, every frame's art
// stays null).

class QMAnimationFrameSet
{
public:
    // A frame that names no frame.
    static constexpr uint32_t kNoFrameId = 0xFFFFFFFFu;

    struct Frame
    {
        const SpriteArtInfo* art = nullptr;
        const SpriteArtInfo* alternateArt = nullptr;
        uint32_t frameId = kNoFrameId;
        std::shared_ptr<IQMEffectDefinitionCollection> effects;
        uint32_t artGeneration = 0;
    };

    QMAnimationFrameSet(uint32_t frameSetId, uint8_t fromSequence, uint32_t frameCount, std::string name);
    ~QMAnimationFrameSet();
    QMAnimationFrameSet(const QMAnimationFrameSet&) = delete;
    QMAnimationFrameSet& operator=(const QMAnimationFrameSet&) = delete;

    // Null without timing or for an index outside the frames; fetches the art on first request.
    const SpriteArtInfo* GetFrameArt(uint32_t index, bool alternate);
    // False for an index outside the set.
    bool SetFrame(uint32_t index, uint32_t frameId, std::shared_ptr<IQMEffectDefinitionCollection> effects);
    // Unshared uniform timing at the sequence's rate for this set's action, and its frame effects.
    void InitializeFromSequence(uint32_t frameCount, const std::shared_ptr<QMAnimationSequence>& sequence);

    void UseUniformTiming(uint32_t frameCount, float duration);
    // The sequence's own per-frame delays for this set's action; false (timing unchanged) when
    // the sequence has none for it.
    bool LoadTiming(uint32_t frameCount, const QMAnimationSequence& sequence);
    // False (and no change) for a null set.
    bool SetNextFrameSet(std::shared_ptr<QMAnimationFrameSet> next);
    void ClearNextFrameSet() { m_next.reset(); }
    uint32_t FrameAtTime(float time, uint32_t column) const;
    uint32_t GetFrameId(uint32_t index) const;
    // Plays the frame's effects on the object in list order; each refusal clears ok.
    void PlayFrameEffects(uint32_t index, IQMObject* object, bool& ok) const;
    // Plays every frame after the one at startTime up to the one at endTime (frame 0 too when the
    // start lies in it); false without timing or when an effect refused.
    bool TriggerFrameEffects(float startTime, float endTime, uint32_t column, IQMObject* object) const;

    uint32_t GetFrameSetId() const { return m_frameSetId; }
    uint8_t IsFromSequence() const { return m_fromSequence; }
    const std::string& GetName() const { return m_name; }
    uint32_t GetFrameCount() const { return static_cast<uint32_t>(m_frames.size()); }
    const std::shared_ptr<QMAnimationChoreography>& GetTiming() const { return m_timing; }
    const std::shared_ptr<QMAnimationFrameSet>& GetNextFrameSet() const { return m_next; }
    bool HasFrameEffects() const { return m_hasFrameEffects; }
    // Null for an index outside the set or a frame without effects.
    std::shared_ptr<IQMEffectDefinitionCollection> GetFrameEffects(uint32_t index) const;

private:
    // Frames that both the set and its timing table hold.
    uint32_t TimedFrameCount() const;
    void NoteEffects(const std::shared_ptr<IQMEffectDefinitionCollection>& effects);

    uint32_t m_frameSetId = 0;
    uint8_t m_fromSequence = 0;
    std::string m_name;
    std::vector<Frame> m_frames;
    std::shared_ptr<QMAnimationChoreography> m_timing;
    std::shared_ptr<QMAnimationFrameSet> m_next;
    bool m_hasFrameEffects = false;
};
