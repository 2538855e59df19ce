// The context of one cloning run: which source objects have clones, and which have been processed.
#pragma once

#include "engine/core/NiTPointerMap.h"

class NiObject;

class NiCloningProcess
{
public:
    NiCloningProcess() = default;
    NiCloningProcess(const NiCloningProcess&) = delete;
    NiCloningProcess& operator=(const NiCloningProcess&) = delete;

    // Source object to its clone.
    NiTPointerMap<NiObject*, NiObject*>& GetCloneMap() { return m_cloneMap; }
    // Objects whose ProcessClone has run.
    NiTPointerMap<NiObject*, bool>& GetProcessMap() { return m_processMap; }

private:
    NiTPointerMap<NiObject*, NiObject*> m_cloneMap{37};
    NiTPointerMap<NiObject*, bool> m_processMap{37};
};
