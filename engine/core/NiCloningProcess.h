// The context of one cloning run: which source objects have clones, which have been processed,
// how names are copied, how links between objects of different ends are carried over, and the
// per-class clone overrides.
#pragma once

#include "engine/core/NiMemObject.h"
#include "engine/core/NiTArray.h"
#include "engine/core/NiTPointerMap.h"

#include <cstdint>

class NiObject;
class NiRTTI;

class NiCloningProcess : public NiMemObject
{
public:
    // How names are copied into clones.
    enum CopyType : uint32_t
    {
        COPY_NONE = 0,   // the clone has no name
        COPY_EXACT = 1,  // the clone shares the source's name
        COPY_UNIQUE = 2, // the source's name followed by the append character
    };

    // Links that belong to neither end (a node's effects, an effect's nodes).
    enum RelationRule : uint32_t
    {
        RELATIONS_NONE = 0,        // copied into no clone
        RELATIONS_CLONED_ONLY = 1, // copied only when the other end was cloned, to its clone
        // any other value also keeps links to objects that were not cloned
    };

    using CloneFunction = NiObject* (*)(NiObject* object, NiCloningProcess& cloning);

    struct CloneOverrideInfo
    {
        const NiRTTI* m_pkRTTI = nullptr;
        bool m_bIncludeDerived = false;
        CloneFunction m_pfnClone = nullptr;

        bool operator==(const CloneOverrideInfo&) const = default;
    };

    NiCloningProcess();
    NiCloningProcess(const NiCloningProcess&) = delete;
    NiCloningProcess& operator=(const NiCloningProcess&) = delete;

    // The duplicate of one object: the one this run already made, else an override's result when
    // one answers, else its CreateClone.
    NiObject* CloneObject(NiObject* object);

    void AddCloneOverride(const NiRTTI* rtti, bool includeDerived, CloneFunction function);

    // Source object to its clone.
    NiTPointerMap<NiObject*, NiObject*>& GetCloneMap() { return m_cloneMap; }
    // Objects whose ProcessClone has run.
    NiTPointerMap<NiObject*, bool>& GetProcessMap() { return m_processMap; }

    // The clone recorded for a source object, or null.
    NiObject* FindClone(NiObject* source) const;
    // Whether ProcessClone has run on an object.
    bool IsProcessed(NiObject* object) const;

    uint32_t GetCopyType() const { return m_eCopyType; }
    void SetCopyType(uint32_t copyType) { m_eCopyType = copyType; }
    char GetAppendCharacter() const { return m_cAppendChar; }
    void SetAppendCharacter(char appendChar) { m_cAppendChar = appendChar; }
    uint32_t GetRelationRule() const { return m_uiRelationRule; }
    void SetRelationRule(uint32_t rule) { m_uiRelationRule = rule; }

private:
    NiTPointerMap<NiObject*, NiObject*> m_cloneMap{37};
    NiTPointerMap<NiObject*, bool> m_processMap{37};
    uint32_t m_eCopyType;
    uint32_t m_uiRelationRule = RELATIONS_CLONED_ONLY;
    char m_cAppendChar;
    NiTPrimitiveArray<CloneOverrideInfo> m_overrides{0, 1};
};
