// The animation player: a character built from an animation set, its model file loaded, a
// controller manager put on the animated node and every sequence loaded from its KF file under its
// event code, then played by event code: each update carries out the transition from the playing
// sequence to the requested one (blend, morph, cross-fade, or a chain through intermediate
// sequences), and layered sequences start and stop beside it. Model and KF paths that are
// absolute, carry a drive or climb above the set's folder are refused (the set keeps them as
// stored). The timed events (registrations, handler, predictions) are not part of this class yet.
#pragma once

#include "engine/animation/NiAnimationSet.h"
#include "engine/animation/NiBoneLODController.h"
#include "engine/animation/NiControllerManager.h"
#include "engine/animation/NiControllerSequence.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

#include <cfloat>
#include <cstdint>
#include <deque>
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
    // Steps of a chain are left this long before their "end" key.
    static constexpr float kChainEndLead = 0.0333f;

    enum TransitionKind : uint32_t
    {
        PLAYER_IDLE = 0,
        PLAYER_BLENDING = 1,
        PLAYER_MORPHING = 2,
        PLAYER_CROSSFADING = 3,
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
    // A player over the same set on a clone of the model, its sequences found by name in the
    // clone's manager; the playing state starts fresh.
    NiPointer<NiAnimationPlayer> Clone(NiCloningProcess* cloning = nullptr);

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

    NiAnimationSetPtr m_spSet;
    NiPointer<NiAVObject> m_spModel;
    NiControllerManagerPtr m_spSequenceManager;
    NiBoneLODControllerPtr m_spLodController;
    uint32_t m_uiRequestedCode = ANIM_CODE_NONE;
    float m_fClock = -FLT_MAX;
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
};

NiSmartPointer(NiAnimationPlayer);
