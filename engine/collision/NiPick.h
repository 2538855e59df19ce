// Ray picking of a scene subtree: the objects whose bounding sphere a ray meets, or the triangles
// it crosses, as hit records that the pick object keeps and reuses from one pick to the next, so
// that picking every frame allocates nothing once the record array has grown.
#pragma once

#include "engine/core/NiAVObject.h"
#include "engine/core/NiMemObject.h"
#include "engine/core/NiTArray.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"

#include <cstdint>

class NiNode;
class NiTriBasedGeom;

class NiPick : public NiMemObject
{
public:
    enum Gather : uint32_t
    {
        GATHER_ALL = 0,
        GATHER_FIRST = 1,
    };
    enum Order : uint32_t
    {
        ORDER_BY_DISTANCE = 0,
        ORDER_AS_FOUND = 1,
    };
    enum Test : uint32_t
    {
        TEST_BOUNDS = 0,
        TEST_TRIANGLES = 1,
    };
    enum Space : uint32_t
    {
        SPACE_MODEL = 0,
        SPACE_WORLD = 1,
    };

    // One hit. A bound hit fills only the object; a triangle hit fills every field.
    class Hit : public NiMemObject
    {
    public:
        NiAVObjectPtr m_spHitObject;
        NiPoint3 m_kHitPoint = NiPoint3(0.0f, 0.0f, 0.0f);
        float m_fRayDistance = 0.0f;
        uint16_t m_usTriangle = 0;
        uint16_t m_ausVertex[3] = {0, 0, 0};
        NiPoint2 m_kTexCoord = NiPoint2(0.0f, 0.0f);
        NiPoint3 m_kHitNormal = NiPoint3(0.0f, 0.0f, 0.0f);
        NiColorA m_kHitColor = NiColorA(0.0f, 0.0f, 0.0f, 0.0f);

        // Back to the state of a new record, keeping the object.
        void ClearFields();
    };

    // The records of the picks made so far; the first `m_uiUsed` belong to the latest one, the
    // rest stay allocated for reuse.
    class Results : public NiTPrimitiveArray<Hit*>
    {
    public:
        static constexpr uint32_t kGrowBy = 8;

        Results() : NiTPrimitiveArray<Hit*>(0, kGrowBy) {}
        ~Results() override;

        // The record for the next hit on `object`: a reused one or a new one; null when no record
        // can be made, and then `m_uiUsed` is unchanged.
        Hit* Add(NiAVObject* object);
        // Orders the used records by increasing distance (an exchange sort, not stable).
        void SortByDistance();
        // Keeps the first of the nearest records as the only used one.
        void KeepNearest();

        uint32_t GetUsed() const { return m_uiUsed; }
        void SetUsed(uint32_t used) { m_uiUsed = used < GetSize() ? used : GetSize(); }
        Hit* GetHit(uint32_t index) const { return index < m_uiUsed ? GetAt(index) : nullptr; }

    private:
        uint32_t m_uiUsed = 0;
    };

    NiPick() = default;
    ~NiPick();
    NiPick(const NiPick&) = delete;
    NiPick& operator=(const NiPick&) = delete;

    // Casts the ray start + t * direction (t >= 0) into the subtree of the pick root; true when
    // at least one record was made. Distances are in units of the direction's length.
    bool PickObjects(const NiPoint3& start, const NiPoint3& direction);

    // The ray/triangle test in one space; on a hit, t is the ray parameter and u, v the
    // barycentric weights of v1 and v2. Bounds count as hits.
    static bool IntersectTriangle(const NiPoint3& v0, const NiPoint3& v1, const NiPoint3& v2,
                                  const NiPoint3& start, const NiPoint3& direction, bool frontFacesOnly,
                                  NiPoint3& point, float& t, float& u, float& v);

    void SetPickRoot(NiAVObject* root);
    NiAVObject* GetPickRoot() const { return m_spPickRoot; }
    Results& GetHitArray() { return m_kResults; }
    const Results& GetHitArray() const { return m_kResults; }

    Gather GetGather() const { return m_eGather; }
    void SetGather(Gather gather) { m_eGather = gather; }
    Order GetOrder() const { return m_eOrder; }
    void SetOrder(Order order) { m_eOrder = order; }
    Test GetTest() const { return m_eTest; }
    void SetTest(Test test) { m_eTest = test; }
    Space GetSpace() const { return m_eSpace; }
    void SetSpace(Space space) { m_eSpace = space; }
    bool GetFrontFacesOnly() const { return m_bFrontFacesOnly; }
    void SetFrontFacesOnly(bool on) { m_bFrontFacesOnly = on; }
    bool GetSkipAppCulled() const { return m_bSkipAppCulled; }
    void SetSkipAppCulled(bool on) { m_bSkipAppCulled = on; }
    bool GetWantTexCoord() const { return m_bWantTexCoord; }
    void SetWantTexCoord(bool on) { m_bWantTexCoord = on; }
    bool GetWantNormal() const { return m_bWantNormal; }
    void SetWantNormal(bool on) { m_bWantNormal = on; }
    bool GetWantVertexNormal() const { return m_bWantVertexNormal; }
    void SetWantVertexNormal(bool on) { m_bWantVertexNormal = on; }
    bool GetWantColor() const { return m_bWantColor; }
    void SetWantColor(bool on) { m_bWantColor = on; }

    // The callers set these two by plain assignment.
    Gather m_eGather = GATHER_ALL;
    Order m_eOrder = ORDER_BY_DISTANCE;
    Test m_eTest = TEST_TRIANGLES;
    Space m_eSpace = SPACE_WORLD;
    bool m_bFrontFacesOnly = true;
    bool m_bSkipAppCulled = false;

private:
    // The running state of one traversal.
    struct Ray
    {
        NiPoint3 m_kStart;
        NiPoint3 m_kDirection;
    };

    bool StopConditionHolds() const;
    bool PickObject(NiAVObject* object, const Ray& ray);
    bool PickNode(NiNode* node, const Ray& ray);
    bool PickGeometry(NiTriBasedGeom* geometry, const Ray& ray);
    // false when no record could be made: the traversal adds nothing more.
    bool AddBoundHit(NiAVObject* object);
    bool AddTriangleHit(NiTriBasedGeom* geometry, const NiPoint3& point, float t, float u, float v,
                        uint16_t triangle, uint16_t i0, uint16_t i1, uint16_t i2);

    NiAVObjectPtr m_spPickRoot;
    Results m_kResults;
    // Set when a record could not be made; the rest of that pick adds no hit.
    bool m_bRecordsExhausted = false;

public:
    bool m_bWantTexCoord = false;
    bool m_bWantNormal = false;
    bool m_bWantVertexNormal = false;
    bool m_bWantColor = false;
};
