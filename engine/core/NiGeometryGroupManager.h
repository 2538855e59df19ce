// The process-wide interface through which geometry data is put into renderer-side groups that
// share vertex buffers. The renderer supplies the implementation; the base accepts nothing.
#pragma once

#include "engine/core/NiMemObject.h"

#include <cstdint>

class NiGeometryData;
class NiGeometryGroup;
class NiSkinInstance;

class NiGeometryGroupManager : public NiMemObject
{
public:
    // The new manager becomes the process-wide one.
    NiGeometryGroupManager();
    virtual ~NiGeometryGroupManager();
    NiGeometryGroupManager(const NiGeometryGroupManager&) = delete;
    NiGeometryGroupManager& operator=(const NiGeometryGroupManager&) = delete;

    // Kinds 0, 1 and 2 are the renderer's.
    virtual NiGeometryGroup* CreateGroup(uint32_t kind);
    virtual bool DestroyGroup(NiGeometryGroup* group);
    virtual bool IsGroupEmpty(NiGeometryGroup* group) const;
    virtual bool AddObjectToGroup(NiGeometryGroup* group, NiGeometryData* data);
    virtual bool AddObjectToGroup(NiGeometryGroup* group, NiGeometryData* data, NiSkinInstance* skin);
    virtual bool RemoveObjectFromGroup(NiGeometryData* data);
    virtual bool RemoveObjectFromGroup(NiSkinInstance* skin);

    static NiGeometryGroupManager* Get();
};
