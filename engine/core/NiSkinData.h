// The skeleton-independent half of a skinned mesh: the root-parent-to-skin transform and, per
// bone, its bind transform, bound and weighted vertices.
#pragma once

#include "engine/core/NiObject.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiTransform.h"

class NiSkinPartition;

class NiSkinData : public NiObject
{
    NiDeclareRTTI;

public:
    struct BoneVertData
    {
        uint16_t m_usVert = 0;
        float m_fWeight = 0.0f;
    };

    struct BoneData
    {
        NiTransform m_kSkinToBone;
        NiBound m_kBound;
        BoneVertData* m_pkBoneVertData = nullptr; // array new; null when the file has no weights
        uint16_t m_usVerts = 0;

        // Sorts the pairs by vertex and folds repeated vertices into one summed weight.
        void SortAndMergeBoneData();
    };

    NiSkinData();
    // Adopts the bone records (array new, with their weight arrays) and computes their bounds.
    NiSkinData(uint32_t bones, BoneData* boneData, const NiTransform& rootParentToSkin,
               const NiPoint3* vertices);
    ~NiSkinData() override;

    uint32_t GetBoneCount() const { return m_uiBones; }
    BoneData* GetBoneData() const { return m_pkBoneData; }
    const NiTransform& GetRootParentToSkin() const { return m_kRootParentToSkin; }
    void SetRootParentToSkin(const NiTransform& transform) { m_kRootParentToSkin = transform; }
    NiSkinPartition* GetSkinPartition() const;
    void SetSkinPartition(NiSkinPartition* partition);

    void ComputeBoneBounds(const NiPoint3* vertices);
    // One signed entry per old vertex index; negative entries drop the vertex.
    void RemapVertices(const int32_t* oldToNew);
    void SortAndMergeWeights();
    // The largest vertex index any weight names plus one; 0 without weights.
    uint32_t GetReferencedVertexCount() const;

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;

    // Newest file version that stores the partition with the skin data.
    static constexpr uint32_t kLastVersionWithDataPartition = 0x0A010064; // 10.1.0.100

private:
    void FreeBones();

    NiPointer<NiSkinPartition> m_spSkinPartition;
    NiTransform m_kRootParentToSkin;
    BoneData* m_pkBoneData = nullptr;
    uint32_t m_uiBones = 0;
};

NiSmartPointer(NiSkinData);
