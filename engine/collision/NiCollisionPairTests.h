// Tests and finds between two scene objects through their collision data, in the representation
// their collision modes choose: volumes, volume against triangles, triangles, or box trees. The
// finds fill a contact record and consult the objects' contact callbacks.
#pragma once

#include <cstdint>

class NiAVObject;
class NiCollisionData;
class NiPoint3;
struct NiContactRecord;

class NiCollisionPairTests
{
public:
    static bool TestCollisionABV(float time, NiAVObject* a, NiAVObject* b);
    // Always computes normals.
    static bool FindCollisionABV(NiPoint3& normalA, NiPoint3& normalB, float time, NiAVObject* a,
                                 NiAVObject* b, float& contactTime, NiPoint3& point);
    // Sets `found` on the first touching triangle pair.
    static bool TestCollisionTriangles(float time, NiAVObject* a, NiAVObject* b, bool& found);
    // 1 when a callback stopped the query, else 0.
    static int32_t FindCollisionTriangles(float time, NiAVObject* a, NiAVObject* b, NiContactRecord& record,
                                          bool& found);
    static bool TestCollisionABVTriangles(float time, NiAVObject* a, NiAVObject* b, bool& found);
    static int32_t FindCollisionABVTriangles(float time, NiAVObject* a, NiAVObject* b,
                                             NiContactRecord& record, bool& found);
    static bool TestCollisionOBB(float time, NiCollisionData& a, NiCollisionData& b, int32_t depthA,
                                 int32_t depthB);
    static int32_t FindCollisionOBB(float time, NiCollisionData& a, NiCollisionData& b, NiAVObject* topA,
                                    NiAVObject* topB, int32_t depthA, int32_t depthB, bool& found);
    static bool RayHitsWorldBound(const NiPoint3& start, const NiPoint3& direction, const NiAVObject& object);

    // 0 continue, 1 stop the query, 2 stop this pair; the callbacks are consulted only when A
    // always calls back or neither mode propagates on success or failure.
    static int32_t ContactCallbackRule(const NiCollisionData& a, int32_t modeA, int32_t modeB,
                                       NiContactRecord& record);
};
