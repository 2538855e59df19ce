// The bounding volumes that stand in for scene objects in collision tests: a small closed family
// (sphere, box, capsule, union, half-space) with fixed type codes that select the pair tests and
// the layout inside the owner's scene-file block. Volumes are plain objects, owned by whoever
// made them.
#pragma once

#include "engine/core/NiMemObject.h"
#include "engine/core/NiObject.h"

#include <cstdint>

class NiBound;
class NiBoxBV;
class NiPoint3;
class NiSphereBV;
class NiStream;
class NiTransform;

class NiBoundingVolume : public NiMemObject
{
public:
    enum BVType : int32_t
    {
        SPHERE_BV = 0,
        BOX_BV = 1,
        CAPSULE_BV = 2,
        // Obsolete: read as a sphere, never held in memory.
        LOZENGE_BV = 3,
        UNION_BV = 4,
        HALFSPACE_BV = 5,
        BV_MAX = 6,
    };

    // A union nests at most this deep in a file; deeper data is refused.
    static constexpr uint32_t kMaxReadDepth = 16;

    using ReaderFunction = NiBoundingVolume* (*)(NiStream& stream);

    NiBoundingVolume() = default;
    NiBoundingVolume(const NiBoundingVolume&) = delete;
    NiBoundingVolume& operator=(const NiBoundingVolume&) = delete;

    // The kind's fields; the type code has been read already.
    virtual void LoadBinary(NiStream& stream);
    // The type code, then the kind's fields.
    virtual void SaveBinary(NiStream& stream) const;
    virtual ~NiBoundingVolume() = default;
    virtual int32_t Type() const { return -1; }
    virtual uint32_t GetContactMemberIndex() const { return 0; }
    // Makes this volume the model volume (of the same kind) carried through the transform.
    virtual void UpdateWorldData(const NiBoundingVolume& model, const NiTransform& world) = 0;
    virtual NiBoundingVolume* Create() const = 0;
    virtual NiBoundingVolume* Clone() const = 0;
    virtual void Copy(const NiBoundingVolume& other) = 0;
    virtual bool IsEqual(const NiBoundingVolume& other) const = 0;
    virtual bool IsNotEqual(const NiBoundingVolume& other) const = 0;
    virtual void AddViewerStrings(const char* name, NiViewerStringsArray* strings) const = 0;

    // Reads a type code and the volume it names. A code outside 0-5, a volume the bytes do not
    // hold, or unions nested deeper than kMaxReadDepth mark the stream corrupt and give null.
    static NiBoundingVolume* CreateFromStream(NiStream& stream);
    // The reader of one type code; the collision library installs them at start-up.
    static void SetReader(uint32_t type, ReaderFunction reader);
    static ReaderFunction GetReader(uint32_t type);
    // The readers of every type code.
    static void InstallReaders();
    static void RemoveReaders();

    // Conversion hooks. The shared sphere is one volume the library keeps while it runs (null
    // otherwise): each call overwrites it. The others make volumes the caller owns.
    static NiSphereBV* ConvertToSharedSphere(const NiBound& bound);
    static NiSphereBV* ConvertToNewSphere(const NiBound& bound);
    // Null for no points.
    static NiBoxBV* ConvertPointsToNewBox(uint16_t count, const NiPoint3* points);
    static void CreateSharedSphere();
    static void DestroySharedSphere();
};
