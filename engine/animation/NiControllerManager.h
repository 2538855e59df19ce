// The time controller on a character's root that owns its sequences: attaches and binds them,
// advances them every frame and sets up fades, blends, morphs and pose blends between them.
#pragma once

#include "engine/animation/NiControllerSequence.h"
#include "engine/core/NiTimeController.h"

#include <map>
#include <string>
#include <vector>

class NiDefaultAVObjectPalette;
class NiQuatTransform;
NiSmartPointer(NiDefaultAVObjectPalette);

class NiControllerManager : public NiTimeController
{
    NiDeclareRTTI;

public:
    static constexpr const char* kTempBlendSequenceName = "__TempBlendSequence__";

    NiControllerManager();
    NiControllerManager(NiAVObject* sceneRoot, bool accumulate);
    ~NiControllerManager() override;

    // Sequence list.
    bool AttachSequence(NiControllerSequence* sequence, const char* name = nullptr, bool bind = true);
    NiControllerSequence* LoadSequenceFromFile(const char* path, uint32_t index, const char* name = nullptr);
    NiControllerSequence* TakeSequenceFromStream(NiStream& stream, uint32_t index,
                                                 const char* name = nullptr);
    bool LoadAllSequencesFromFile(const char* path);
    bool TakeAllSequencesFromStream(NiStream& stream);
    NiControllerSequencePtr DetachSequence(const char* name);
    NiControllerSequencePtr DetachSequence(NiControllerSequence* sequence);
    void DetachAllSequences();
    void UnbindSequence(NiControllerSequence* sequence);
    NiControllerSequence* GetSequenceByName(const char* name) const;
    uint32_t GetSequenceCount() const { return static_cast<uint32_t>(m_kSequences.size()); }
    NiControllerSequence* GetSequenceAt(uint32_t index) const
    {
        return index < m_kSequences.size() ? static_cast<NiControllerSequence*>(m_kSequences[index])
                                           : nullptr;
    }
    uint32_t GetPoseSequenceCount() const { return static_cast<uint32_t>(m_kPoseSequences.size()); }
    NiControllerSequence* GetPoseSequenceAt(uint32_t index) const
    {
        return index < m_kPoseSequences.size() ? static_cast<NiControllerSequence*>(m_kPoseSequences[index])
                                               : nullptr;
    }

    bool StartSequence(NiControllerSequence* sequence, int8_t priority = 0, bool startOver = false,
                       float weight = 1.0f, float fadeTime = 0.0f,
                       NiControllerSequence* syncSource = nullptr);
    bool StopSequence(NiControllerSequence* sequence, float fadeTime = 0.0f);

    bool FadeBetween(NiControllerSequence* source, NiControllerSequence* destination, float duration,
                     int8_t priority = 0, bool startOver = false, float destinationWeight = 1.0f,
                     NiControllerSequence* syncSource = nullptr);
    bool FadeBetween(const char* source, const char* destination, float duration, int8_t priority = 0,
                     bool startOver = false, float destinationWeight = 1.0f,
                     const char* syncSource = nullptr);
    bool BlendInto(NiControllerSequence* source, NiControllerSequence* destination, float duration,
                   float destinationFrame, int8_t priority = 0, float sourceWeight = 1.0f,
                   float destinationWeight = 1.0f, NiControllerSequence* syncSource = nullptr);
    bool BlendIntoAtTextKey(NiControllerSequence* source, NiControllerSequence* destination, float duration,
                            const char* destinationKeyName, int8_t priority = 0, float sourceWeight = 1.0f,
                            float destinationWeight = 1.0f, NiControllerSequence* syncSource = nullptr);
    bool MorphInto(NiControllerSequence* source, NiControllerSequence* destination, float duration,
                   int8_t priority = 0, float sourceWeight = 1.0f, float destinationWeight = 1.0f);
    bool PoseBlendInto(NiControllerSequence* destination, float duration, float destinationFrame,
                       int8_t priority = 0, NiControllerSequence* poseSubset = nullptr);
    bool PoseBlendIntoAtTextKey(NiControllerSequence* destination, float duration, const char* keyName,
                                int8_t priority = 0, NiControllerSequence* poseSubset = nullptr);
    bool EndTransitionPair(NiControllerSequence* first, NiControllerSequence* second, float fadeTime);
    bool PlayPair(NiControllerSequence* first, NiControllerSequence* second, int8_t priority,
                  float firstWeight, float fadeTime);
    bool SetPairWeight(NiControllerSequence* first, NiControllerSequence* second, float weight);
    bool StopPair(NiControllerSequence* first, NiControllerSequence* second, float fadeTime);

    // Accumulation.
    NiAVObject* GetAccumNode() const;
    void ResetAccumulation();
    void WriteAccumulatedTransform(const NiQuatTransform& transform);
    bool ReadAccumulatedTransform(NiQuatTransform& transform) const;

    bool GetCumulativeAnimations() const { return m_bAccumulate; }
    NiDefaultAVObjectPalette* GetObjectPalette() const;
    NiAVObject* GetSceneRoot() const;

    void Start(float) override {}
    void Stop() override {}
    void Update(float time) override;
    void SetTarget(NiObjectNET*) override {}
    bool IsTargetValid(NiObjectNET* target) const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void ProcessClone(NiCloningProcess& cloning) override;
    void PostLinkObject(NiStream& stream) override;

    static constexpr uint32_t kLookupVersion = 0x0A010068; // 10.1.0.104

private:
    NiControllerSequence* ObtainPoseSequence(NiControllerSequence* destination, NiControllerSequence* subset);
    void FillPoseSequence(NiControllerSequence* destination, NiControllerSequence* pose,
                          NiControllerSequence* subset);
    void RemoveFromMap(uint32_t slot);

    std::vector<NiControllerSequencePtr> m_kSequences;
    // Keys are copies, so a renamed or released sequence cannot leave them dangling.
    std::map<std::string, uint32_t> m_kSequenceIndices;
    bool m_bAccumulate = false;
    std::vector<NiControllerSequencePtr> m_kPoseSequences;
    NiDefaultAVObjectPalettePtr m_spNodeLookup;
    // Loading only: number of sequence links queued.
    uint32_t m_uiLoadedSequenceCount = 0;
};
NiSmartPointer(NiControllerManager);
