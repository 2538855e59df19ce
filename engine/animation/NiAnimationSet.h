// The animation set of one character as an animation-set (KFM) file describes it: the model file
// and its animated root, the sequences known by event code with the KF file and index of each,
// the transitions between them and named groups of layered sequences. Reads the text and binary
// bodies of every version and writes the current binary form.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiTPointerMap.h"

#include <cstdint>
#include <vector>

class NiBinaryStream;

class NiAnimationSet : public NiRefObject
{
public:
    enum TransitionType : uint32_t
    {
        TRANSITION_BLEND = 0,
        TRANSITION_MORPH = 1,
        TRANSITION_CROSSFADE = 2,
        TRANSITION_CHAIN = 3,
        TRANSITION_DEFAULT_MORPH = 4,
        TRANSITION_DEFAULT_CROSSFADE = 5,
        TRANSITION_NOT_DEFAULT = 6,
    };

    enum KFM_RC : uint32_t
    {
        KFM_OK = 0,
        KFM_SEQUENCE_NOT_FOUND = 2,
        KFM_TRANSITION_NOT_FOUND = 3,
        KFM_WRONG_TRANSITION_TYPE = 4,
        KFM_KEY_PAIR_NOT_FOUND = 5,
        KFM_NULL_KEY_PAIR = 6,
        KFM_STEP_NOT_IN_CHAIN = 8,
        KFM_CHAIN_TOO_LONG = 10,
        KFM_LAYER_GROUP_NOT_FOUND = 11,
        KFM_CANNOT_OPEN_FILE = 13,
        KFM_BAD_FILE_FORMAT = 14,
        KFM_BAD_FILE_VERSION = 15,
        KFM_ENDIAN_MISMATCH = 16,
    };

    static constexpr uint32_t kNoEventCode = 0xFFFFFFFE;
    static constexpr float kDurationUntilEnd = -1.0f;
    // Chains expand to at most this many entries.
    static constexpr uint32_t kMaxChainExpansion = 1000;
    static constexpr uint32_t kMaxUnusedCode = 59999;
    static constexpr uint32_t kCurrentVersion = 0x02020000; // 2.2.0.0

    struct KeyPair
    {
        NiFixedString m_kSourceKey; // null: leave the source now
        NiFixedString m_kDestKey;
    };

    struct ChainStep
    {
        uint32_t m_uiEventCode = 0;
        float m_fDuration = kDurationUntilEnd;
    };

    struct Transition
    {
        uint32_t m_eType = TRANSITION_BLEND;
        float m_fDuration = 0.0f;
        std::vector<KeyPair> m_kKeyPairs;
        std::vector<ChainStep> m_kChain;
        uint32_t m_eDefaultTag = TRANSITION_NOT_DEFAULT;

        // The type as files store it: the shared default's tag, else the type field.
        uint32_t GetEffectiveType() const
        {
            return m_eDefaultTag != TRANSITION_NOT_DEFAULT ? m_eDefaultTag : m_eType;
        }
    };

    struct Sequence
    {
        Sequence() : m_kTransitions(37) {}
        uint32_t m_uiEventCode = 0;
        NiFixedString m_kFilename;
        int32_t m_iIndex = 0;
        // Entries may point at a shared default, which the map does not own.
        NiTPointerMap<uint32_t, Transition*> m_kTransitions;
    };

    struct Layer
    {
        uint32_t m_uiEventCode = 0;
        int32_t m_iPriority = 0;
        float m_fWeight = 1.0f;
        float m_fEaseInTime = 0.0f;
        float m_fEaseOutTime = 0.0f;
        uint32_t m_uiSynchronizeEventCode = kNoEventCode;
    };

    struct LayerGroup
    {
        uint32_t m_uiGroupID = 0;
        NiFixedString m_kName;
        std::vector<Layer> m_kLayers;
    };

    explicit NiAnimationSet(const char* baseDirectory = nullptr);
    ~NiAnimationSet() override;
    NiAnimationSet(const NiAnimationSet&) = delete;
    NiAnimationSet& operator=(const NiAnimationSet&) = delete;

    // Reads a file through the engine's file-create hook; its folder becomes the base directory.
    uint32_t ReadFile(const char* path);
    // Reads a whole file's bytes from a stream (the base directory stays).
    uint32_t ReadFile(NiBinaryStream& stream);
    // Binary only: a text request answers KFM_BAD_FILE_FORMAT before anything is created.
    uint32_t WriteFile(const char* path, bool binary = true, uint8_t endianness = 1);
    // Writes the binary form to a stream; paths are written as they are held.
    uint32_t WriteFile(NiBinaryStream& stream, uint8_t endianness = 1);

