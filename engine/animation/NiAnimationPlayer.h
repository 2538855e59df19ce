// The animation player: a character built from an animation set, its model file loaded, a
// controller manager put on the animated node and every sequence loaded from its KF file under its
// event code, then played by event code: each update carries out the transition from the playing
// sequence to the requested one (blend, morph, cross-fade, or a chain through intermediate
// sequences), and layered sequences start and stop beside it. Model and KF paths that are
// absolute, carry a drive or climb above the set's folder are refused (the set keeps them as
// stored). Callers register for activation, deactivation, text-key and end events; the player
// predicts when each comes from the running transition, the chain still queued and the layers,
// and hands them to its handler when the clock reaches them.
#pragma once

#include "engine/animation/NiAnimationSet.h"
#include "engine/animation/NiBoneLODController.h"
#include "engine/animation/NiControllerManager.h"
#include "engine/animation/NiControllerSequence.h"
#include "engine/animation/NiTextKeyExtraData.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

#include <cfloat>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <utility>
#include <vector>

class NiAVObject;
class NiCloningProcess;
class NiStream;

class NiAnimationPlayer : public NiRefObject
{
public:
    static constexpr uint32_t ANIM_CODE_NONE = 0xFFFFFFFE;
    // A registration for every loaded sequence.
    static constexpr uint32_t ANIM_CODE_ANY = 0xFFFFFFFF;
    // Steps of a chain are left this long before their "end" key.
    static constexpr float kChainEndLead = 0.0333f;

    enum TransitionKind : uint32_t
    {
        PLAYER_IDLE = 0,
        PLAYER_BLENDING = 1,
        PLAYER_MORPHING = 2,
        PLAYER_CROSSFADING = 3,
    };

    enum EventKind : uint32_t
    {
        PLAYER_EVENT_ACTIVATED = 0,
        PLAYER_EVENT_INACTIVATED = 1,
        PLAYER_EVENT_TEXT_KEY = 2,
        PLAYER_EVENT_SEQUENCE_END = 3,
    };

    // Owned by the caller; each call gets the clock and the time the event was due.
    class EventHandler
    {
    public:
        virtual ~EventHandler() = default;
        virtual void OnSequenceActivated(NiAnimationPlayer* player, uint32_t code, float now, float at) = 0;
        virtual void OnSequenceDeactivated(NiAnimationPlayer* player, uint32_t code, float now, float at) = 0;
        virtual void OnTextKey(NiAnimationPlayer* player, uint32_t code, const NiFixedString& key,
                               NiTextKeyNameMatcher* matcher, float now, float at) = 0;
        virtual void OnSequenceEnd(NiAnimationPlayer* player, uint32_t code, float now, float at) = 0;
    };

    // Shared with clones.
    class EventRegistration : public NiRefObject
    {
    public:
        EventRegistration(EventKind kind, uint32_t code, NiTextKeyNameMatcher* matcher)
            : m_eKind(kind), m_uiCode(code), m_spMatcher(matcher)
        {
        }
        EventKind m_eKind;
        uint32_t m_uiCode;
        // Text-key registrations only.
        NiTextKeyNameMatcherPtr m_spMatcher;
    };
    using EventRegistrationPtr = NiPointer<EventRegistration>;

    struct PendingEvent
    {
        float m_fTime;
        EventKind m_eKind;
        uint32_t m_uiCode;
        NiTextKeyNameMatcherPtr m_spMatcher;
        NiFixedString m_kMatchedKey;
        // Tells a record apart from one that took its place while a handler ran.
        uint64_t m_uiSerial;
    };

    struct ChainStepTiming
    {
        float m_fStart = -FLT_MAX;
        float m_fTransitionBegin = -FLT_MAX;
        float m_fTransitionEnd = -FLT_MAX;
        float m_fSourceStartFrame = -FLT_MAX;
        NiFixedString m_kSourceName;
        NiFixedString m_kDestName;
        const NiAnimationSet::Transition* m_pkTransition = nullptr;
        uint32_t m_uiSourceCode = ANIM_CODE_NONE;
        uint32_t m_uiDestCode = ANIM_CODE_NONE;
    };

    // Times are local times of the sequences ("frames") or seconds from the source's start.
    struct TransitionTiming
    {
        float m_fDestFrame = -FLT_MAX;
        float m_fTimeToEnd = -FLT_MAX;
        float m_fSourceFrame = -FLT_MAX;
        float m_fChainTotal = -FLT_MAX;
        const NiAnimationSet::KeyPair* m_pkKeyPair = nullptr;
        std::vector<ChainStepTiming> m_kChainSteps;
    };

