// Base of every engine object that can be streamed to a scene file and cloned. Its table of
// virtual operations is the one every engine class extends in order.
#pragma once

#include "engine/core/NiPointer.h"
#include "engine/core/NiRTTI.h"
#include "engine/core/NiRefObject.h"
#include "engine/core/NiTArray.h"

#include <cstdint>

class NiCloningProcess;
class NiObjectGroup;
class NiStream;

// Viewer lines: C strings allocated with NiMalloc, freed by the array's owner.
using NiViewerStringsArray = NiTPrimitiveArray<char*>;

class NiObject : public NiRefObject
{
public:
    static const NiRTTI ms_RTTI;

    NiObject() = default;
    ~NiObject() override = default;

    virtual const NiRTTI* GetRTTI() const { return &ms_RTTI; }
    // The clone of this object; a class that does not override it is shared by cloning.
    virtual NiObject* CreateClone(NiCloningProcess& cloning);
    // Reads the object's fields from a scene file (base class first).
    virtual void LoadBinary(NiStream& stream);
    virtual void LinkObject(NiStream& stream);
    // Registers the object for saving; false when it was registered before.
    virtual bool RegisterStreamables(NiStream& stream);
    virtual void SaveBinary(NiStream& stream);
    virtual bool IsEqual(NiObject* object);
    virtual void GetViewerStrings(NiViewerStringsArray* strings);
    virtual void AddViewerStrings(NiViewerStringsArray* strings);
    virtual void ProcessClone(NiCloningProcess& cloning);
    virtual void PostLinkObject(NiStream& stream);
    virtual bool StreamCanSkip();
    virtual const NiRTTI* GetStreamableRTTI() const;
    virtual uint32_t GetBlockAllocationSize() const;
    virtual NiObjectGroup* GetGroup() const;
    virtual void SetGroup(NiObjectGroup* group);

    // Clones the graph below this object with a default cloning process; the clone comes back
    // with no reference taken (the caller takes the first one).
    NiObject* Clone();
    // The clone of this object within a caller's process; the caller runs ProcessClone itself.
    NiObject* Clone(NiCloningProcess& cloning);
    // A copy of the whole graph below this object made by saving it to memory and loading it
    // back; null when either step fails.
    NiPointer<NiObject> CreateDeepCopy();

    // How new cloning processes copy names (NiCloningProcess::CopyType), process-wide.
    static uint32_t GetDefaultCopyType();
    static void SetDefaultCopyType(uint32_t copyType);
    static char GetDefaultAppendCharacter();

    // Newest scene-file version whose objects carry a group index.
    static constexpr uint32_t kLastVersionWithGroupIndex = 0x0A010071; // 10.1.0.113
};

NiSmartPointer(NiObject);
