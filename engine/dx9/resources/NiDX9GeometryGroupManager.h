// The renderer's geometry-group manager: makes the shared, private and dynamic groups and hands
// geometry data, skin partitions and screen textures to them.
#pragma once

#include "engine/core/NiGeometryGroupManager.h"

#include <cstdint>
#include <vector>

class NiDX9VertexBufferManager;
class NiScreenTexture;
class NiSkinPartition;

namespace plat::d3d9
{
class Device;
}

class NiDX9GeometryGroupManager : public NiGeometryGroupManager
{
public:
    // Holds one reference on the device.
    NiDX9GeometryGroupManager(plat::d3d9::Device* device, NiDX9VertexBufferManager* vertexBuffers);
    ~NiDX9GeometryGroupManager() override;

    // 0 a new shared group; 1 and 2 the one private or dynamic group; null for other kinds.
    NiGeometryGroup* CreateGroup(uint32_t kind) override;
    // Only a group that no buffer data names; false otherwise.
    bool DestroyGroup(NiGeometryGroup* group) override;
    bool IsGroupEmpty(NiGeometryGroup* group) const override;
    bool AddObjectToGroup(NiGeometryGroup* group, NiGeometryData* data) override;
    // With hardware skinning and a partitioned skin, every partition gets buffer data.
    bool AddObjectToGroup(NiGeometryGroup* group, NiGeometryData* data, NiSkinInstance* skin) override;
    bool RemoveObjectFromGroup(NiGeometryData* data) override;
    bool RemoveObjectFromGroup(NiSkinInstance* skin) override;
    // Every partition's buffer data goes back to its group; false when none had any.
    bool RemovePartitionsFromGroup(NiSkinPartition* partition);
    bool AddScreenTextureToGroup(NiGeometryGroup* group, NiScreenTexture* texture);
    bool RemoveScreenTextureFromGroup(NiScreenTexture* texture);

    void SetHardwareSkinning(bool available) { m_bHardwareSkinning = available; }
    bool GetHardwareSkinning() const { return m_bHardwareSkinning; }
    // Texture sets counted in the buffer data's format word.
    void SetTextureSetLimit(uint32_t limit) { m_uiTextureSetLimit = limit; }
    NiDX9VertexBufferManager* GetVertexBufferManager() const { return m_pkVBManager; }
    uint32_t GetGroupCount() const { return static_cast<uint32_t>(m_kGroups.size()); }

private:
    // Releases the group's buffers once nothing names it any more.
    static void ReleaseIfEmpty(NiGeometryGroup* group);

    plat::d3d9::Device* m_pkDevice = nullptr;
    NiDX9VertexBufferManager* m_pkVBManager = nullptr;
    std::vector<NiGeometryGroup*> m_kGroups;
    NiGeometryGroup* m_pkPrivateGroup = nullptr;
    NiGeometryGroup* m_pkDynamicGroup = nullptr;
    bool m_bHardwareSkinning = false;
    uint32_t m_uiTextureSetLimit = 8;
};
