// The animation player's loading side: a character built from an animation set, its model file
// loaded, a controller manager put on the animated node and every sequence loaded from its KF
// file under its event code. Model and KF paths that are absolute, carry a drive or climb above
// the set's folder are refused (the set keeps them as stored). Playing by event code (the
// transitions, chains, layers and the event machinery) is not part of this class yet.
#pragma once

#include "engine/animation/NiAnimationSet.h"
#include "engine/animation/NiBoneLODController.h"
#include "engine/animation/NiControllerManager.h"
#include "engine/animation/NiControllerSequence.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>
#include <map>

class NiAVObject;
class NiStream;

class NiAnimationPlayer : public NiRefObject
{
public:
    static constexpr uint32_t ANIM_CODE_NONE = 0xFFFFFFFE;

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
    // Stops every sequence of the manager at once and forgets the request.
    void Reset();

    NiControllerSequence* GetSequence(uint32_t code) const;
    uint32_t FindCodeBySequenceName(const char* name) const;
    uint32_t GetSequenceCount() const { return static_cast<uint32_t>(m_kSequencesByCode.size()); }

    NiAnimationSet* GetAnimationSet() const { return m_spSet; }
    NiAVObject* GetModel() const { return m_spModel; }
    NiControllerManager* GetControllerManager() const { return m_spSequenceManager; }
    NiBoneLODController* GetBoneLODController() const { return m_spLodController; }
    uint32_t GetRequestedCode() const { return m_uiRequestedCode; }
    void SetRequestedCode(uint32_t code) { m_uiRequestedCode = code; }

    // The first such controller of the object, else of its children in order; null when none.
    static NiControllerManager* FindControllerManager(NiAVObject* object);
    static NiBoneLODController* FindBoneLodController(NiAVObject* object);
    // A stored path the player opens: relative, without a drive, never above the set's folder.
    static bool IsPathInsideSet(const char* storedPath);

private:
    NiAnimationSetPtr m_spSet;
    NiPointer<NiAVObject> m_spModel;
    NiControllerManagerPtr m_spSequenceManager;
    NiBoneLODControllerPtr m_spLodController;
    uint32_t m_uiRequestedCode = ANIM_CODE_NONE;
    bool m_bAccumulate;
    // The sequences belong to the manager.
    std::map<uint32_t, NiControllerSequence*> m_kSequencesByCode;
};

NiSmartPointer(NiAnimationPlayer);
