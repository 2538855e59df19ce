// An animation sequence (asset type 12): the actions of one mobile body with their frame blocks,
// rates, per-direction offsets, frame effects and flagged frames, and the frame-set lookups that
// choose actions.
#pragma once

#include "files/assets/IAsset.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class FrameSetLookup;
class IQMEffectDefinitionCollection;
class QMAnimationChoreography;

// Per-direction values of a sequence or an action, directions 0..7.
struct DirectionOffsets
{
    std::array<int32_t, 8> smallX{};
    std::array<int32_t, 8> smallY{};
    std::array<int32_t, 8> largeX{};
    std::array<int32_t, 8> largeY{};
};

struct SequenceAction
{
    static constexpr uint32_t kPlain = 0xFFFFFFFFu;

    uint32_t action = 0;
    std::string name;
    uint32_t framesPerDirection = 0;
    uint32_t aliasOf = kPlain;
    uint32_t firstFrame = 0;
    float frameRate = 0.0f;
    std::map<uint32_t, std::shared_ptr<IQMEffectDefinitionCollection>> frameEffects;
    std::map<uint32_t, bool> flaggedFrames;
    // Per-frame delays of the action; null when its frames play at the uniform rate.
    std::shared_ptr<QMAnimationChoreography> timing;
    // -128 and -32768 mean "the sequence's value applies".
    DirectionOffsets offsets;
};

struct FirstFrame
{
    uint32_t frame = 0;
    bool mirrored = false;
    uint32_t framesToPlay = 0;
};

class QMAnimationSequence final : public IAsset
{
public:
    static constexpr uint32_t kNoAction = 0xFFFFFFFFu;
    static constexpr float kDefaultFrameRate = 16.0f;

    QMAnimationSequence(uint32_t sequenceId, const DirectionOffsets& offsets);
    ~QMAnimationSequence() override;
    QMAnimationSequence(const QMAnimationSequence&) = delete;
    QMAnimationSequence& operator=(const QMAnimationSequence&) = delete;

    uint32_t GetMemorySize() const override;
    bool CanRelease() const override { return false; }

    // Reading. A second definition of an action clears ok and keeps the first.
    void DefineAction(uint32_t action, uint32_t framesPerDirection, const DirectionOffsets& offsets,
                      float frameRate, bool& ok);
    void AliasAction(uint32_t action, uint32_t aliasOf, bool& ok);
    void AddFrameEffects(uint32_t action, uint32_t frameIndex,
                         std::shared_ptr<IQMEffectDefinitionCollection> effects);
    void FlagFrame(uint32_t action, uint32_t frameIndex);
    // Ignored for an action the sequence lacks.
    void SetActionTiming(uint32_t action, std::shared_ptr<QMAnimationChoreography> timing);
    // An existing lookup keeps its parent and default.
    FrameSetLookup& GetOrCreateLookup(int8_t index, uint32_t defaultAction, const FrameSetLookup* parent);
    void SetDeclaredActionCount(uint32_t count) { m_declaredActionCount = count; }
    uint32_t NextFrameNumber() const;

    // Queries.
    bool HasAction(uint32_t action) const { return m_actions.count(action) != 0; }
    const SequenceAction* FindAction(uint32_t action) const;
    // kNoAction when the sequence has no plain action to fall back on.
    uint32_t ResolveAction(uint32_t action) const;
    float GetFrameRate(uint32_t action) const;
    // The action's own delays (after the alias is followed); null when it has none.
    std::shared_ptr<QMAnimationChoreography> GetActionTiming(uint32_t action) const;
    // (0, false, 0) for an unknown action or a direction above 7.
    FirstFrame GetFirstFrame(uint32_t action, uint32_t direction) const;
    uint32_t GetFramesPerDirection(uint32_t action) const;
    bool FindFrameNumber(uint32_t frameNumber, uint32_t& action, uint32_t& index) const;
    // These five add an empty plain entry for an action the sequence lacks.
    std::shared_ptr<IQMEffectDefinitionCollection> GetFrameEffects(uint32_t action, uint32_t frameIndex);
    bool IsFrameFlagged(uint32_t action, uint32_t frameIndex);
    // 0 for a direction above 7 (8 is "none").
    int32_t GetSmallOffsetX(uint32_t action, uint32_t direction);
    int32_t GetSmallOffsetY(uint32_t action, uint32_t direction);
    int32_t GetLargeOffsetX(uint32_t action, uint32_t direction);
    int32_t GetLargeOffsetY(uint32_t action, uint32_t direction);
    bool IsStandAction(uint32_t action) const;
    bool HasLookup(int8_t index) const { return m_lookups.count(index) != 0; }
    size_t GetLookupCount() const { return m_lookups.size(); }
    // The shared empty lookup when the index has none.
    const FrameSetLookup& GetLookup(int8_t index) const;
    uint32_t MapSpellAction(uint32_t action) const;

    uint32_t GetSequenceId() const { return m_sequenceId; }
    const std::string& GetName() const { return m_name; }
    const DirectionOffsets& GetOffsets() const { return m_offsets; }
    uint32_t GetDeclaredActionCount() const { return m_declaredActionCount; }
    uint32_t GetHighestAction() const { return m_highestAction; }
    const std::map<uint32_t, SequenceAction>& GetActions() const { return m_actions; }

private:
    bool IsDuplicate(uint32_t action) const;
    void NoteAction(uint32_t action);
    int32_t GetDirectionValue(uint32_t action, uint32_t direction,
                              std::array<int32_t, 8> DirectionOffsets::*field);

    std::map<int8_t, std::unique_ptr<FrameSetLookup>> m_lookups;
    uint32_t m_sequenceId = 0;
    std::string m_name;
    DirectionOffsets m_offsets;
    uint32_t m_declaredActionCount = 0;
    uint32_t m_highestAction = 0;
    std::map<uint32_t, SequenceAction> m_actions;
};
