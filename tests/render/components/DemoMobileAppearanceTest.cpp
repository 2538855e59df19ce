// The demonstration data's mobile appearance as the client reads it: the wearables file loads
// without fault and paints the scripted shirt over a cape only for a human facing south with a
// cape on, the walker's sequence plays the five actions, and the body, shirt and mount
// definitions name worn animations whose definitions fit the sequences.
#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "files/assets/AssetRequest.h"
#include "files/assets/Blob.h"
#include "render/components/MobFrameImage.h"
#include "render/components/WearablesTable.h"
#include "tests/support/world/DemoArtWorld.h"
#include "tools/datalib/WorldDataWriter.h"
#include "world/definitions/FrameSetLookup.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMAnimationFrameSetFactory.h"
#include "world/definitions/QMAnimationSequence.h"
#include "world/definitions/QMAnimationSequenceBinaryFactory.h"
#include "world/definitions/QMMobFrameSet.h"
#include "world/objects/QMEquipmentManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
std::shared_ptr<IAsset> RequestDemoAsset(uint32_t number, uint32_t type)
{
    auto request = std::make_shared<ResourceRequest>();
    request->AddKey(AssetKey::Make(number, type));
    GetAssetManager()->FulfillRequests(request);
    const std::vector<AssetRequestResult>& results = request->GetResults();
    return results.empty() || results.front().status == 1 ? nullptr : results.front().asset;
}

std::shared_ptr<IQMObjectDefinition> DemoDefinition(uint32_t type)
{
    return std::dynamic_pointer_cast<IQMObjectDefinition>(
        RequestDemoAsset(type, kResourceStaticDataResource));
}

class DemoMobileAppearanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_world.Mount());
        GetAssetManager()->GetRegistry().Register(kResourceAnimationSequence,
                                                  std::make_shared<QMAnimationSequenceBinaryFactory>());
        GetAssetManager()->GetRegistry().Register(kResourceAnimationFrameSet,
                                                  std::make_shared<QMAnimationFrameSetFactory>());
    }

    qm::test::DemoArtWorld m_world;
};
} // namespace

TEST_F(DemoMobileAppearanceTest, TheWearablesFileLoadsAndItsOverrideNeedsACape)
{
    WearablesTable table;
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(2u, table.GetDrawOrders().size());
    std::vector<int32_t> worn(26, 0);
    worn[5] = static_cast<int32_t>(demo_mobiles::kShirtGraphic);
    const WearablesKey humanSouth{0, 0, 1, 4};
    EXPECT_NE(5, table.ComputeLayerOrder(worn, humanSouth).back().second);
    worn[20] = 5397;
    const WearableDrawOrder caped = table.ComputeLayerOrder(worn, humanSouth);
    EXPECT_EQ(5, caped.back().second);
    EXPECT_EQ(40, caped.back().first);
    // Every situation has an order; the south order is the human's only.
    EXPECT_EQ(26u, table.FindDrawOrder({1, 1, 3, 4}).size());
    EXPECT_NE(table.FindDrawOrder({1, 0, 1, 4}), table.FindDrawOrder(humanSouth));
}

TEST_F(DemoMobileAppearanceTest, TheWalkersSequencePlaysItsFiveActions)
{
    auto sequence = std::dynamic_pointer_cast<QMAnimationSequence>(
        RequestDemoAsset(demo_mobiles::kBodySequence, kResourceAnimationSequence));
    ASSERT_NE(nullptr, sequence);
    for (const uint32_t action : {0u, 1u, 2u, 3u, 9u})
        EXPECT_TRUE(sequence->HasAction(action)) << action;
    ASSERT_TRUE(sequence->HasLookup(1));
    ASSERT_TRUE(sequence->HasLookup(2));
    EXPECT_EQ(1u, sequence->GetLookup(1).GetAction(1, false));
    EXPECT_EQ(2u, sequence->GetLookup(2).GetAction(1, false));
    EXPECT_EQ(0u, sequence->GetLookup(2).GetAction(0, false));
    EXPECT_TRUE(sequence->IsStandAction(0));
}

TEST_F(DemoMobileAppearanceTest, BodyShirtAndMountNameWornAnimationsThatFitTheirSequences)
{
    auto body = DemoDefinition(demo_mobiles::kBodyType);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(static_cast<int32_t>(demo_mobiles::kBodySequence), body->GetSequenceId());
    EXPECT_EQ(demo_mobiles::kBodyAnimation, body->GetAppearance(body));

    auto shirt = DemoDefinition(demo_mobiles::kShirtGraphic);
    ASSERT_NE(nullptr, shirt);
    EXPECT_EQ(10000000 + demo_mobiles::kShirtAnimation, shirt->GetAppearance(body));
    auto shirtWorn = DemoDefinition(10000000 + demo_mobiles::kShirtAnimation);
    ASSERT_NE(nullptr, shirtWorn);
    EXPECT_EQ(static_cast<int32_t>(demo_mobiles::kBodySequence), shirtWorn->GetSequenceId());

    // The riding item's graphic becomes the mount body whose definition the data carries.
    EXPECT_EQ(demo_mobiles::kMountBodyType, MountBody(demo_mobiles::kMountGraphic) + 10000000u);
    auto mount = DemoDefinition(demo_mobiles::kMountBodyType);
    ASSERT_NE(nullptr, mount);
    EXPECT_EQ(static_cast<int32_t>(demo_mobiles::kMountSequence), mount->GetSequenceId());
    EXPECT_EQ(10000000 + demo_mobiles::kMountAnimation, mount->GetAppearance(body));
    EXPECT_NE(nullptr, RequestDemoAsset(demo_mobiles::kMountSequence, kResourceAnimationSequence));
}

TEST_F(DemoMobileAppearanceTest, EveryActionOfBodyShirtAndMountHasWholeFramesInFiveDirections)
{
    const struct
    {
        uint16_t key;
        uint16_t framesPerDirection;
    } actions[] = {{0, 4}, {1, 8}, {2, 8}, {3, 6}, {9, 6}};
    for (const uint32_t animation :
         {demo_mobiles::kBodyAnimation, demo_mobiles::kShirtAnimation, demo_mobiles::kMountAnimation})
    {
        for (const auto& action : actions)
        {
            SCOPED_TRACE(testing::Message() << animation << "/" << action.key);
            auto table = std::dynamic_pointer_cast<QMMobFrameSet>(
                RequestDemoAsset(animation * 256u + action.key, kResourceAnimationFrameSet));
            ASSERT_NE(nullptr, table);
            uint32_t count = 0;
            uint32_t offset = 0;
            ASSERT_TRUE(GetFrameTableBounds(*table, count, offset));
            EXPECT_EQ(5u * action.framesPerDirection, count);
            for (uint16_t number = 1; number <= count; ++number)
            {
                const auto frame = FindFrameEntry(*table, action.key, number);
                ASSERT_TRUE(frame.has_value()) << number;
                EXPECT_TRUE(IsFrameDataComplete(*frame)) << number;
                EXPECT_EQ(0, frame->bottom);
            }
            EXPECT_NE(nullptr, GetFramePalette(*table, 0));
        }
    }
    // The shirt's cloth takes the hue; the body's colours do not.
    auto shirt = std::dynamic_pointer_cast<QMMobFrameSet>(
        RequestDemoAsset(demo_mobiles::kShirtAnimation * 256u, kResourceAnimationFrameSet));
    ASSERT_NE(nullptr, shirt);
    const uint8_t* const data = shirt->GetRecord()->GetData();
    EXPECT_EQ(0, data[40 + 4 + 3]);
}
