// Geometry morphing: shared morph targets (NiMorphData), the controller that blends a geometry's
// positions from them just before the geometry is drawn, and the pooled task that runs one such
// blend on the parallel update manager's worker when background morphing is switched on.
#pragma once

#include "engine/animation/NiInterpController.h"
#include "engine/core/NiTask.h"
#include "engine/core/math/NiPoint3.h"

#include <atomic>
#include <cstdint>
#include <vector>

class NiGeometry;

class NiMorphData : public NiObject
{
    NiDeclareRTTI;

public:
    struct MorphTarget
    {
        std::vector<NiPoint3> m_kVertices;
        NiFixedString m_kName;
        // Read only from files that store it; applied once when such a file is linked.
        float m_fLegacyWeight = 0.0f;
        // Filled only from files that keep weight keys per target.
        NiInterpolatorPtr m_spInterpolator;
    };

    NiMorphData() = default;

    uint32_t GetNumTargets() const { return m_uiNumTargets; }
    uint32_t GetNumVertsPerTarget() const { return m_uiNumVertsPerTarget; }
    bool GetRelativeTargets() const { return m_bRelativeTargets; }
    // Converts the stored vertices between absolute and relative form.
    void SetRelativeTargets(bool relative);
    MorphTarget* GetTarget(uint32_t index);
    const MorphTarget* GetTarget(uint32_t index) const;
    // Each target must hold `vertsPerTarget` vertices.
    void ReplaceTargets(std::vector<MorphTarget>&& targets, uint32_t vertsPerTarget);

    // Shared by clones.
    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    uint32_t m_uiNumTargets = 0;
    uint32_t m_uiNumVertsPerTarget = 0;
    bool m_bRelativeTargets = false;
    std::vector<MorphTarget> m_kTargets;
};
NiSmartPointer(NiMorphData);

class NiGeomMorpherController : public NiInterpController
{
    NiDeclareRTTI;

public:
    static constexpr uint16_t kUpdateNormals = 0x0001;
    static constexpr uint16_t kInvalidIndex = 0xFFFF;
    // Weights nearer zero than this do not enter the blend.
    static constexpr float kWeightThreshold = 0.001f;

    struct InterpItem
    {
        NiInterpolatorPtr m_spInterpolator;
        float m_fWeight = 0.0f;
    };

    NiGeomMorpherController() = default;
    explicit NiGeomMorpherController(NiMorphData* data);
    ~NiGeomMorpherController() override;

    uint16_t GetMorpherFlags() const { return m_usFlags; }
    void SetMorpherFlags(uint16_t flags) { m_usFlags = flags; }
    NiMorphData* GetMorphData() const { return m_spMorphData; }
    // Rebuilds the entries for the data's targets (empty, weight 0).
    void SetMorphData(NiMorphData* data, bool updateBound = true);
    void SetMorphTargets(std::vector<NiMorphData::MorphTarget>&& targets, uint32_t vertsPerTarget,
                         bool updateBound = true);
    float GetWeight(uint32_t index) const;
    void SetWeight(uint32_t index, float weight);
    bool GetAlwaysUpdate() const { return m_bAlwaysUpdate; }
    void SetAlwaysUpdate(bool always) { m_bAlwaysUpdate = always; }
    bool GetNeedsBlend() const { return m_bNeedsBlend.load(std::memory_order_acquire); }
    uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_kEntries.size()); }

    // The blend: weights from the interpolators, then the target's positions rebuilt.
    void PrepareForDisplay();
    NiPoint3* GetTargetVertices() const;
    void UpdateTargetBound();

    // Background blending on the parallel update manager; off unless a caller turns it on.
    static void SetBackgroundMorphing(bool enabled);
    static bool GetBackgroundMorphing();

    void Update(float time) override;
    void SetTarget(NiObjectNET* target) override;
    bool ChangesGeometryData() const override { return true; }
    void OnPreDisplay() override { PrepareForDisplay(); }
    bool IsTargetValid(NiObjectNET* target) const override;

    uint16_t InterpolatorCount() const override;
    NiFixedString GetInterpolatorName(uint16_t index) const override;
    uint16_t FindInterpolatorIndex(const NiFixedString& name) const override;
    NiInterpolator* InterpolatorAt(uint16_t index) const override;
    void SetInterpolatorAt(NiInterpolator* interpolator, uint16_t index) override;
    void RecomputeKeyTimeRange() override;
    NiInterpolatorPtr MakePoseInterpolator(uint16_t index) override;
    void RefreshPoseInterpolator(NiInterpolator* interpolator, uint16_t index) override;
    NiPointer<NiBlendInterpolator> MakeBlendInterpolator(uint16_t index, bool managerControlled,
                                                         bool accumulate, float weightThreshold,
                                                         uint8_t arraySize) override;
    void EnsureKeysAtTimeRange(float start, float end) override;
    bool AcceptsInterpolator(NiInterpolator* interpolator, uint16_t index) const override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

private:
    NiGeometry* GetTargetGeometry() const;
    bool CanBlendInBackground() const;
    void ResizeEntries(size_t count);

    uint16_t m_usFlags = 0;
    NiMorphDataPtr m_spMorphData;
    std::vector<InterpItem> m_kEntries;
    // Set by Update on the scene thread, cleared by the blend (possibly on the worker).
    std::atomic<bool> m_bNeedsBlend{false};
    bool m_bAlwaysUpdate = false;
    // Interpolator links counted while loading files that list them without weights.
    uint32_t m_uiLoadedLinkCount = 0;
};
NiSmartPointer(NiGeomMorpherController);

class NiGeomMorpherUpdateTask : public NiTask
{
    NiDeclareRTTI;

public:
    NiGeomMorpherUpdateTask() = default;
    ~NiGeomMorpherUpdateTask() override;

    // Blends when the geometry is still held by someone besides the task, then hands it back.
    void DoTask() override;
    // Drops both references and returns the task to the pool.
    bool Finish() override;

    void SetController(NiGeomMorpherController* controller, NiGeometry* target);
    NiGeomMorpherController* GetController() const { return m_pkController; }
    NiGeometry* GetTarget() const { return m_pkTarget; }

    // An idle task (the pool grows by doubling blocks); null without a pool.
    static NiGeomMorpherUpdateTask* GetFromPool();
    // A task already idle is left alone.
    static void ReturnToPool(NiGeomMorpherUpdateTask* task);
    // The pool's life follows the animation library's.
    static void CreatePool();
    static void DestroyPool();
    static bool HasPool();
    static uint32_t GetPoolFreeCount();
    static uint32_t GetPoolTaskCount();
    static uint32_t GetPoolNextBlockSize();

private:
    // Counted while queued or running; null while idle.
    NiGeomMorpherController* m_pkController = nullptr;
    NiGeometry* m_pkTarget = nullptr;
};
