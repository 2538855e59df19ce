// Binds a skinned geometry to the scene objects that act as its bones: shared skin data, an
// optional partition for hardware skinning, the root parent and one object per bone.
#pragma once

#include "engine/core/NiObject.h"

class NiAVObject;
class NiBound;
class NiPoint3;
class NiSkinData;
class NiSkinPartition;

class NiSkinInstance : public NiObject
{
    NiDeclareRTTI;

public:
    NiSkinInstance();
    // Bones are raw pointers; the array is sized by the skin data's bone count.
    NiSkinInstance(NiSkinData* skinData, NiAVObject* rootParent, NiAVObject** bones);
    ~NiSkinInstance() override;

    NiSkinData* GetSkinData() const;
    void SetSkinData(NiSkinData* skinData);
    NiSkinPartition* GetSkinPartition() const;
    void SetSkinPartition(NiSkinPartition* partition);
    NiAVObject* GetRootParent() const { return m_pkRootParent; }
    void SetRootParent(NiAVObject* rootParent) { m_pkRootParent = rootParent; }
    NiAVObject** GetBones() const { return m_ppkBones; }
    uint32_t GetBoneCount() const;
    void SetBone(uint32_t index, NiAVObject* bone);
    // The skin's half of a geometry's vertex-data question: blend weights with a partition,
    // blend indices when the first partition has more than four bones.
    bool QueryFeature(uint32_t kind) const;

    // Blends the input by the bones' current world transforms into the outputs, which lie
    // `stride` bytes apart. Normals, binormals and tangents follow the rules of the null
    // arguments: see the definition.
    static void DeformVertices(NiPoint3* dstVerts, const NiPoint3* srcNBT, NiSkinInstance* skin,
                               const NiPoint3* srcVerts, unsigned int vertices, NiPoint3* dstNormals,
                               NiPoint3* dstBinormals, NiPoint3* dstTangents, unsigned int stride);
    // The skinned mesh's bound in its model space, from the bones' world bounds.
    void UpdateModelBound(NiBound& bound);

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void PostLinkObject(NiStream& stream) override;

private:
    // The slot of the root parent's link among the bones' (numbered from 0).
    static constexpr uint32_t kRootParentSlot = 0xFFFFFFFF;

    void AllocateBones(uint32_t count);

    NiPointer<NiSkinData> m_spSkinData;
    NiPointer<NiSkinPartition> m_spSkinPartition;
    NiAVObject* m_pkRootParent = nullptr;
    NiAVObject** m_ppkBones = nullptr;
    uint32_t m_uiFileBones = 0;
    // Kept for the renderer's skinning code.
    int32_t m_iRendererBoneMatrixSlot = -1;
    uint32_t m_auiRendererWords[5] = {};
};

NiSmartPointer(NiSkinInstance);
