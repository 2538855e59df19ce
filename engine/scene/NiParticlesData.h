// Vertex data of particles: the vertex positions are the particle centres, and each particle
// also has a radius, a size and a rotation (a quaternion, or an angle about an axis). The active
// vertex count is the number of live particles.
#pragma once

#include "engine/core/NiGeometryData.h"
#include "engine/core/math/NiQuaternion.h"

class NiParticlesData : public NiGeometryData
{
    NiDeclareRTTI;

public:
    NiParticlesData();
    // Adopts the arrays (NiMalloc blocks, or null); radii and sizes are made and set to 1.0.
    NiParticlesData(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color,
                    NiQuaternion* rotations, float* rotationAngles, NiPoint3* rotationAxes);
    ~NiParticlesData() override;

    // The live count becomes min(vertex count, active).
    void SetActiveVertexCount(uint16_t active) override;
    // Moves the last live particle into the slot and drops one live particle (order not kept).
    virtual void RemoveParticle(uint16_t particle);
    void CalculateNormals() override {}

    float* GetRadii() const { return m_pfRadii; }
    float* GetSizes() const { return m_pfSizes; }
    NiQuaternion* GetRotations() const { return m_pkRotations; }
    float* GetRotationAngles() const { return m_pfRotationAngles; }
    NiPoint3* GetRotationAxes() const { return m_pkRotationAxes; }
    // Each frees the present array and adopts the given one (vertex-count entries, or null).
    void SetRadii(float* radii);
    void SetSizes(float* sizes);
    void SetRotations(NiQuaternion* rotations);
    void SetRotationAngles(float* angles);
    void SetRotationAxes(NiPoint3* axes);

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

    // Files from this version on store angles and axes; older ones store quaternions only.
    static constexpr uint32_t kVersionRotationAngles = 0x0A030005; // 10.3.0.5

private:
    float* m_pfRadii = nullptr;
    float* m_pfSizes = nullptr;
    NiQuaternion* m_pkRotations = nullptr;
    float* m_pfRotationAngles = nullptr;
    NiPoint3* m_pkRotationAxes = nullptr;
};

NiSmartPointer(NiParticlesData);
