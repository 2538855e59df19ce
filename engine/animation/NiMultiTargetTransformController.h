// One controller on a character's root that blends and writes the transforms of many nodes,
// one transform blend per node, in place of a transform controller on every bone.
#pragma once

#include "engine/animation/NiInterpController.h"

#include <memory>

class NiAVObject;
class NiBlendTransformInterpolator;

class NiMultiTargetTransformController : public NiInterpController
{
    NiDeclareRTTI;

public:
    static constexpr uint16_t kInvalidIndex = 0xFFFF;
    // Node flag: the node's transform is driven by a multi-target controller.
    static constexpr uint16_t kTargetNodeFlag = 0x0080;

    NiMultiTargetTransformController();
    explicit NiMultiTargetTransformController(uint16_t count);
    ~NiMultiTargetTransformController() override;

    void AllocateTargets(uint16_t count);
    // The first free slot; kInvalidIndex when every slot is taken.
    uint16_t AddTarget(NiAVObject* node);
    uint16_t FindTarget(NiAVObject* node) const;
    NiAVObject* GetTargetNode(uint16_t index) const;
    NiBlendTransformInterpolator* GetTargetBlend(uint16_t index) const;

    void Update(float time) override;
    bool IsTargetValid(NiObjectNET* target) const override;

    uint16_t InterpolatorCount() const override { return m_usNumInterps; }
    // Null for an empty slot.
    NiFixedString GetInterpolatorName(uint16_t index) const override;
    uint16_t FindInterpolatorIndex(const NiFixedString& name) const override;
    NiInterpolator* InterpolatorAt(uint16_t index) const override;
    void SetInterpolatorAt(NiInterpolator*, uint16_t) override {}
    void RecomputeKeyTimeRange() override;
    NiInterpolatorPtr MakePoseInterpolator(uint16_t index) override;
    void RefreshPoseInterpolator(NiInterpolator*, uint16_t) override {}
    NiPointer<NiBlendInterpolator> MakeBlendInterpolator(uint16_t index, bool managerControlled,
                                                         bool accumulate, float weightThreshold,
                                                         uint8_t arraySize) override;
    void EnsureKeysAtTimeRange(float start, float end) override;
    bool AcceptsInterpolator(NiInterpolator* interpolator, uint16_t index) const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

private:
    std::unique_ptr<NiPointer<NiBlendTransformInterpolator>[]> m_pkTargetBlends;
    std::unique_ptr<NiAVObject*[]> m_pkTargetNodes;
    uint16_t m_usNumInterps = 0;
};
NiSmartPointer(NiMultiTargetTransformController);
