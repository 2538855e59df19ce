// A world for the multi family's tests: the object manager with its test rendering, real
// multi collections, the real multi manager and services, a cache folder in a temporary folder,
// a thread-safe log and a recording housing system.
#pragma once

#include "core/threads/Clock.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "world/definitions/QMMultiCollection.h"
#include "world/multis/MultiMainThread.h"
#include "world/multis/MultiManagerHost.h"
#include "world/multis/MultiManagerServices.h"
#include "world/multis/QMMultiManager.h"
#include "world/multis/QMMultiStatics.h"
#include "world/objects/QMObjectComponentMulti.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The house and collection most tests use.
inline constexpr uint32_t kTestHouse = 0x40000001;
inline constexpr uint32_t kTestCollection = 300;

class MultiTestAssets final : public IWorldAssets
{
public:
    std::shared_ptr<QMMultiCollection> RequestMultiCollection(uint32_t collectionId) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = collections.find(collectionId);
        return found != collections.end() ? found->second : nullptr;
    }
    MultiCollectionExtents GetExtents(const QMMultiCollection& collection) override
    {
        MultiCollectionExtents extents;
        if (collection.GetComponentCount() != 0)
        {
            extents.minX = collection.GetMin().x;
            extents.maxX = collection.GetMax().x;
            extents.minY = collection.GetMin().y;
            extents.maxY = collection.GetMax().y;
            extents.radius = collection.GetRadius();
        }
        return extents;
    }
    bool SequenceHasAction(int32_t, int32_t) override { return false; }

    struct Part
    {
        uint16_t itemId;
        int16_t x;
        int16_t y;
        int16_t z;
        bool firstFlag = false;
        bool secondFlag = false;
    };
    std::shared_ptr<QMMultiCollection> Add(uint32_t id, const std::vector<Part>& parts)
    {
        auto collection = std::make_shared<QMMultiCollection>(id, static_cast<uint32_t>(parts.size()));
        for (uint32_t i = 0; i < parts.size(); ++i)
        {
            const Part& part = parts[i];
            collection->SetComponent(i, part.itemId, part.x, part.y, part.z, part.firstFlag, part.secondFlag,
                                     {});
        }
        std::lock_guard<std::mutex> lock(mutex);
        collections[id] = collection;
        return collection;
    }

    std::map<uint32_t, std::shared_ptr<QMMultiCollection>> collections;
    std::mutex mutex;
};

class MultiTestHost final : public IMultiManagerHost
{
public:
    void AddShardChangeHandler(const void*, BaseProcessorObj* added) override { handler = added; }
    void RemoveShardChangeHandler(const void*) override { handler = nullptr; }
    std::string GetCacheFolder() override { return folder; }
    std::string GetCurrentShardName() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return shard;
    }
    void SetShard(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mutex);
        shard = name;
    }

    std::string folder;
    std::string shard = "Ember Vale";
    BaseProcessorObj* handler = nullptr;
    std::mutex mutex;
};

// The shell's log, safe from both threads, and the other shell answers at their defaults.
class MultiTestShell final : public IShellAccess
{
public:
    bool IsFlyingAnimationEnabled() override { return true; }
    int32_t GetWarModeState() override { return 0; }
    void SetWarModeState(int32_t) override {}
    void ReapplyCursor() override {}
    void DebugPrint(const char* text) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.emplace_back(text);
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
    size_t Count(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        size_t count = 0;
        for (const std::string& line : lines)
        {
            count += line == text ? 1 : 0;
        }
        return count;
    }
    size_t CountPrefix(const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock(mutex);
        size_t count = 0;
        for (const std::string& line : lines)
        {
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.clear();
    }

    std::vector<std::string> lines;
    std::mutex mutex;
};

class MultiTestHousing final : public IHousingAccess
{
public:
    bool IsCustomizing() override { return customizing; }
    uint64_t GetCustomizedHouseId() override { return house; }
    void OnCustomizeMessage(uint32_t serial, uint8_t mode, uint16_t value, int16_t second, int16_t third,
                            int8_t fourth) override
    {
        messages.push_back(std::to_string(serial) + " " + std::to_string(mode) + " " + std::to_string(value) +
                           " " + std::to_string(second) + " " + std::to_string(third) + " " +
                           std::to_string(fourth));
    }
    void ReloadHouseDesignEditor() override { ++editorReloads; }
    void SendHousingCommand0F() override { ++commands0F; }

    bool customizing = false;
    uint64_t house = 0;
    std::vector<std::string> messages;
    std::atomic<int> editorReloads{0};
    std::atomic<int> commands0F{0};
};

class ScopedMultiWorld
{
public:
    ScopedMultiWorld()
    {
        host.folder = temp.Path();
        InstallMultiManagerServices();
        ServiceSlot<IWorldAssets>::Install(&assets);
        ServiceSlot<IShellAccess>::Install(&shell);
        ServiceSlot<IHousingAccess>::Install(&housing);
        world.services.AddDefinition(QMObjectManager::kFallbackType);
        clock->AdvanceMs(100000);
        GetService<IObjectManagerMultis>().StartMultiManager();
        manager = GetMultiManager();
    }
    ~ScopedMultiWorld()
    {
        GetService<IObjectManagerMultis>().StopMultiManager();
        DestroyObjectManager();
        RunMultiMainThreadCommands();
        RemoveMultiManagerServices();
        ServiceSlot<IWorldAssets>::Install(&world.fake.world);
        ServiceSlot<IShellAccess>::Install(&world.fake.world);
        ServiceSlot<IHousingAccess>::Install(&world.fake.world);
    }
    ScopedMultiWorld(const ScopedMultiWorld&) = delete;
    ScopedMultiWorld& operator=(const ScopedMultiWorld&) = delete;

    // A house (or boat) object with a multi component of the collection, stored in the object
    // manager.
    QMObjectPtr AddHouse(uint32_t serial, uint32_t collectionId, int32_t x, int32_t y, int32_t z = 0,
                         uint32_t hue = 0)
    {
        QMObjectCreateInfo info(serial, 0, collectionId, true, hue, x, y, z, 0, false, false);
        info.isMulti = true;
        info.multiArg = collectionId;
        return world.manager->CreateOrReplace(info);
    }
    static std::shared_ptr<QMObjectComponentMulti> MultiOf(const QMObjectPtr& object)
    {
        return object != nullptr
                   ? std::dynamic_pointer_cast<QMObjectComponentMulti>(object->GetComponent(kComponentMulti))
                   : nullptr;
    }

    ScopedTempFolder temp;
    ScopedManualClock clock;
    ScopedObjectManagerWorld world;
    MultiTestAssets assets;
    MultiTestHost host;
    ScopedService<IMultiManagerHost> installedHost{&host};
    MultiTestShell shell;
    MultiTestHousing housing;
    QMMultiManager* manager = nullptr;
};
