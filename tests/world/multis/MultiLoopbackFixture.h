// The multi family over the object message world, for tests that meet the test shard behind the
// whole login road: test definitions and collections, the multi manager's services and host (its
// cache in a temporary folder, the shard named "Loopback"), the test assets and shell in the object
// services, and the handlers of the movement and the multi messages. Each test binds its own
// handlers and starts the multi manager itself, and takes the world down in its tear-down.
#pragma once

#include "core/static/ServiceSlot.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/world/MultiTestWorld.h"
#include "tests/support/world/ObjectMessageWorld.h"
#include "world/multis/MultiDesignMessages.h"
#include "world/multis/MultiMainThread.h"
#include "world/multis/MultiManagerServices.h"
#include "world/objects/ObjectManagerServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class MultiLoopbackFixture : public ::testing::Test
{
protected:
    // Definitions for the types given, the player's body and the fallback type.
    void AddDefinitions(std::initializer_list<uint32_t> types)
    {
        for (uint32_t type : types)
        {
            scope.world.services.AddDefinition(type);
        }
        scope.world.services.AddDefinition(kMobileTypeBase + 400);
        scope.world.services.AddDefinition(QMObjectManager::kFallbackType);
    }

    // A collection of one graphic on every cell up to the half extents from its centre.
    void AddCollection(uint32_t collection, uint32_t graphic, int16_t halfX, int16_t halfY)
    {
        std::vector<MultiTestAssets::Part> parts;
        for (int16_t x = -halfX; x <= halfX; ++x)
        {
            for (int16_t y = -halfY; y <= halfY; ++y)
            {
                parts.push_back({static_cast<uint16_t>(graphic), x, y, 0});
            }
        }
        assets.Add(collection, parts);
    }

    // The multi manager's services and host, the object services with the housing access given,
    // and the movement's and the multi messages' handlers.
    void InstallMultiWorld(IHousingAccess& housing)
    {
        host.folder = temp.Path();
        host.SetShard("Loopback");
        InstallMultiManagerServices();
        ServiceSlot<IWorldAssets>::Install(&assets);
        ServiceSlot<IShellAccess>::Install(&shell);
        ServiceSlot<IHousingAccess>::Install(&housing);
        scope.movement->RegisterHandlers();
        RegisterMultiMessageHandlers();
    }

    // Stops the multi manager and takes the world down; afterObjects runs once the objects are
    // gone, before the builders' last main-thread commands.
    void RemoveMultiWorld(const std::function<void()>& afterObjects = {})
    {
        GetService<IObjectManagerMultis>().StopMultiManager();
        DestroyObjectManager();
        if (afterObjects)
        {
            afterObjects();
        }
        RunMultiMainThreadCommands();
        RemoveMultiManagerServices();
        ServiceSlot<IWorldAssets>::Install(&scope.world.fake.world);
        ServiceSlot<IShellAccess>::Install(&scope.world.fake.world);
        ServiceSlot<IHousingAccess>::Install(&scope.world.fake.world);
    }

    ScopedTempFolder temp;
    ScopedObjectMessageWorld scope;
    MultiTestAssets assets;
    MultiTestHost host;
    ScopedService<IMultiManagerHost> installedHost{&host};
    MultiTestShell shell;
};
