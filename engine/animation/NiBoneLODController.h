// Levels of skeletal detail for a skinned character: per level, the bones that stop updating at
// coarser levels and the skins shown with skin instances that use only the bones still active.
// Choosing a level flips the bones' selective-update flags and swaps the visible skins.
#pragma once

#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiTimeController.h"

#include <cstdint>
#include <memory>
#include <vector>

class NiGeometry;
class NiNode;

class NiBoneLODController : public NiTimeController
{
    NiDeclareRTTI;

public:
    struct SkinPair
    {
        NiGeometry* m_pkGeometry = nullptr;
        NiSkinInstancePtr m_spSkinInstance;
    };
    // Null entries are levels with no list.
    using BoneList = std::vector<NiNode*>;
    using SkinList = std::vector<SkinPair>;

    static constexpr uint16_t kAppCulled = 0x0001;
    static constexpr uint16_t kSelectiveUpdate = 0x0002;

    NiBoneLODController() = default;
    ~NiBoneLODController() override;

    int32_t GetBoneLOD() const { return m_iLOD; }
    uint32_t GetNumberOfBoneLODs() const { return m_uiNumLODs; }
    // False, changing nothing, for the current level, a level out of range or no levels.
    bool ApplyBoneLOD(int32_t lod);

    // Levels: bone list i holds the bones whose coarsest active level is i.
    void SetNumberOfBoneLODs(uint32_t count);
    void AddBone(uint32_t lod, NiNode* bone);
    void AddSkin(uint32_t lod, NiGeometry* geometry, NiSkinInstance* skin);
    void AddSkinGeometry(NiGeometry* geometry);
    const BoneList* GetBoneList(uint32_t lod) const;
    const SkinList* GetSkinList(uint32_t lod) const;
    uint32_t GetBoneListCount() const { return static_cast<uint32_t>(m_kLODBones.size()); }
    uint32_t GetSkinListCount() const { return static_cast<uint32_t>(m_kLODSkins.size()); }
    const std::vector<NiGeometry*>& GetSkinGeometries() const { return m_kSkinGeometries; }

    void RemoveSkinGeometry(NiGeometry* geometry);
    void ReplaceSkinGeometry(NiGeometry* oldGeometry, NiGeometry* newGeometry);
    void CollectSkinsAndInstances(std::vector<NiGeometry*>& geometries,
                                  std::vector<NiSkinInstance*>& instances) const;
    void ClearLODData();

    // Makes controllers from the art pipeline's marker strings below `scene` ("NiBoneLOD#BoneRoot#",
    // "NiBoneLOD#Bone#<level>", "NiBoneLOD#Skin#<first>#<last>#") and applies level 0; faults go to
    // the engine's message hook with the caption "Bone LOD Creation Error" and leave no
    // controller on that root.
    static bool BuildFromScene(NiNode* scene);

    void Update(float) override {}
    bool IsTargetValid(NiObjectNET* target) const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;
    void PostLinkObject(NiStream& stream) override;

private:
    // Lets go of a loaded bone or geometry link that nothing of its file keeps (by its number).
    static void ClearLoadedLink(NiObject* linking, NiObject* target, uint32_t slot);
    // Re-applies the stored level, as loading and cloning do.
    void ReapplyStoredLOD();

    int32_t m_iLOD = -1;
    uint32_t m_uiNumLODs = 0;
    std::vector<std::unique_ptr<BoneList>> m_kLODBones;
    std::vector<std::unique_ptr<SkinList>> m_kLODSkins;
    std::vector<NiGeometry*> m_kSkinGeometries;
    // Link counts read from a file, consumed by LinkObject in the same order.
    std::vector<uint32_t> m_kLoadedBoneCounts;
    std::vector<uint32_t> m_kLoadedSkinCounts;
    uint32_t m_uiLoadedGeometryCount = 0;
};
NiSmartPointer(NiBoneLODController);
