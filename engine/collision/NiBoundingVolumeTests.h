// Tests and finds between two moving bounding volumes, and between a moving volume and a moving
// triangle, dispatched through tables indexed by the volumes' type codes. Every volume moves with
// a constant velocity over [0, T]; a touch counts as an intersection. Nothing here allocates.
#pragma once

#include <cstdint>

class NiBoundingVolume;
class NiPoint3;

class NiBoundingVolumeTests
{
public:
    using PairTest = bool (*)(float time, const NiBoundingVolume& a, const NiPoint3& va,
                              const NiBoundingVolume& b, const NiPoint3& vb);
    using PairFind = bool (*)(float time, const NiBoundingVolume& a, const NiPoint3& va,
                              const NiBoundingVolume& b, const NiPoint3& vb, float& contactTime,
                              NiPoint3& point, bool computeNormals, NiPoint3& normalA, NiPoint3& normalB);
    using TriangleTest = bool (*)(float time, const NiBoundingVolume& volume, const NiPoint3& velocity,
                                  const NiPoint3* p0, const NiPoint3* p1, const NiPoint3* p2,
                                  const NiPoint3& triangleVelocity);
    using TriangleFind = bool (*)(float time, const NiBoundingVolume& volume, const NiPoint3& velocity,
                                  const NiPoint3* p0, const NiPoint3* p1, const NiPoint3* p2,
                                  const NiPoint3& triangleVelocity, float& contactTime, NiPoint3& point,
                                  bool computeNormals, NiPoint3& volumeNormal, NiPoint3& triangleNormal);

    static constexpr uint32_t kPairEntries = 36;
    static constexpr uint32_t kTriangleEntries = 6;

    // Filled by the collision library's start-up, cleared by its shutdown.
    static void CreateTables();
    static void DestroyTables();
    static bool TablesExist();

    // The entry of (a, b), else that of (b, a) with the operands exchanged. False for a pair
    // neither order has an entry for, or while the tables are absent.
    static bool TestBoundingVolumes(float time, const NiBoundingVolume& a, const NiPoint3& va,
                                    const NiBoundingVolume& b, const NiPoint3& vb);
    // As the test; normal A always belongs to a, also when the exchanged entry answers.
    static bool FindBoundingVolumes(float time, const NiBoundingVolume& a, const NiPoint3& va,
                                    const NiBoundingVolume& b, const NiPoint3& vb, float& contactTime,
                                    NiPoint3& point, bool computeNormals, NiPoint3& normalA,
                                    NiPoint3& normalB);
    static bool TestVolumeTriangle(float time, const NiBoundingVolume& volume, const NiPoint3& velocity,
                                   const NiPoint3* p0, const NiPoint3* p1, const NiPoint3* p2,
                                   const NiPoint3& triangleVelocity);
    static bool FindVolumeTriangle(float time, const NiBoundingVolume& volume, const NiPoint3& velocity,
                                   const NiPoint3* p0, const NiPoint3* p1, const NiPoint3* p2,
                                   const NiPoint3& triangleVelocity, float& contactTime, NiPoint3& point,
                                   bool computeNormals, NiPoint3& volumeNormal, NiPoint3& triangleNormal);

    static PairTest GetPairTest(uint32_t index);
    static PairFind GetPairFind(uint32_t index);
    static TriangleTest GetTriangleTest(uint32_t index);
    static TriangleFind GetTriangleFind(uint32_t index);
};