    NiAnimationPlayer(NiAnimationSet* set, bool accumulate);
    ~NiAnimationPlayer() override;
    NiAnimationPlayer(const NiAnimationPlayer&) = delete;
    NiAnimationPlayer& operator=(const NiAnimationPlayer&) = delete;

    // Null when the set cannot be read or, with loadAll, the model cannot be loaded.
    static NiPointer<NiAnimationPlayer> Create(const char* kfmPath, bool accumulate, bool loadAll,
                                               NiStream* stream = nullptr);

    bool Initialize(NiStream& stream);
    bool LoadModel(bool load, NiStream* stream = nullptr);
    bool AttachModel(NiAVObject* sceneRoot);
    bool LoadSequence(uint32_t code, bool load, NiStream* stream = nullptr);
    // True when every sequence loaded; a KF file shared by neighbouring codes is read once.
    bool LoadAllSequences(NiStream* stream = nullptr);
    bool AddSequence(uint32_t code, NiControllerSequence* sequence);
    void UnloadSequence(uint32_t code);
    // Stops every sequence of the manager at once and forgets the request and what played.
    void Reset();
    // Advances the playing state to the time (seconds); see the class comment.
    void Update(float time);

    // A layered sequence beside the main track; the sync code may be ANIM_CODE_NONE.
    bool ActivateLayer(uint32_t code, int32_t priority, bool startOver, float weight, float easeIn,
                       uint32_t syncCode = ANIM_CODE_NONE);
    // Refused while the layer is still fading in or out.
    bool DeactivateLayer(uint32_t code, float easeOut);
    bool IsLayerActive(uint32_t code) const;
    // The set's answer; the player follows the new code everywhere in any case.
    uint32_t ChangeSequenceCode(uint32_t oldCode, uint32_t newCode);
    // A player over the same set driving a duplicated model, its sequences found by name in
    // the duplicate's manager; the playing state starts fresh.
    NiPointer<NiAnimationPlayer> Clone(NiCloningProcess* cloning = nullptr);

    // Events. A text-key registration needs a key; an equal registration of another kind is
    // replaced.
    bool RegisterEvent(EventKind kind, uint32_t code, const NiFixedString& key = NiFixedString());
    void UnregisterEvent(EventKind kind, uint32_t code, const NiFixedString& key = NiFixedString());
    void RemovePendingEvents(EventKind kind, uint32_t code, NiTextKeyNameMatcher* matcher);
    void RebuildPendingEvents();
    void DispatchEvents();
    // Immediate reports of starts and stops that happen at once.
    void NotifyActivated(uint32_t code);
    void NotifyDeactivated(uint32_t code);
    void NotifyAtOnce(EventKind kind, uint32_t code);
    EventHandler* GetEventHandler() const { return m_pkHandler; }
    void SetEventHandler(EventHandler* handler) { m_pkHandler = handler; }
    const std::list<PendingEvent>& GetPendingEvents() const { return m_kPendingEvents; }
    uint32_t GetRegistrationCount() const;

    // Predictions in seconds of the clock; -FLT_MAX when none can be made.
    float GetNextTextKeyTime(uint32_t code, const NiFixedString& key);
    float PredictEventTime(EventKind kind, uint32_t code, NiTextKeyNameMatcher* matcher);
    float PredictActivation(uint32_t code);
    float PredictDeactivation(uint32_t code);
    float PredictTextKey(uint32_t code, NiTextKeyNameMatcher* matcher);
    // False when the timing cannot be worked out (a sequence or transition missing).
    bool ComputeTransitionTiming(uint32_t sourceCode, uint32_t destCode,
                                 const NiAnimationSet::Transition* transition, float sourceStart,
                                 float sourceLeave, TransitionTiming& timing);
    // The pair whose source key comes first from the source time; leave is when it comes.
    const NiAnimationSet::KeyPair* ChooseKeyPair(uint32_t sourceCode,
                                                 const NiAnimationSet::Transition* transition,
                                                 float sourceTime, float& leave);

    NiControllerSequence* GetSequence(uint32_t code) const;
    uint32_t FindCodeBySequenceName(const char* name) const;
    uint32_t GetSequenceCount() const { return static_cast<uint32_t>(m_kSequencesByCode.size()); }

