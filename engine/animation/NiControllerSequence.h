// One named animation of a character: blocks that name animated channels with their source
// interpolators, the play state with fades and transitions, text keys and "morph:" matching,
// and the binding of the blocks to the controllers of a managed scene.
#pragma once

#include "engine/animation/NiInterpolator.h"
#include "engine/core/NiFixedString.h"
#include "engine/core/NiObject.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NiAVObject;
class NiBlendInterpolator;
class NiControllerManager;
class NiControllerSequence;
class NiDefaultAVObjectPalette;
class NiInterpController;
class NiStringPalette;
class NiTextKeyExtraData;
class NiTextKeyNameMatcher;
NiSmartPointer(NiInterpController);
NiSmartPointer(NiStringPalette);
NiSmartPointer(NiTextKeyExtraData);

enum SequenceState : uint32_t
{
    SEQ_STOPPED = 0,
    SEQ_RUNNING = 1,
    SEQ_FADING_IN = 2,
    SEQ_FADING_OUT = 3,
    SEQ_TRANSITION_OUT = 4,
    SEQ_TRANSITION_IN = 5,
    SEQ_MORPH_PENDING = 6,
};

class NiSequenceStateListener
{
public:
    virtual ~NiSequenceStateListener() = default;
    virtual void OnStateChange(NiControllerSequence* sequence, SequenceState newState) = 0;
};

class NiControllerSequence : public NiObject
{
    NiDeclareRTTI;

public:
    static constexpr uint8_t kInvalidSlot = 255;
    static constexpr uint32_t LOOP = 0;
    static constexpr uint32_t CLAMP = 2;
    static constexpr uint32_t kNewLayoutVersion = 0x0A010068;   // 10.1.0.104
    static constexpr uint32_t kPaletteVersion = 0x0A010071;     // 10.1.0.113
    static constexpr uint32_t kStringTableVersion = 0x14010001; // 20.1.0.1

    struct SequenceBlock
    {
        NiInterpolatorPtr m_spSource;
        NiInterpControllerPtr m_spController;
        NiBlendInterpolator* m_pkBlend = nullptr;
        uint8_t m_ucBlendSlot = kInvalidSlot;
    };

    struct BlockTag
    {
        NiFixedString m_kObjectName;
        NiFixedString m_kPropertyClass;
        NiFixedString m_kControllerClass;
        NiFixedString m_kControllerName;
        NiFixedString m_kInterpolatorName;
    };

    NiControllerSequence();
    NiControllerSequence(const NiFixedString& name, uint32_t blockCount);
    ~NiControllerSequence() override;

    // Blocks.
    int32_t AddBlock(NiInterpolator* source, const BlockTag& tag);
    bool GrowBlocks();
    void ResizeBlocks(uint32_t count);
    // "object" or "object\nPROP\nclass"; empty for a free slot.
    std::string GetBlockIdText(uint32_t index) const;
    bool ImportController(NiInterpController* controller, const char* idText);
    uint32_t GetBlockCount() const { return m_uiBlockCount; }
    const SequenceBlock& GetBlock(uint32_t index) const { return m_pkBlocks[index]; }
    const BlockTag& GetBlockTag(uint32_t index) const { return m_pkBlockTags[index]; }
    void SetBlockGrowBy(uint32_t growBy) { m_uiBlockGrowBy = growBy; }
    // Releases a block's controller and blend (the source stays).
    void UnbindBlock(uint32_t index);
    // Empties every block and tag.
    void ClearBlocks();
    // Sets a block's binding (pose sequences copy the destination's).
    void SetBlockBinding(uint32_t index, NiInterpController* controller, NiBlendInterpolator* blend);

    // Playback.
    bool BeginPlayback(NiControllerSequence* syncSource, int8_t priority, bool startOver, float weight,
                       float fadeTime, bool asTransitionTarget);
    bool EndPlayback(float fadeTime, bool asTransitionSource);
    void Advance(float time, bool pushToBlends);
    float ToLocalTime(float time, bool remember);
    void PushToBlends(float weight, float fade, float localTime);
    void JoinBlends(int8_t priority);
    void LeaveBlends();
    // Starts without the checks of BeginPlayback: the manager's transitions use it.
    void StartDirect(int8_t priority, float weight, float fadeTime, SequenceState fadeState,
                     bool resetOffset);
    void SetStateQuietly(SequenceState state) { m_eSeqState = state; }

    // Synchronisation and text keys.
    static float MatchMorphTime(NiControllerSequence* known, NiControllerSequence* target, float time);
    static bool SyncChainContains(NiControllerSequence* start, NiControllerSequence* sequence);
    static bool HasMatchingMorphKeys(NiControllerSequence* a, NiControllerSequence* b);
    static bool CanFollow(NiControllerSequence* sequence, NiControllerSequence* candidate);
    float FindTextKeyTime(NiTextKeyNameMatcher* matcher) const;
    float FindTextKeyTime(const NiFixedString& name) const;
    float TextKeyTimeUnscaled(const NiFixedString& name) const;
    float TimeOfTextKey(NiTextKeyNameMatcher* matcher, float time);
    float TimeOfTextKey(const NiFixedString& name, float time);

