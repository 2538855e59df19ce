// The geometry-group manager base and the process-wide manager pointer.
#include "engine/core/NiGeometryGroupManager.h"

namespace
{
NiGeometryGroupManager* s_manager = nullptr;
}

NiGeometryGroupManager::NiGeometryGroupManager()
{
    s_manager = this;
}

NiGeometryGroupManager::~NiGeometryGroupManager()
{
    s_manager = nullptr;
}

NiGeometryGroup* NiGeometryGroupManager::CreateGroup(uint32_t /*kind*/)
{
    return nullptr;
}

bool NiGeometryGroupManager::DestroyGroup(NiGeometryGroup* /*group*/)
{
    return false;
}

bool NiGeometryGroupManager::IsGroupEmpty(NiGeometryGroup* /*group*/) const
{
    return true;
}

bool NiGeometryGroupManager::AddObjectToGroup(NiGeometryGroup* /*group*/, NiGeometryData* /*data*/)
{
    return false;
}

bool NiGeometryGroupManager::AddObjectToGroup(NiGeometryGroup* /*group*/, NiGeometryData* /*data*/,
                                              NiSkinInstance* /*skin*/)
{
    return false;
}

bool NiGeometryGroupManager::RemoveObjectFromGroup(NiGeometryData* /*data*/)
{
    return false;
}

bool NiGeometryGroupManager::RemoveObjectFromGroup(NiSkinInstance* /*skin*/)
{
    return false;
}

NiGeometryGroupManager* NiGeometryGroupManager::Get()
{
    return s_manager;
}