    NiAnimationSet* GetAnimationSet() const { return m_spSet; }
    NiAVObject* GetModel() const { return m_spModel; }
    NiControllerManager* GetControllerManager() const { return m_spSequenceManager; }
    NiBoneLODController* GetBoneLODController() const { return m_spLodController; }
    uint32_t GetRequestedCode() const { return m_uiRequestedCode; }
    void SetRequestedCode(uint32_t code) { m_uiRequestedCode = code; }
    uint32_t GetCurrentCode() const { return m_uiPlayingCode; }
    uint32_t GetNextCode() const { return m_uiIncomingCode; }
    TransitionKind GetTransitionKind() const { return m_eTransitionKind; }
    float GetTransitionBegin() const { return m_fTransitionBegin; }
    float GetTransitionFinish() const { return m_fTransitionFinish; }
    float GetClock() const { return m_fClock; }
    bool IsChainRunning() const { return m_bChainRunning; }

    // The first such controller of the object, else of its children in order; null when none.
    static NiControllerManager* FindControllerManager(NiAVObject* object);
    static NiBoneLODController* FindBoneLodController(NiAVObject* object);
    // A stored path the player opens: relative, without a drive, never above the set's folder.
    static bool IsPathInsideSet(const char* storedPath);

private:
    // Starts the transition to D (code W, or the chain's first step) along X at time T.
    void StartTransition(float time, uint32_t code, NiControllerSequence* destination,
                         const NiAnimationSet::Transition* transition);
    // The playing-state part of Update; stale events are rebuilt after it.
    void UpdatePlaying(float time);
    void RemoveRegistration(EventKind kind, uint32_t code, NiTextKeyNameMatcher* matcher);
    void ScheduleEvent(const EventRegistration& registration, uint32_t code);
    // False (and the code dropped) when a layered code's sequence has stopped.
    bool KeepLayer(uint32_t code);
    // When a layered code's fade that way ends, while that end is still ahead.
    float LayerFadeEnd(uint32_t code, SequenceState fading);
    float HoldEnd(uint32_t code, float destFrame, float hold) const;
    bool ComputeChainStepTiming(uint32_t sourceCode, uint32_t stepCode, float hold, float& frame,
                                float& total, ChainStepTiming& step);
    bool IsQueued(uint32_t code) const;

    NiAnimationSetPtr m_spSet;
    NiPointer<NiAVObject> m_spModel;
    NiControllerManagerPtr m_spSequenceManager;
    NiBoneLODControllerPtr m_spLodController;
    EventHandler* m_pkHandler = nullptr;
    uint32_t m_uiRequestedCode = ANIM_CODE_NONE;
    float m_fClock = -FLT_MAX;
    float m_fEventRecheckTime = FLT_MAX;
    bool m_bEventsStale = false;
    bool m_bBlendDelayed = false;
    TransitionKind m_eTransitionKind = PLAYER_IDLE;
    float m_fTransitionBegin = FLT_MAX;
    float m_fTransitionFinish = -FLT_MAX;
    float m_fSourceTimeAtStart = -FLT_MAX;
    NiFixedString m_kTargetKey;
    uint32_t m_uiPlayingCode = ANIM_CODE_NONE;
    NiControllerSequence* m_pkPlaying = nullptr;
    uint32_t m_uiIncomingCode = ANIM_CODE_NONE;
    NiControllerSequence* m_pkIncoming = nullptr;
    float m_fChainStepDue = -FLT_MAX;
    // Codes still to reach in a chain, the destination last, with the hold of each (-1: until
    // its "end" key).
    std::deque<std::pair<uint32_t, float>> m_kChainQueue;
    bool m_bChainRunning = false;
    std::vector<uint32_t> m_kLayered;
    bool m_bAccumulate;
    // The sequences belong to the manager.
    std::map<uint32_t, NiControllerSequence*> m_kSequencesByCode;
    // Removed registrations leave an empty slot that the next one takes.
    std::vector<EventRegistrationPtr> m_kRegistrations;
    // Sorted by time; equal times keep the order they were scheduled in.
    std::list<PendingEvent> m_kPendingEvents;
    // Events already handed over at the clock: a rebuild at that same clock predicts them again
    // (a key exactly on the frame, a transition ending on it), and they must not come twice.
    std::vector<PendingEvent> m_kHandedAtClock;
    float m_fEarliestSkipped = FLT_MAX;
    uint64_t m_uiNextSerial = 0;
};

NiSmartPointer(NiAnimationPlayer);
