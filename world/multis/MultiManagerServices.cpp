// The multi manager behind the world objects' service interfaces.
#include "world/multis/MultiManagerServices.h"

#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "files/assets/IAsset.h"
#include "world/definitions/QMAnimationSequence.h"
#include "world/definitions/QMMultiCollection.h"
#include "world/multis/MultiDesignMessages.h"
#include "world/multis/MultiMainThread.h"
#include "world/multis/MultiRequest.h"
#include "world/multis/QMMultiManager.h"
#include "world/multis/QMMultiStatics.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObjectComponentMulti.h"

namespace
{
constexpr uint32_t kMultiSequenceAssetType = 12;
constexpr uint32_t kMultiCollectionAssetTypeId = 19;

class MultiManagerServices final : public IObjectManagerMultis,
                                   public IObjectManagerMessageHandlers,
                                   public IMultiServices
{
public:
    // The object manager's side.
    void StartMultiManager() override
    {
        QMMultiManager* const manager = CreateMultiManager();
        manager->Initialize();
    }
    void StopMultiManager() override
    {
        // Nothing of the builder may run against a manager that is going.
        WaitForMultiBuilderIdle(10);
        DestroyMultiManager();
        RunMultiMainThreadCommands();
    }
    uint64_t FindMultiAtObject(const IQMObject& object) override
    {
        const std::shared_ptr<QMMultiManager> manager = GetMultiManagerShared();
        return manager != nullptr ? manager->FindMultiAtObject(&object) : 0;
    }
    void RegisterMultiComponent(const std::shared_ptr<QMObjectComponentMulti>& component) override
    {
        const std::shared_ptr<QMMultiManager> manager = GetMultiManagerShared();
        if (manager != nullptr && component != nullptr)
        {
            manager->RegisterMultiComponent(ObjectIdLow(component->GetOwnerId()), component);
        }
    }
    void RemoveMulti(uint64_t id) override
    {
        if (const std::shared_ptr<QMMultiManager> manager = GetMultiManagerShared())
        {
            manager->RemoveMulti(ObjectIdLow(id), ObjectIdHigh(id));
        }
    }
    void UpdateVisibleMultis(int32_t x, int32_t y) override
    {
        if (const std::shared_ptr<QMMultiManager> manager = GetMultiManagerShared())
        {
            manager->UpdateVisibleMultis(x, y);
        }
    }
    void Update() override { RunMultiMainThreadCommands(); }
    void RegisterMessageHandlers(QMObjectManager&) override { RegisterMultiMessageHandlers(); }

    // The objects' side.
    std::shared_ptr<QMMultiStatics> GetOrBuildMulti(const std::shared_ptr<QMObjectComponentMulti>& component,
                                                    bool& ok) override
    {
        const std::shared_ptr<QMMultiManager> manager = GetMultiManagerShared();
        return manager != nullptr ? manager->GetOrBuildMulti(component, ok) : nullptr;
    }
    void MoveTo(QMMultiStatics& multi, int32_t x, int32_t y, int32_t z) override { multi.MoveTo(x, y, z); }
    void MoveWorldBy(QMMultiStatics& multi, float dx, float dy, float dz) override
    {
        multi.MoveWorldBy(dx, dy, dz);
    }
    void SetHue(QMMultiStatics& multi, uint32_t hue) override { multi.SetHue(hue); }
};

// Multi collections (type 19) and animation sequences (type 12) from the asset manager.
class MultiCollectionAssets final : public IWorldAssets
{
public:
    std::shared_ptr<QMMultiCollection> RequestMultiCollection(uint32_t collectionId) override
    {
        AssetManager* const assets = GetAssetManager();
        if (assets == nullptr)
        {
            return nullptr;
        }
        return std::dynamic_pointer_cast<QMMultiCollection>(
            assets->AcquireAsset(AssetKey::Make(collectionId, kMultiCollectionAssetTypeId), false));
    }
    MultiCollectionExtents GetExtents(const QMMultiCollection& collection) override
    {
        MultiCollectionExtents extents;
        if (collection.GetComponentCount() == 0)
        {
            return extents;
        }
        extents.minX = collection.GetMin().x;
        extents.maxX = collection.GetMax().x;
        extents.minY = collection.GetMin().y;
        extents.maxY = collection.GetMax().y;
        extents.radius = collection.GetRadius();
        return extents;
    }
    bool SequenceHasAction(int32_t sequenceId, int32_t action) override
    {
        AssetManager* const assets = GetAssetManager();
        if (assets == nullptr || sequenceId < 0 || action < 0)
        {
            return false;
        }
        const auto sequence = std::dynamic_pointer_cast<QMAnimationSequence>(assets->AcquireAsset(
            AssetKey::Make(static_cast<uint32_t>(sequenceId), kMultiSequenceAssetType), false));
        return sequence != nullptr && sequence->HasAction(static_cast<uint32_t>(action));
    }
};

MultiManagerServices g_multiManagerServices;
MultiCollectionAssets g_multiCollectionAssets;
} // namespace

void InstallMultiManagerServices()
{
    ServiceSlot<IObjectManagerMultis>::Install(&g_multiManagerServices);
    ServiceSlot<IObjectManagerMessageHandlers>::Install(&g_multiManagerServices);
    ServiceSlot<IMultiServices>::Install(&g_multiManagerServices);
    if (ServiceSlot<IWorldAssets>::GetInstalled() == nullptr)
    {
        ServiceSlot<IWorldAssets>::Install(&g_multiCollectionAssets);
    }
}

void RemoveMultiManagerServices()
{
    ServiceSlot<IObjectManagerMultis>::Remove(&g_multiManagerServices);
    ServiceSlot<IObjectManagerMessageHandlers>::Remove(&g_multiManagerServices);
    ServiceSlot<IMultiServices>::Remove(&g_multiManagerServices);
    ServiceSlot<IWorldAssets>::Remove(&g_multiCollectionAssets);
}
