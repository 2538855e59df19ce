// The demonstration archive's definitions of the test shard's containers and their items: the
// containers carry the container flag, so the client gives them contents.
#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/world/DemoWorldAssets.h"
#include "tools/datalib/WorldDataWriter.h"
#include "tools/shardlib/ScriptedWorldState.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMObjectDefinitionBinaryFactory.h"

#include <gtest/gtest.h>

namespace demo_container_definitions_test
{
TEST(DemoContainerDefinitionsTest, TheScriptedContainersAreContainersAndTheirItemsAreNot)
{
    ScopedWorkingFolder working;
    WorldDataSet data;
    ASSERT_TRUE(MountDemoWorld(working.Path(), data));
    GetAssetManager()->GetRegistry().Register(kResourceStaticDataResource,
                                              std::make_shared<QMObjectDefinitionBinaryFactory>());
    struct Case
    {
        uint32_t graphic;
        bool container;
    };
    using namespace scripted_world;
    for (const Case c : {Case{kBackpackGraphic, true}, Case{kChestGraphic, true}, Case{kPouchGraphic, true},
                         Case{kGemGraphic, false}, Case{kCoinsGraphic, false},
                         Case{kBackpackContentGraphic, false}, Case{kBackpackContentNewGraphic, false}})
    {
        const auto definition = std::dynamic_pointer_cast<const IQMObjectDefinition>(
            GetAssetManager()->AcquireAsset(AssetKey::Make(c.graphic, kResourceStaticDataResource), false));
        ASSERT_NE(definition, nullptr) << c.graphic;
        EXPECT_EQ((definition->GetTileFlags() & 0x200000) != 0, c.container) << c.graphic;
    }
    DestroyAssetManager();
}
} // namespace demo_container_definitions_test
