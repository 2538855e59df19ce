// The emitter that starts particles on the surface of scene meshes: at a vertex, at the centre of
// a triangle or an edge, or at a random point of either; skinned meshes are sampled in their
// deformed pose for the one chosen vertex. The new velocity follows the normal, a random direction
// or a fixed axis.
#pragma once

#include "engine/core/NiRefObject.h"
#include "engine/core/math/NiPoint3.h"
#include "engine/particles/NiPSysEmitter.h"

#include <vector>

class NiGeometry;
class NiSkinPartition;

// Keeps a partition for a skinned mesh whose skin instance has none.
class NiPSysMeshEmitterPartitionRef : public NiRefObject
{
public:
    NiPSysMeshEmitterPartitionRef();
    explicit NiPSysMeshEmitterPartitionRef(NiSkinPartition* partition);
    ~NiPSysMeshEmitterPartitionRef() override;
    NiPSysMeshEmitterPartitionRef(const NiPSysMeshEmitterPartitionRef&) = delete;
    NiPSysMeshEmitterPartitionRef& operator=(const NiPSysMeshEmitterPartitionRef&) = delete;

    NiSkinPartition* GetPartition() const { return m_spPartition; }
    void SetPartition(NiSkinPartition* partition);

private:
    NiPointer<NiSkinPartition> m_spPartition;
};
NiSmartPointer(NiPSysMeshEmitterPartitionRef);

class NiPSysMeshEmitter : public NiPSysEmitter
{
    NiDeclareRTTI;

public:
    enum MeshEmissionType : uint32_t
    {
        NI_EMIT_FROM_VERTICES = 0,
        NI_EMIT_FROM_FACE_CENTER = 1,
        NI_EMIT_FROM_EDGE_CENTER = 2,
        NI_EMIT_FROM_FACE_SURFACE = 3,
        NI_EMIT_FROM_EDGE_SURFACE = 4,
    };
    enum InitialVelocityType : uint32_t
    {
        NI_VELOCITY_USE_NORMALS = 0,
        NI_VELOCITY_USE_RANDOM = 1,
        NI_VELOCITY_USE_DIRECTION = 2,
    };
    // Bits set on each added mesh's data so that what emission reads stays on the CPU.
    static constexpr uint8_t kKeepFlags = 0x33;

    NiPSysMeshEmitter();
    NiPSysMeshEmitter(const char* name, NiGeometry* emitterMesh, uint32_t emissionType, uint32_t velocityType,
                      const NiPoint3& emissionAxis, float speed, float speedVar, float declination,
                      float declinationVar, float planarAngle, float planarAngleVar,
                      const NiColorA& initialColor, float initialRadius, float lifeSpan, float lifeSpanVar,
                      float radiusVar);
    ~NiPSysMeshEmitter() override;

    void AddEmitterMesh(NiGeometry* mesh);
    uint32_t GetEmitterMeshCount() const;
    NiGeometry* GetEmitterMesh(uint32_t index) const;
    uint32_t GetPartitionRefCount() const;
    NiPSysMeshEmitterPartitionRef* GetPartitionRef(uint32_t index) const;
    uint32_t GetEmissionType() const { return m_eEmissionType; }
    uint32_t GetInitVelocityType() const { return m_eInitVelocityType; }
    const NiPoint3& GetEmissionAxis() const { return m_kEmissionAxis; }

    void SetStartPositionAndVelocity(NiPoint3& position, NiParticleInfo& particle) override;

    // One Newton step from the integer estimate of 1/sqrt; 0 for 0.
    static float FastSqrt(float value);
    // The point of triangle (a, b, c) for the two draws s and w: b for (0, 0), a + w (c - a) for s = 1.
    static NiPoint3 FaceSurfacePoint(const NiPoint3& a, const NiPoint3& b, const NiPoint3& c, float s,
                                     float w);
    static const char* EmissionTypeName(uint32_t type);
    static const char* VelocityTypeName(uint32_t type);

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

private:
    struct Sample
    {
        NiPoint3 m_kPosition;
        NiPoint3 m_kNormal;
        bool m_bHasNormal = false;
    };

    bool SampleUnskinned(NiGeometry* mesh, Sample& sample);
    bool SampleSkinned(NiGeometry* mesh, NiSkinPartition* partition, Sample& sample);
    bool SkinnedVertex(NiGeometry* mesh, NiSkinPartition* partition, uint32_t partitionIndex, uint32_t vertex,
                       NiPoint3& position, NiPoint3& normal) const;
    void PreparePartition(NiGeometry* mesh, NiPSysMeshEmitterPartitionRef* ref);

    std::vector<NiPointer<NiGeometry>> m_kEmitterMeshes;
    std::vector<NiPSysMeshEmitterPartitionRefPtr> m_kMeshPartitions;
    uint32_t m_eInitVelocityType = NI_VELOCITY_USE_NORMALS;
    uint32_t m_eEmissionType = NI_EMIT_FROM_VERTICES;
    NiPoint3 m_kEmissionAxis = NiPoint3(1.0f, 0.0f, 0.0f);
    // Links read by LoadBinary, resolved in LinkObject.
    uint32_t m_uiLoadedMeshCount = 0;
};
