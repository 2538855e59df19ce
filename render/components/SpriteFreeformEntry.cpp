// A sprite's picture in a container's freeform view and its rebuild request.
#include "render/components/SpriteFreeformEntry.h"

#include "engine/core/NiNode.h"
#include "render/components/SpriteBatch.h"
#include "render/world/SpriteArtInfo.h"

#include <vector>

namespace
{
// Where a picture lies inside its container's view, from the item's position there.
constexpr int32_t kInsideContainerX = 30;
constexpr int32_t kInsideContainerY = 15;
constexpr int32_t kInsideContainerZ = -128;
} // namespace

void SpriteFreeformEntry::PlaceArt(SpriteArtInfo& art, const QMCellPosition& cell, const NiPoint3& axis)
{
    art.SetPosition(cell.x + kInsideContainerX, cell.y + kInsideContainerY, kInsideContainerZ, true);
    art.cameraDirection = axis;
    art.offset = NiPoint3(0.0f, 0.0f, 0.0f);
}

bool SpriteFreeformEntry::NeedsRebuild() const
{
    QMSceneGraph::DrawListLock lock;
    for (const auto& [artId, array] : m_drawLists.arrays)
    {
        if (array != nullptr && array->lists[kPictureList].dirty)
        {
            return true;
        }
    }
    return false;
}

void SpriteFreeformEntry::ClearRebuild()
{
    QMSceneGraph::DrawListLock lock;
    for (auto& [artId, array] : m_drawLists.arrays)
    {
        if (array != nullptr)
        {
            array->lists[kPictureList].dirty = false;
        }
    }
}

NiAVObject* SpriteFreeformEntry::BuildDisplayNode()
{
    std::vector<NiPointer<NiNode>> batches;
    {
        QMSceneGraph::DrawListLock lock;
        for (auto& [artId, array] : m_drawLists.arrays)
        {
            if (array == nullptr)
            {
                continue;
            }
            NiNode* const node = BuildSpriteBatchNode(array->lists[kPictureList]);
            if (node != nullptr)
            {
                batches.emplace_back(node);
            }
        }
    }
    NiAVObject* built = nullptr;
    if (batches.size() == 1)
    {
        built = batches.front();
    }
    else if (batches.size() > 1)
    {
        auto* parent = new NiNode();
        for (const NiPointer<NiNode>& batch : batches)
        {
            parent->AttachChild(batch);
        }
        built = parent;
    }
    if (built != nullptr)
    {
        built->IncRefCount();
    }
    return built;
}

void SpriteFreeformEntry::MarkChanged(uint32_t artId)
{
    const std::shared_ptr<QMSceneGraph::tObjectDrawListArray> array = m_drawLists.Find(artId);
    if (array == nullptr)
    {
        return;
    }
    QMSceneGraph::DrawListLock lock;
    array->lists[kPictureList].dirty = true;
}