    const NiFixedString& GetBaseDirectory() const { return m_kBaseDirectory; }
    void SetBaseDirectory(const NiFixedString& directory) { m_kBaseDirectory = directory; }
    const NiFixedString& GetModelPath() const { return m_kModelPath; }
    void SetModelPath(const NiFixedString& path) { m_kModelPath = path; }
    const NiFixedString& GetModelRoot() const { return m_kModelRoot; }
    void SetModelRoot(const NiFixedString& root) { m_kModelRoot = root; }
    const NiFixedString& GetFullModelPath();
    NiFixedString GetFullSequencePath(uint32_t eventCode) const;

    uint32_t AddSequence(uint32_t eventCode, const NiFixedString& filename, int32_t index);
    uint32_t UpdateSequence(uint32_t eventCode, const NiFixedString& filename, int32_t index);
    uint32_t RemoveSequence(uint32_t eventCode);
    uint32_t ChangeSequenceCode(uint32_t oldCode, uint32_t newCode);
    const Sequence* GetSequence(uint32_t eventCode) const;
    uint32_t GetSequenceCount() const { return m_kSequences.GetCount(); }
    // Codes in map order; the array is NiMalloc'd (null and 0 for an empty set).
    void GetSequenceCodes(uint32_t*& codes, uint32_t& count) const;
    std::vector<uint32_t> GetSequenceCodes() const;
    uint32_t FindUnusedSequenceCode() const;

    uint32_t SetTransition(uint32_t type, uint32_t source, uint32_t destination, float duration);
    uint32_t SetTransitionType(uint32_t source, uint32_t destination, uint32_t type, float duration);
    uint32_t RemoveTransition(uint32_t source, uint32_t destination);
    Transition* GetTransition(uint32_t source, uint32_t destination) const;
    uint32_t HasTransition(uint32_t source, uint32_t destination, bool& exists) const;
    Transition* GetSharedDefault(uint32_t tag) const;

    uint32_t AddKeyPair(uint32_t source, uint32_t destination, const NiFixedString& sourceKey,
                        const NiFixedString& destKey);
    uint32_t RemoveKeyPair(uint32_t source, uint32_t destination, const NiFixedString& sourceKey,
                           const NiFixedString& destKey);
    uint32_t ClearKeyPairs(uint32_t source, uint32_t destination);
    uint32_t AddChainStep(uint32_t source, uint32_t destination, uint32_t stepCode);
    uint32_t RemoveChainStep(uint32_t source, uint32_t destination, uint32_t stepCode);
    uint32_t ClearChain(uint32_t source, uint32_t destination);

    uint32_t AddLayerGroup(uint32_t groupID, const NiFixedString& name);
    uint32_t AddLayer(uint32_t groupID, uint32_t eventCode, int32_t priority);
    uint32_t RemoveLayer(uint32_t groupID, uint32_t eventCode);
    uint32_t ClearLayers(uint32_t groupID);
    uint32_t RemoveLayerGroup(uint32_t groupID);
    uint32_t ChangeLayerGroupId(uint32_t oldID, uint32_t newID);
    const LayerGroup* GetLayerGroup(uint32_t groupID) const;
    void GetLayerGroupIds(uint32_t*& ids, uint32_t& count) const;
    std::vector<uint32_t> GetLayerGroupIds() const;
    uint32_t FindUnusedLayerGroupId() const;

    // The chain S, steps..., D with nested chains expanded (stops past kMaxChainExpansion).
    void ExpandChain(uint32_t source, uint32_t destination, std::vector<uint32_t>& codes) const;
    // Steps left at -1 that a single "end"-keyed blend follows take 0.
    void ResolveChainDurations();

private:
    Sequence* FindSequence(uint32_t eventCode) const;
    LayerGroup* FindLayerGroup(uint32_t groupID) const;
    bool IsSharedDefault(const Transition* transition) const;
    void DestroyTransition(Transition* transition) const;
    void DestroySequence(Sequence* sequence) const;
    void RemoveAllSequences();
    void RemoveAllLayerGroups();
    uint32_t FindTransition(uint32_t source, uint32_t destination, Sequence*& sequence,
                            Transition*& transition) const;
    void MakePathsRelative(const char* directory);

    uint32_t ReadBody(NiBinaryStream& stream, const char* path);
    uint32_t ReadTextBody(NiBinaryStream& stream);
    uint32_t ReadBinaryBody(NiBinaryStream& stream, uint32_t version);
    bool WriteBinaryBody(NiBinaryStream& stream) const;

    NiFixedString m_kBaseDirectory;
    NiFixedString m_kFullModelPath;
    NiFixedString m_kModelPath;
    NiFixedString m_kModelRoot;
    NiTPointerMap<uint32_t, Sequence*> m_kSequences;
    NiTPointerMap<uint32_t, LayerGroup*> m_kLayerGroups;
    Transition* m_pkDefaultMorph;
    Transition* m_pkDefaultCrossfade;
};

NiSmartPointer(NiAnimationSet);