    // Manager binding.
    bool BindToManager(NiAVObject* sceneRoot);
    // True when it created the multi-target controller.
    bool BindTransformTargets(NiAVObject* sceneRoot, NiDefaultAVObjectPalette* lookup);
    void SortBlocksByBlend();

    // Listeners are not owned.
    void AddStateListener(NiSequenceStateListener* listener);
    void RemoveStateListener(NiSequenceStateListener* listener);

    // Accessors.
    const NiFixedString& GetName() const { return m_kSequenceName; }
    void SetName(const NiFixedString& name) { m_kSequenceName = name; }
    float GetWeight() const { return m_fWeight; }
    void SetWeight(float weight) { m_fWeight = weight < 0.0f ? 0.0f : weight; }
    uint32_t GetCycleType() const { return m_uiCycleType; }
    bool ChangeCycleType(uint32_t type);
    float GetFrequency() const { return m_fFrequency; }
    void SetFrequency(float frequency) { m_fFrequency = frequency; }
    float GetBeginKeyTime() const { return m_fLoKeyTime; }
    float GetEndKeyTime() const { return m_fHiKeyTime; }
    void SetKeyRange(float lo, float hi)
    {
        m_fLoKeyTime = lo;
        m_fHiKeyTime = hi;
    }
    NiTextKeyExtraData* GetTextKeys() const;
    void SetTextKeys(NiTextKeyExtraData* keys);
    NiControllerManager* GetManager() const { return m_pkManager; }
    void SetManager(NiControllerManager* manager) { m_pkManager = manager; }
    SequenceState GetState() const { return m_eSeqState; }
    float GetLastTime() const { return m_fLastTime; }
    float GetLastLocalTime() const { return m_fLastLocalTime; }
    float GetTimeOffset() const { return m_fTimeOffset; }
    float GetFadeEnd() const { return m_fFadeEnd; }
    void SetTimeOffset(float offset) { m_fTimeOffset = offset; }
    float GetHoldTime() const { return m_fHoldTime; }
    void SetHoldTime(float time) { m_fHoldTime = time; }
    NiControllerSequence* GetSyncSource() const { return m_pkSyncSource; }
    const NiFixedString& GetAccumNodeName() const { return m_kAccumNodeName; }
    void SetAccumNodeName(const NiFixedString& name) { m_kAccumNodeName = name; }
    NiAVObject* GetAccumNode() const { return m_pkAccumNode; }
    uint32_t GetAuxWord() const { return m_uiAuxWord; }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void ProcessClone(NiCloningProcess& cloning) override;
    void PostLinkObject(NiStream& stream) override;

private:
    void NotifyListeners();
    void ConvertOldFormat();
    void ConvertPaletteNames();
    void MakeArrays(uint32_t count);

    NiFixedString m_kSequenceName;
    uint32_t m_uiBlockCount = 0;
    uint32_t m_uiBlockGrowBy = 12;
    std::unique_ptr<SequenceBlock[]> m_pkBlocks;
    std::unique_ptr<BlockTag[]> m_pkBlockTags;
    float m_fWeight = 1.0f;
    NiTextKeyExtraDataPtr m_spTextKeyData;
    uint32_t m_uiCycleType = LOOP;
    float m_fFrequency = 1.0f;
    float m_fLoKeyTime = FLT_MAX;
    float m_fHiKeyTime = -FLT_MAX;
    float m_fLastTime = -FLT_MAX;
    float m_fLastWeightedTime = -FLT_MAX;
    float m_fLastLocalTime = -FLT_MAX;
    NiControllerManager* m_pkManager = nullptr;
    SequenceState m_eSeqState = SEQ_STOPPED;
    std::vector<NiSequenceStateListener*> m_kStateListeners;
    float m_fTimeOffset = -FLT_MAX;
    float m_fFadeStart = -FLT_MAX;
    float m_fFadeEnd = -FLT_MAX;
    float m_fHoldTime = -FLT_MAX;
    NiControllerSequence* m_pkSyncSource = nullptr;
    NiStringPalettePtr m_spNamePalette;
    NiFixedString m_kAccumNodeName;
    NiAVObject* m_pkAccumNode = nullptr;
    uint32_t m_uiAuxWord = 0;

    // Loading only: the tag names as palette offsets (five per block) and the file version.
    std::unique_ptr<uint32_t[]> m_puiPaletteOffsets;
    uint32_t m_uiLoadedVersion = 0;
};
NiSmartPointer(NiControllerSequence);
