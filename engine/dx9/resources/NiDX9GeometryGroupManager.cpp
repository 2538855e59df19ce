// Group creation and the hand-over of objects to the groups that own their buffer data.
#include "engine/dx9/resources/NiDX9GeometryGroupManager.h"

#include "engine/core/NiGeometryData.h"
#include "engine/core/NiSkinInstance.h"
#include "engine/core/NiSkinPartition.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/resources/NiGeometryGroup.h"
#include "engine/scene/NiScreenTexture.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>

NiDX9GeometryGroupManager::NiDX9GeometryGroupManager(plat::d3d9::Device* device,
                                                     NiDX9VertexBufferManager* vertexBuffers)
    : m_pkDevice(device), m_pkVBManager(vertexBuffers)
{
    if (m_pkDevice != nullptr)
    {
        m_pkDevice->AddRef();
    }
}

NiDX9GeometryGroupManager::~NiDX9GeometryGroupManager()
{
    for (NiGeometryGroup* group : m_kGroups)
    {
        delete group;
    }
    m_kGroups.clear();
    NiVBRecordPools::Shutdown();
    if (m_pkDevice != nullptr)
    {
        m_pkDevice->Release();
    }
}

NiGeometryGroup* NiDX9GeometryGroupManager::CreateGroup(uint32_t kind)
{
    NiGeometryGroup* group = nullptr;
    switch (kind)
    {
    case NiGeometryGroup::SHARED:
        group = new NiSharedGeometryGroup;
        break;
    case NiGeometryGroup::PRIVATE:
        if (m_pkPrivateGroup == nullptr)
        {
            m_pkPrivateGroup = new NiPrivateGeometryGroup;
        }
        group = m_pkPrivateGroup;
        break;
    case NiGeometryGroup::DYNAMIC:
        if (m_pkDynamicGroup == nullptr)
        {
            m_pkDynamicGroup = new NiDynamicGeometryGroup;
        }
        group = m_pkDynamicGroup;
        break;
    default:
        return nullptr;
    }
    if (std::find(m_kGroups.begin(), m_kGroups.end(), group) == m_kGroups.end())
    {
        m_kGroups.push_back(group);
        group->SetDevice(m_pkDevice);
        group->SetTextureSetLimit(m_uiTextureSetLimit);
    }
    return group;
}

bool NiDX9GeometryGroupManager::DestroyGroup(NiGeometryGroup* group)
{
    const auto at = std::find(m_kGroups.begin(), m_kGroups.end(), group);
    if (group == nullptr || group->GetRefCount() != 0 || at == m_kGroups.end())
    {
        return false;
    }
    m_kGroups.erase(at);
    if (group == m_pkPrivateGroup)
    {
        m_pkPrivateGroup = nullptr;
    }
    if (group == m_pkDynamicGroup)
    {
        m_pkDynamicGroup = nullptr;
    }
    delete group;
    return true;
}

bool NiDX9GeometryGroupManager::IsGroupEmpty(NiGeometryGroup* group) const
{
    return group == nullptr || group->GetRefCount() == 0;
}

bool NiDX9GeometryGroupManager::AddObjectToGroup(NiGeometryGroup* group, NiGeometryData* data)
{
    return AddObjectToGroup(group, data, nullptr);
}

bool NiDX9GeometryGroupManager::AddObjectToGroup(NiGeometryGroup* group, NiGeometryData* data,
                                                 NiSkinInstance* skin)
{
    if (group == nullptr || data == nullptr)
    {
        return false;
    }
    NiSkinPartition* partition = skin != nullptr ? skin->GetSkinPartition() : nullptr;
    if (partition != nullptr && m_bHardwareSkinning && partition->GetPartitionCount() > 0)
    {
        NiSkinPartition::Partition* partitions = partition->GetPartitions();
        if (partitions[0].m_pvRendererData != nullptr)
        {
            return false;
        }
        for (uint32_t p = 0; p < partition->GetPartitionCount(); ++p)
        {
            group->AddGeometryData(data, skin, &partitions[p]);
        }
        return true;
    }
    if (data->GetRendererData() != nullptr)
    {
        return false;
    }
    group->AddGeometryData(data, skin, nullptr);
    return true;
}

void NiDX9GeometryGroupManager::ReleaseIfEmpty(NiGeometryGroup* group)
{
    if (group != nullptr && group->GetRefCount() == 0)
    {
        group->ReleaseAllBuffers();
    }
}

bool NiDX9GeometryGroupManager::RemoveObjectFromGroup(NiGeometryData* data)
{
    auto* buffer = data != nullptr ? static_cast<NiGeometryBufferData*>(data->GetRendererData()) : nullptr;
    if (buffer == nullptr)
    {
        return false;
    }
    NiGeometryGroup* group = buffer->GetGroup();
    if (group == nullptr)
    {
        delete buffer;
        data->SetRendererData(nullptr);
        return true;
    }
    group->RemoveGeometryData(data);
    ReleaseIfEmpty(group);
    return true;
}

bool NiDX9GeometryGroupManager::RemoveObjectFromGroup(NiSkinInstance* skin)
{
    return RemovePartitionsFromGroup(skin != nullptr ? skin->GetSkinPartition() : nullptr);
}

bool NiDX9GeometryGroupManager::RemovePartitionsFromGroup(NiSkinPartition* partition)
{
    if (partition == nullptr || partition->GetPartitionCount() == 0)
    {
        return false;
    }
    NiSkinPartition::Partition* partitions = partition->GetPartitions();
    NiGeometryGroup* first = nullptr;
    bool removed = false;
    for (uint32_t p = 0; p < partition->GetPartitionCount(); ++p)
    {
        auto* buffer = static_cast<NiGeometryBufferData*>(partitions[p].m_pvRendererData);
        if (buffer == nullptr)
        {
            continue;
        }
        NiGeometryGroup* group = buffer->GetGroup();
        if (p == 0)
        {
            first = group;
        }
        if (group != nullptr)
        {
            group->RemovePartition(&partitions[p]);
        }
        else
        {
            delete buffer;
            partitions[p].m_pvRendererData = nullptr;
        }
        removed = true;
    }
    ReleaseIfEmpty(first);
    return removed;
}

bool NiDX9GeometryGroupManager::AddScreenTextureToGroup(NiGeometryGroup* group, NiScreenTexture* texture)
{
    if (group == nullptr || texture == nullptr || texture->GetRendererData() != nullptr)
    {
        return false;
    }
    group->AddScreenTexture(texture);
    return true;
}

bool NiDX9GeometryGroupManager::RemoveScreenTextureFromGroup(NiScreenTexture* texture)
{
    auto* buffer =
        texture != nullptr ? static_cast<NiGeometryBufferData*>(texture->GetRendererData()) : nullptr;
    if (buffer == nullptr)
    {
        return false;
    }
    NiGeometryGroup* group = buffer->GetGroup();
    if (group == nullptr)
    {
        delete buffer;
        texture->SetRendererData(nullptr);
        return true;
    }
    group->RemoveScreenTexture(texture);
    ReleaseIfEmpty(group);
    return true;
}
